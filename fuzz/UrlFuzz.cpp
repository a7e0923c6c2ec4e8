// libFuzzer target: any bytes as a URL, a host for NAT64 rewriting and a save server's answer.
#include "file/CharCode.h"
#include "net/Nat64.h"
#include "net/SaveExchange.h"
#include "net/Url.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velmora;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const CUrl url(text);
    const std::string target = url.Target();
    if (target.empty() || target.front() != '/')
        __builtin_trap();
    (void)url.Port();
    (void)Nat64Host(url.Host());
    (void)NormalizeUrlPath(text);
    (void)SplitAnswer(text, kCharCodeShiftJis);
    (void)SplitAnswer(text, kCharCodeUtf8);
    return 0;
}
