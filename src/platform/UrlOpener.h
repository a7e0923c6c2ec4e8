// Opens a URL (or a document) with the user's default program.
#pragma once

#include <string>

namespace velmora {

class IUrlOpener {
public:
    virtual ~IUrlOpener() = default;
    [[nodiscard]] virtual bool Open(const std::string& url) = 0; // true on failure
};

} // namespace velmora
