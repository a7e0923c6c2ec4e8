// The process-wide settings store.
#include "file/DynamicVariables.h"

namespace velmora {

// After Release the next call builds a fresh, empty store, so every setting made earlier is gone.
std::unique_ptr<CDynamicVariables> CDynamicVariables::s_instance;

CDynamicVariables& CDynamicVariables::Instance() {
    if (!s_instance)
        s_instance = std::make_unique<CDynamicVariables>();
    return *s_instance;
}

void CDynamicVariables::Release() {
    s_instance.reset();
}

} // namespace velmora
