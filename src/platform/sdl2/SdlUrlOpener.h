// Opens URLs with the desktop's default program through SDL.
#pragma once

#include "platform/UrlOpener.h"

namespace velmora {

class CSdlUrlOpener : public IUrlOpener {
public:
    [[nodiscard]] bool Open(const std::string& url) override;
};

} // namespace velmora
