// libFuzzer target: any bytes as the lines of an HTTP response head, read as a GET's and as a POST's.
#include "net/HttpResponseHead.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velmora;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    for (const bool get : {true, false}) {
        CHttpResponseHead head;
        head.SetGet(get);
        for (std::size_t at = 0; at < bytes.size();) {
            std::size_t end = bytes.find('\n', at);
            end = end == std::string_view::npos ? bytes.size() : end + 1;
            if (head.FeedLine(bytes.substr(at, end - at)) == CHttpResponseHead::kFailed)
                break;
            at = end;
        }
        (void)head.IsRedirect();
        (void)head.StatusCode();
    }
    return 0;
}
