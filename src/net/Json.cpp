// JSON string literals for the debug server's answers.
#include "net/Json.h"
#include "file/CharCode.h"
#include "file/TextConvert.h"

#include <cstdio>

namespace velmora {

namespace {

// Length of the well-formed UTF-8 sequence at text[pos], 0 when the bytes there are not one.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t pos) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    // The lead byte fixes the length and the smallest code point that length may carry; C0, C1 and
    // F5 to FF never start a valid sequence.
    const unsigned char lead = byte(pos);
    std::size_t length;
    unsigned minimum;
    unsigned value;
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, minimum = 0x80, value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, minimum = 0x800, value = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, minimum = 0x10000, value = lead & 0x07;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text counts as invalid.
    if (pos + length > text.size())
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(pos + i) & 0xC0) != 0x80)
            return 0;
        value = (value << 6) | (byte(pos + i) & 0x3F);
    }
    // Overlong forms, values past U+10FFFF and surrogates are refused: E0 80 80 decodes to 0,
    // which is below 0x800, and ED A0 80 decodes to 0xD800.
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    return length;
}

} // namespace

std::string JsonString(std::string_view utf8) {
    std::string out = "\"";
    out.reserve(utf8.size() + 2);
    for (std::size_t i = 0; i < utf8.size();) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        const std::size_t length = Utf8SequenceLength(utf8, i);
        if (length == 0) {
            out += "\\ufffd";
            ++i;
            continue;
        }
        // Valid multibyte sequences are copied as they are, since JSON text may hold UTF-8.
        if (length > 1) {
            out.append(utf8.substr(i, length));
            i += length;
            continue;
        }
        ++i;
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20 || c == 0x7F) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                out += escaped;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    out += '"';
    return out;
}

std::string JsonGameString(std::string_view text, int charCode) {
    if (charCode == kCharCodeUtf8)
        return JsonString(text);
    std::string converted;
    // Any code other than EUC-JP is read as Shift_JIS.
    const ETextEncoding from = charCode == kCharCodeEucJp ? ETextEncoding::EucJp : ETextEncoding::ShiftJis;
    // ConvertText answers true on failure.
    if (ConvertText(text, from, ETextEncoding::Utf8, converted))
        return JsonString(text); // not convertible: its bytes show as replacement characters
    return JsonString(converted);
}

} // namespace velmora
