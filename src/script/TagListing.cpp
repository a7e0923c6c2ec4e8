// The listing of tags and var operations.
#include "script/TagListing.h"

#include "variables/VarTag.h"

#include <algorithm>

namespace velmora {

namespace {

// Hidden tags begin with a control byte; it is shown as \xHH so each entry stays one readable line.
std::string Printable(const std::string& name) {
    // For example, byte 0x0B becomes "\x0B": 0x0B >> 4 gives 0 and 0x0B & 0xF gives B.
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            out += "\\x";
            out += kHex[byte >> 4];
            out += kHex[byte & 0xF];
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

std::vector<CTagListingEntry> ListTagsAndOperations(const CTagRegistry& registry) {
    std::vector<CTagListingEntry> tags;
    for (const auto& [name, tag] : registry.Tags())
        tags.push_back({Printable(name), tag.place});
    // The registry is an unordered map, so sorting is the only thing that gives the listing a
    // stable order.
    std::sort(tags.begin(), tags.end(), [](const auto& a, const auto& b) { return a.label < b.label; });
    std::vector<CTagListingEntry> operations;
    for (const CVarTagOperation& operation : VarTagOperations())
        operations.push_back({"var system=" + operation.name, CTagRegistry::PlaceOf(operation.file, operation.line)});
    for (const auto& [name, operation] : registry.VarOperations())
        operations.push_back({"var system=" + name, operation.place});
    // A stable sort keeps the var tag's own operation ahead of a registry operation with the same
    // name.
    std::stable_sort(operations.begin(), operations.end(),
                     [](const auto& a, const auto& b) { return a.label < b.label; });
    tags.insert(tags.end(), operations.begin(), operations.end());
    return tags;
}

} // namespace velmora
