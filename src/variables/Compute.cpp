// CCompute: tokenises an expression into operands and operators, then reduces the list in six left-to-right passes.
#include "variables/Compute.h"

#include "variables/HexDigit.h"

#include "file/CharCode.h"

#include <cstdint>
#include <limits>
#include <vector>

namespace velmora {

namespace {

// PassOf gives each operator's precedence; this enumeration order carries no meaning of its own.
enum class EOperator { Mul, Div, Mod, Add, Sub, Less, Greater, LessEqual, GreaterEqual, Equal, NotEqual, And, Or };

// Deeper nesting than this is refused instead of exhausting the stack on hostile input.
constexpr int kMaxDepth = 200;

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Length of the operator at text[pos] (two-character forms first), 0 when none starts there.
std::size_t OperatorAt(std::string_view text, std::size_t pos, EOperator& outOperator) {
    // Two-character forms are tested first so "<=" is not read as "<" followed by "=". A lone '=',
    // '!', '&' or '|' is not an operator and yields 0. pos must be inside text.
    const char c = text[pos];
    const char next = pos + 1 < text.size() ? text[pos + 1] : '\0';
    if (c == '<' && next == '=') {
        outOperator = EOperator::LessEqual;
        return 2;
    }
    if (c == '>' && next == '=') {
        outOperator = EOperator::GreaterEqual;
        return 2;
    }
    if (c == '=' && next == '=') {
        outOperator = EOperator::Equal;
        return 2;
    }
    if (c == '!' && next == '=') {
        outOperator = EOperator::NotEqual;
        return 2;
    }
    if (c == '&' && next == '&') {
        outOperator = EOperator::And;
        return 2;
    }
    if (c == '|' && next == '|') {
        outOperator = EOperator::Or;
        return 2;
    }
    switch (c) {
    case '*':
        outOperator = EOperator::Mul;
        return 1;
    case '/':
        outOperator = EOperator::Div;
        return 1;
    case '%':
        outOperator = EOperator::Mod;
        return 1;
    case '+':
        outOperator = EOperator::Add;
        return 1;
    case '-':
        outOperator = EOperator::Sub;
        return 1;
    case '<':
        outOperator = EOperator::Less;
        return 1;
    case '>':
        outOperator = EOperator::Greater;
        return 1;
    default:
        return 0;
    }
}

// The pass number is the precedence, with 1 binding tightest. For "1+2*3<7", pass 1 gives 1+6<7,
// pass 2 gives 7<7, and pass 3 gives 0.
int PassOf(EOperator op) {
    switch (op) {
    case EOperator::Mul:
    case EOperator::Div:
    case EOperator::Mod:
        return 1;
    case EOperator::Add:
    case EOperator::Sub:
        return 2;
    case EOperator::Less:
    case EOperator::Greater:
    case EOperator::LessEqual:
    case EOperator::GreaterEqual:
        return 3;
    case EOperator::Equal:
    case EOperator::NotEqual:
        return 4;
    case EOperator::And:
        return 5;
    case EOperator::Or:
        return 6;
    }
    return 6;
}

// Digits only, or "0x" and hex digits only.
bool IsIntegerLiteral(std::string_view run) {
    // "0x" alone (size 2) skips the hex branch and then fails on 'x' in the digit loop, so it is
    // not a literal.
    if (run.empty())
        return false;
    if (run.size() > 2 && run[0] == '0' && (run[1] == 'x' || run[1] == 'X')) {
        for (char c : run.substr(2))
            if (HexDigitValue(c) < 0)
                return false;
        return true;
    }
    for (char c : run)
        if (!IsDigit(c))
            return false;
    return true;
}

// A literal read as a signed 32-bit value that saturates at both ends.
std::int32_t LiteralValue(std::string_view run, bool negative) {
    // The limit is 2147483647 for positive values and 2147483648 for negative ones. Clamping after
    // every digit keeps value × base within 64 bits. "99999999999" gives 2147483647, its negative
    // gives the 32-bit minimum, and "-0x10" gives -16.
    int base = 10;
    if (run.size() > 2 && run[0] == '0' && (run[1] == 'x' || run[1] == 'X')) {
        base = 16;
        run.remove_prefix(2);
    }
    const std::uint64_t limit = negative ? 0x80000000ull : 0x7FFFFFFFull;
    std::uint64_t value = 0;
    for (char c : run) {
        const int digit = HexDigitValue(c); // the literal holds digits of its base only
        value = value * base + digit;
        if (value > limit)
            value = limit;
    }
    return static_cast<std::int32_t>(negative ? 0u - static_cast<std::uint32_t>(value)
                                              : static_cast<std::uint32_t>(value));
}

// Only the low 32 bits are kept, so 2147483647 + 1 becomes -2147483648.
std::int32_t Wrap(std::int64_t value) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

// Combines two operands; true on failure (a zero divisor).
bool Apply(EOperator op, const CVariant& left, const CVariant& right, CVariant& outValue) {
    // Operands are read as 64-bit, so a product of two 32-bit values fits before Wrap cuts it.
    const auto a = [&] { return static_cast<std::int64_t>(left.AsInteger()); };
    const auto b = [&] { return static_cast<std::int64_t>(right.AsInteger()); };
    switch (op) {
    case EOperator::Mul:
        outValue.SetInteger(Wrap(a() * b()));
        return false;
    case EOperator::Div:
    case EOperator::Mod:
        if (b() == 0)
            return true;
        // 64-bit arithmetic makes the one overflowing case (minimum / -1) wrap instead of trapping.
        outValue.SetInteger(Wrap(op == EOperator::Div ? a() / b() : a() % b()));
        return false;
    case EOperator::Add:
        // If either side is not numeric, the operands are concatenated as text, so "a" + 1 gives
        // "a1".
        if (left.IsNumeric() && right.IsNumeric())
            outValue.SetInteger(Wrap(a() + b()));
        else
            outValue.SetString(left.AsString() + right.AsString());
        return false;
    case EOperator::Sub:
        outValue.SetInteger(Wrap(a() - b()));
        return false;
    case EOperator::Less:
        outValue.SetInteger(a() < b());
        return false;
    case EOperator::Greater:
        outValue.SetInteger(a() > b());
        return false;
    case EOperator::LessEqual:
        outValue.SetInteger(a() <= b());
        return false;
    case EOperator::GreaterEqual:
        outValue.SetInteger(a() >= b());
        return false;
    case EOperator::Equal:
    case EOperator::NotEqual: {
        // If either side is a string, the comparison is done as text; otherwise it is done as
        // integers.
        const bool equal = (!left.IsString() && !right.IsString()) ? a() == b() : left.AsString() == right.AsString();
        outValue.SetInteger(equal == (op == EOperator::Equal));
        return false;
    }
    case EOperator::And:
        outValue.SetInteger(a() != 0 && b() != 0);
        return false;
    case EOperator::Or:
        outValue.SetInteger(a() != 0 || b() != 0);
        return false;
    }
    // Reached only for an operator outside the switch, and reported as a failure.
    return true;
}

} // namespace

// One evaluation: the text, the read position and the values created while reading it.
class CCompute::CEvaluation {
public:
    CEvaluation(CCompute& owner, std::string_view text) : m_owner(owner), m_text(text) {}

    // expression -> operand {operator operand}; stops at the end or, when nested, after the closing ")"
    bool Sequence(int depth, bool nested, CVariant& outValue) {
        // Blanks are skipped and operands and operators must alternate. A ')' ends a nested group
        // but fails at the top level, and a nested group that reaches the end unclosed fails, as
        // in "(1+2".
        if (depth > kMaxDepth)
            return true;
        std::vector<CVariant> values;
        std::vector<EOperator> operators;
        bool expectOperand = true;
        bool closed = false;
        while (!closed) {
            while (m_pos < m_text.size() && IsBlank(m_text[m_pos]))
                ++m_pos;
            if (m_pos >= m_text.size())
                break;
            const char c = m_text[m_pos];
            if (c == ')') {
                if (!nested)
                    return true;
                ++m_pos;
                closed = true;
                continue;
            }
            if (!expectOperand) {
                EOperator op;
                const std::size_t length = OperatorAt(m_text, m_pos, op);
                if (length == 0)
                    return true; // two operands in a row
                m_pos += length;
                operators.push_back(op);
                expectOperand = true;
                continue;
            }
            bool dropped = false;
            CVariant operand;
            if (Operand(depth, operand, dropped))
                return true;
            // A dropped operand (an unclosed string) adds nothing and leaves an operand still
            // expected; since the string ran to the end, the loop stops next.
            if (dropped)
                continue;
            values.push_back(std::move(operand));
            expectOperand = false;
        }
        if (nested && !closed)
            return true;
        // An empty expression, or an operator without a right operand.
        if (values.empty() || values.size() != operators.size() + 1)
            return true;
        return Reduce(values, operators, m_owner.m_syntaxOnly, outValue);
    }

private:
    // operand -> '(' expression ')' | quote string quote | [sign] literal | name {'(' expression ')' | name}
    bool Operand(int depth, CVariant& outValue, bool& outDropped) {
        // The caller guarantees m_pos is inside the text and on a non-blank character.
        const char c = m_text[m_pos];
        if (c == '(') {
            ++m_pos;
            return Sequence(depth + 1, true, outValue);
        }
        if (m_owner.m_quoteChars[static_cast<unsigned char>(c)])
            return StringLiteral(outValue, outDropped);
        // A sign is only read where an operand is expected, so "1-2" is a subtraction and "1--2"
        // is 1 - (-2) = 3. The signed run extends to the next name-ending character, so "-x"
        // fails.
        if (c == '+' || c == '-') {
            const std::size_t start = m_pos + 1;
            std::size_t end = start;
            while (end < m_text.size() && !EndsName(end))
                ++end;
            const std::string_view run = m_text.substr(start, end - start);
            if (!IsIntegerLiteral(run))
                return true; // a sign applies only to a literal
            m_pos = end;
            outValue.SetInteger(LiteralValue(run, c == '-'));
            return false;
        }
        EOperator op;
        // Any operator other than a sign at operand position fails, as in "*2".
        if (OperatorAt(m_text, m_pos, op) != 0)
            return true; // an operator without a left operand
        return NameOrLiteral(depth, outValue);
    }

    // A backslash takes the next byte literally, quote and backslash included. Other characters
    // are taken whole by CharLength in the evaluator's character code, so a multi-byte character
    // is not split. An unclosed string is dropped rather than failing.
    bool StringLiteral(CVariant& outValue, bool& outDropped) {
        const char quote = m_text[m_pos++];
        std::string text;
        while (m_pos < m_text.size() && m_text[m_pos] != quote) {
            if (m_text[m_pos] == '\\') {
                if (++m_pos >= m_text.size())
                    break;
                text.push_back(m_text[m_pos++]);
                continue;
            }
            const std::size_t length = CharLength(m_text, m_pos, m_owner.m_charCode);
            text.append(m_text.substr(m_pos, length));
            m_pos += length;
        }
        if (m_pos >= m_text.size()) {
            outDropped = true; // not closed before the end
            return false;
        }
        ++m_pos;
        outValue.SetString(std::move(text));
        return false;
    }

    // A name ends at a blank, a parenthesis, a quote character or any operator start, so "a+b"
    // reads as three tokens while a lone '=' stays part of the name.
    bool EndsName(std::size_t pos) const {
        const char c = m_text[pos];
        EOperator op;
        return IsBlank(c) || c == '(' || c == ')' || m_owner.m_quoteChars[static_cast<unsigned char>(c)] ||
               OperatorAt(m_text, pos, op) != 0;
    }

    // A parenthesised part is evaluated and its text appended, so "v(1+1)" looks up "v2". A
    // computed name is never a literal: "1(2)" looks up the variable "12".
    bool NameOrLiteral(int depth, CVariant& outValue) {
        std::string name;
        bool computed = false;
        while (m_pos < m_text.size()) {
            const char c = m_text[m_pos];
            if (c == '(') {
                ++m_pos;
                CVariant part;
                if (Sequence(depth + 1, true, part))
                    return true;
                name += part.AsString();
                computed = true;
                continue;
            }
            if (EndsName(m_pos))
                break;
            const std::size_t length = CharLength(m_text, m_pos, m_owner.m_charCode);
            name.append(m_text.substr(m_pos, length));
            m_pos += length;
        }
        if (!computed && IsIntegerLiteral(name)) {
            outValue.SetInteger(LiteralValue(name, false));
            return false;
        }
        // An unknown name is created in the owner as integer 0; this side effect happens under
        // CheckSyntax too.
        if (const CVariant* value = m_owner.Find(name)) {
            outValue = *value;
        } else {
            m_owner.SetInteger(name, 0);
            outValue.SetInteger(0);
        }
        return false;
    }

    // Each pass folds the operators of its own level left to right and carries the others to the
    // next pass. For example, "8-3-2" becomes (8-3)=5, then 5-2=3. A zero divisor fails unless
    // only syntax is checked, in which case the combined value stays as constructed.
    static bool Reduce(std::vector<CVariant>& values, std::vector<EOperator>& operators, bool syntaxOnly,
                       CVariant& outValue) {
        for (int pass = 1; pass <= 6 && !operators.empty(); ++pass) {
            std::vector<CVariant> nextValues;
            std::vector<EOperator> nextOperators;
            CVariant current = std::move(values[0]);
            for (std::size_t i = 0; i < operators.size(); ++i) {
                if (PassOf(operators[i]) == pass) {
                    CVariant combined;
                    if (Apply(operators[i], current, values[i + 1], combined) && !syntaxOnly)
                        return true;
                    current = std::move(combined);
                } else {
                    nextValues.push_back(std::move(current));
                    nextOperators.push_back(operators[i]);
                    current = std::move(values[i + 1]);
                }
            }
            nextValues.push_back(std::move(current));
            values = std::move(nextValues);
            operators = std::move(nextOperators);
        }
        // After the passes, exactly one value remains.
        outValue = std::move(values[0]);
        return false;
    }

    CCompute& m_owner;
    std::string_view m_text;
    std::size_t m_pos = 0;
};

CCompute::CCompute() : m_charCode(GetProcessCharCode()) {}

void CCompute::AddQuoteChar(char quote) {
    m_quoteChars[static_cast<unsigned char>(quote)] = true;
}

// outValue is left untouched on failure; true means failure.
bool CCompute::Evaluate(std::string_view text, CVariant& outValue) {
    CEvaluation evaluation(*this, text);
    CVariant value;
    if (evaluation.Sequence(0, false, value))
        return true;
    outValue = std::move(value);
    return false;
}

// The syntax-only flag only suppresses failures from zero divisors. Unknown names are still
// created.
bool CCompute::CheckSyntax(std::string_view text) {
    m_syntaxOnly = true;
    CVariant value;
    const bool failed = Evaluate(text, value);
    m_syntaxOnly = false;
    return failed;
}

// On failure this returns an empty string, which cannot be told apart from an expression that
// yields empty text.
std::string CCompute::Evaluate(std::string_view text) {
    CVariant value;
    if (Evaluate(text, value))
        return {};
    return value.AsString();
}

// Each leading '$' evaluates the text once more: "$$x" evaluates "x", then evaluates that result
// as an expression. Text without '$' is returned unchanged.
std::string CCompute::EvaluateParameter(std::string_view value) {
    std::size_t count = 0;
    while (count < value.size() && value[count] == '$')
        ++count;
    std::string result(value.substr(count));
    for (std::size_t i = 0; i < count; ++i)
        result = Evaluate(result);
    return result;
}

} // namespace velmora
