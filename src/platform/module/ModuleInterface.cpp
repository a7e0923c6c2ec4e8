// Built into every module: tells the engine which interface the module was built against.
#include "platform/EngineModule.h"

extern "C" __attribute__((visibility("default"))) int velmora_module_interface() {
    return velmora::kEngineModuleInterface;
}
