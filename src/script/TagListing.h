// Every tag and every var operation the engine knows, with where each is registered: the tag registry's entries and
// the var tag's own operations, as `velmora-tool tags` prints them.
#pragma once

#include "script/TagRegistry.h"

#include <string>
#include <vector>

namespace velmora {

struct CTagListingEntry {
    // The tag's name (a control byte shown as \xHH), or "var system=NAME" for an operation of the var tag.
    std::string label;
    CTagRegistry::CSourcePlace place;
};

// Tags first, then var operations, each group by name.
std::vector<CTagListingEntry> ListTagsAndOperations(const CTagRegistry& registry);

} // namespace velmora
