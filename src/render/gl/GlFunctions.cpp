// Looking up the OpenGL entry points.
#include "render/gl/GlFunctions.h"

namespace velmora {

bool CGlFunctions::Load(const std::function<void*(const char*)>& lookup, std::string& outMissing) {
// Each entry is looked up under its name with the gl prefix stringised on, so GetString is
// requested as "glGetString".
#define VELMORA_GL_LOAD(type, name)                                                                                    \
    name = reinterpret_cast<type>(lookup("gl" #name));                                                                 \
    if (!name) {                                                                                                       \
        outMissing = "gl" #name;                                                                                       \
        return true;                                                                                                   \
    }
    // The look-ups run in list order and stop at the first missing one. Members after it keep
    // whatever they held before, which is null on a fresh table.
    VELMORA_GL_FUNCTIONS(VELMORA_GL_LOAD)
#undef VELMORA_GL_LOAD
    return false;
}

} // namespace velmora
