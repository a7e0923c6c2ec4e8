// Start-up of the engine process.
#include "app/Startup.h"

namespace velmora {

int RunVelmora(int, char**) { return 0; }

} // namespace velmora
