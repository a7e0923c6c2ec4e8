// Recording URL opener.
#include "platform/headless/HeadlessUrlOpener.h"

#include <cstdio>

namespace velmora {

bool CHeadlessUrlOpener::Open(const std::string& url) {
    // An empty URL is a failure and is not recorded; any other is recorded, echoed and reported as
    // success.
    if (url.empty())
        return true;
    m_opened.push_back(url);
    std::fprintf(stderr, "[headless] open URL: %s\n", url.c_str());
    return false;
}

} // namespace velmora
