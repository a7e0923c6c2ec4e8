// URL opening of the headless backend: the URLs are recorded and written to the standard error stream.
#pragma once

#include "platform/UrlOpener.h"

#include <string>
#include <vector>

namespace velmora {

class CHeadlessUrlOpener : public IUrlOpener {
public:
    [[nodiscard]] bool Open(const std::string& url) override;
    const std::vector<std::string>& Opened() const { return m_opened; }

private:
    std::vector<std::string> m_opened;
};

} // namespace velmora
