// velmora-tool tags: where each tag and var operation is handled, for `velmora-tool tags | grep NAME`.
#include "Command.h"

#include "app/StandaloneEngine.h"
#include "script/TagListing.h"
#include "script/Velmora.h"

#include <cstdio>

namespace velmora::tool {

int RunTags(const TArguments& arguments) {
    if (!arguments.empty())
        return Fail("usage: velmora-tool tags");
    // The engine the game assembles; its tags do not depend on a game's settings.
    const auto standalone = CStandaloneEngine::Create(800, 600, CStageSettings{});
    if (!standalone)
        return Fail("cannot set up the engine's display");
    for (const CTagListingEntry& entry : ListTagsAndOperations(standalone->Engine().Tags()))
        std::printf("%s\t%s:%d\n", entry.label.c_str(), entry.place.file.c_str(), entry.place.line);
    std::fflush(stdout);
    return 0;
}

} // namespace velmora::tool
