// velmora-tool eval: one expression against a variable store holding the given variables.
#include "ScriptCommands.h"

#include "file/CharCode.h"
#include "variables/VelmoraVariables.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace velmora::tool {

int RunEval(const TArguments& arguments) {
    const char* usage = "usage: velmora-tool eval [--int NAME=N]... [--str NAME=TEXT]... EXPR";
    COptions options;
    std::string error;
    if (ParseOptions(arguments, {"--int", "--str"}, options, error))
        return Fail(error);
    if (options.positional.size() != 1)
        return Fail(usage);
    CVelmoraVariables store;
    // The store reads texts as UTF-8, and the single quote is added as a quote character.
    store.SetCharCode(kCharCodeUtf8);
    store.AddQuoteChar('\'');
    for (const auto& [option, assignment] : options.values) {
        // The assignment is split at the first '=', so "--str a=b=c" sets a to "b=c"; an empty
        // name such as "=5" is refused.
        const std::size_t equals = assignment.find('=');
        if (equals == std::string::npos || equals == 0)
            return Fail(option + " needs NAME=VALUE, got " + assignment);
        const std::string name = assignment.substr(0, equals);
        const std::string value = assignment.substr(equals + 1);
        if (option == "--str") {
            store.SetString(name, value);
            continue;
        }
        char* end = nullptr;
        errno = 0;
        // Base 0 accepts decimal, 0x hexadecimal and octal with a leading 0, so "0x10" gives 16
        // and "010" gives 8.
        const long long number = std::strtoll(value.c_str(), &end, 0);
        // The whole text must be a number, and out-of-range values fail: 2147483648 is rejected
        // because it exceeds INT32_MAX.
        if (value.empty() || *end != '\0' || errno == ERANGE || number < INT32_MIN || number > INT32_MAX)
            return Fail("not a 32-bit integer: " + value);
        store.SetInteger(name, static_cast<std::int32_t>(number));
    }
    const std::string& expression = options.positional[0];
    CVariant value;
    // Evaluate returns true on failure; CheckSyntax returns true for a syntax error, and any other
    // failure is reported as division by zero.
    if (store.Evaluate(expression, value)) {
        // The evaluator answers only that it failed; a syntax check tells the author which way.
        if (store.CheckSyntax(expression))
            return Fail("syntax error in the expression: " + expression);
        return Fail("the expression divides by zero: " + expression);
    }
    const std::string result = value.AsString() + "\n";
    std::fwrite(result.data(), 1, result.size(), stdout);
    // The flush result is checked so that a failed write of the result gives exit status 1.
    return std::fflush(stdout) == 0 ? 0 : Fail("cannot write the result");
}

} // namespace velmora::tool
