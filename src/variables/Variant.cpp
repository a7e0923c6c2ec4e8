// CVariant: lazy conversion between the integer and the string form.
#include "variables/Variant.h"

#include "variables/HexDigit.h"

namespace velmora {

namespace {

bool HasHexPrefix(std::string_view text) {
    return text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
}

} // namespace

const std::string& CVariant::AsString() const {
    if (!m_isString && !m_cached) {
        m_string = std::to_string(m_integer);
        m_cached = true;
    }
    return m_string;
}

std::int32_t CVariant::AsInteger() const {
    if (m_isString && !m_cached) {
        m_integer = ParseInteger(m_string);
        m_cached = true;
    }
    return m_integer;
}

void CVariant::SetString(std::string value) {
    m_string = std::move(value);
    m_isString = true;
    m_cached = false;
}

void CVariant::SetInteger(std::int32_t value) {
    m_integer = value;
    m_isString = false;
    m_cached = false;
}

bool CVariant::IsNumeric() const {
    return !m_isString || IsNumericText(m_string);
}

// Behaves as an unsigned 32-bit strtoul: leading white space, an optional sign (negation wraps), saturation.
std::int32_t CVariant::ParseInteger(std::string_view text) {
    // The base is chosen from the text's first bytes, so a sign or a blank before "0x" means decimal.
    const bool hex = HasHexPrefix(text);
    std::size_t pos = 0;
    while (pos < text.size() && (text[pos] == ' ' || (text[pos] >= '\t' && text[pos] <= '\r')))
        ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-'))
        negative = text[pos++] == '-';
    int base = 10;
    if (hex && text.size() > 2 && HexDigitValue(text[2]) >= 0) {
        base = 16;
        pos = 2;
    }
    std::uint64_t value = 0;
    for (; pos < text.size(); ++pos) {
        const int digit = HexDigitValue(text[pos]);
        if (digit < 0 || digit >= base)
            break;
        value = value * base + digit;
        if (value > 0xFFFFFFFFull)
            value = 0xFFFFFFFFull + 1; // stays saturated until the digits end
    }
    std::uint32_t result = value > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<std::uint32_t>(value);
    if (negative && value <= 0xFFFFFFFFull)
        result = 0u - result;
    return static_cast<std::int32_t>(result);
}

bool CVariant::IsNumericText(std::string_view text) {
    if (HasHexPrefix(text)) {
        if (text.size() == 2)
            return false;
        for (char c : text.substr(2))
            if (HexDigitValue(c) < 0)
                return false;
        return true;
    }
    if (!text.empty() && text[0] == '-')
        text.remove_prefix(1);
    if (text.empty())
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

} // namespace velmora
