// CCompute: the expression evaluator over a variable table (integer and string operands, six operator levels).
#pragma once

#include "variables/Variables.h"

#include <string>
#include <string_view>

namespace velmora {

class CCompute : public CVariables {
public:
    // The character code is copied from the process so names and literals are scanned the way scripts are.
    CCompute();

    void AddQuoteChar(char quote);
    void SetCharCode(int charCode) { m_charCode = charCode; }
    int CharCode() const { return m_charCode; }

    // The result's string form; the empty string when the expression cannot be evaluated.
    std::string Evaluate(std::string_view text);
    // Keeps the result's type; true on failure.
    [[nodiscard]] bool Evaluate(std::string_view text, CVariant& outValue);
    // True when the text is not a well-formed expression; a division by zero counts as well formed, so authors'
    // checks of variables that are still unset pass.
    [[nodiscard]] bool CheckSyntax(std::string_view text);
    // A parameter value starting with k "$" characters: the rest evaluated k times in a row; other values as they are.
    std::string EvaluateParameter(std::string_view value);

private:
    class CEvaluation;

    bool m_quoteChars[256] = {};
    int m_charCode;
    bool m_syntaxOnly = false;
};

} // namespace velmora
