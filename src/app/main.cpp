// Process entry of the velmora executable.
#include "app/Startup.h"

int main(int argc, char** argv) {
    return velmora::RunVelmora(argc, argv);
}
