// libFuzzer target: any bytes as an expression and as a "$" parameter, in both character codes.
#include "file/CharCode.h"
#include "variables/VelmoraVariables.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velmora;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const int code : {kCharCodeShiftJis, kCharCodeUtf8}) {
        CVelmoraVariables store;
        store.SetCharCode(code);
        store.AddQuoteChar('\'');
        store.SetInteger("i", 3);
        store.SetString("s", "007");
        store.PushScope();
        store.InnermostScope()->SetString("local", "x");
        (void)store.Evaluate(text);
        (void)store.EvaluateParameter(text);
    }
    return 0;
}
