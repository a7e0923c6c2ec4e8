// A script value: a 32-bit integer or a byte string, converting between the two on demand.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace velmora {

class CVariant {
public:
    CVariant() = default;
    explicit CVariant(std::int32_t value) : m_integer(value) {}
    explicit CVariant(std::string value) : m_isString(true), m_string(std::move(value)) {}

    // Integers in signed decimal; the form is computed once and kept.
    const std::string& AsString() const;
    // Strings read as an unsigned 32-bit number ("0x" selects base 16), stopping at the first unusable character.
    std::int32_t AsInteger() const;

    void SetString(std::string value);
    void SetInteger(std::int32_t value);

    bool IsString() const { return m_isString; }
    // "0x" + hex digits, or an optional "-" + decimal digits; integers always.
    bool IsNumeric() const;
    bool EqualsInteger(std::int32_t value) const { return IsNumeric() && AsInteger() == value; }

    // The conversion rules on their own, for callers holding plain text.
    static std::int32_t ParseInteger(std::string_view text);
    static bool IsNumericText(std::string_view text);

private:
    bool m_isString = false;
    mutable bool m_cached = false;
    mutable std::string m_string;
    mutable std::int32_t m_integer = 0;
};

} // namespace velmora
