// The var tag's text operations: explode, implode, character codes, character references, URL, Base64, HMAC-SHA1.
#include "file/CharCode.h"
#include "file/TextConvert.h"
#include "variables/HexDigit.h"
#include "variables/VarTagOps.h"
#include "variables/VelmoraVariables.h"

#include <nettle/hmac.h>
#include <nettle/sha1.h>

#include <cstdlib>

namespace velmora {

namespace {

// Bytes that follow a lead byte under the explode rules of each character code.
std::size_t ExplodeTrailBytes(unsigned char lead, int charCode) {
    // Counts the trail bytes by rule: Shift_JIS leads 0x81-0x9F and 0xE0-0xFC take one, EUC-JP
    // leads 0xA1-0xF4 and 0x8E take one, and anything else counts the lead's high one-bits less
    // one, so 0xE3 (1110 0011) gives 2 and a lone 0x80-0xBF byte gives 0.
    switch (charCode) {
    case kCharCodeShiftJis:
        return (lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC) ? 1 : 0;
    case kCharCodeEucJp:
        return (lead >= 0xA1 && lead <= 0xF4) || lead == 0x8E ? 1 : 0;
    default: {
        std::size_t ones = 0;
        for (unsigned char bit = 0x80; bit != 0 && (lead & bit); bit >>= 1)
            ++ones;
        return ones > 1 ? ones - 1 : 0;
    }
    }
}

// Writes one to three UTF-8 bytes for a value below 0x10000, which the caller ensures by masking;
// 0x3042 becomes E3 81 82.
void AppendUtf8(std::string& out, unsigned unit) {
    if (unit < 0x80) {
        out += static_cast<char>(unit);
    } else if (unit < 0x800) {
        out += static_cast<char>(0xC0 | (unit >> 6));
        out += static_cast<char>(0x80 | (unit & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (unit >> 12));
        out += static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (unit & 0x3F));
    }
}

// Only these exact lowercase words are recognised; anything else, the empty text included, is
// Unknown, which the caller takes as "detect" for the source and as an error for the target.
ETextEncoding EncodingWord(const std::string& word) {
    if (word == "sjis")
        return ETextEncoding::ShiftJis;
    if (word == "euc")
        return ETextEncoding::EucJp;
    if (word == "jis")
        return ETextEncoding::Iso2022Jp;
    if (word == "utf8")
        return ETextEncoding::Utf8;
    return ETextEncoding::Unknown;
}

} // namespace

// Always returns at least one field, so an empty source gives one empty field. `run` marks where
// the current stretch of literal bytes starts, and flush copies it into the last field. With
// delimiter "," and escape "\", the text a\,b,c gives the two fields "a,b" and "c".
std::vector<std::string> ExplodeFields(std::string_view source, std::string_view delimiter, std::string_view escape,
                                       int charCode) {
    std::vector<std::string> fields(1);
    constexpr std::size_t kNone = std::string_view::npos;
    std::size_t run = kNone;
    std::size_t pos = 0;
    auto flush = [&](std::size_t end) {
        if (run != kNone)
            fields.back().append(source.substr(run, end - run));
        run = kNone;
    };
    while (pos < source.size()) {
        const char byte = source[pos];
        if (escape.find(byte) != std::string_view::npos) {
            flush(pos);
            ++pos;
            // An escape at the end of the source, or before a newline, is dropped on its own; the
            // newline is then handled as an ordinary byte or delimiter.
            if (pos < source.size() && source[pos] != '\n') {
                run = pos; // the escaped byte is kept literally
                ++pos;
            }
            continue;
        }
        // An empty delimiter never splits.
        if (!delimiter.empty() && source.substr(pos, delimiter.size()) == delimiter) {
            flush(pos);
            fields.emplace_back();
            pos += delimiter.size();
            continue;
        }
        if (run == kNone)
            run = pos;
        // The min keeps a multibyte lead cut short by the end of the source from stepping past it.
        pos = std::min(source.size(), pos + 1 + ExplodeTrailBytes(static_cast<unsigned char>(byte), charCode));
    }
    flush(source.size());
    return fields;
}

// Without a source nothing is written, not even the size. Items left over from an earlier, longer
// result under the same name are not erased.
void OpExplode(const CVarArgs& args) {
    const std::string* source = args.Find("source");
    if (!source)
        return;
    const std::vector<std::string> fields =
        ExplodeFields(*source, args.Text("delimiter", ","), args.Text("escape", "\\"), GetProcessCharCode());
    CVelmoraVariables& variables = args.context.variables;
    variables.SetInteger(args.name + ".size", static_cast<std::int32_t>(fields.size()));
    for (std::size_t i = 0; i < fields.size(); ++i)
        variables.SetString(args.name + "." + std::to_string(i), fields[i]);
}

void OpImplode(const CVarArgs& args) {
    CVelmoraVariables& variables = args.context.variables;
    const std::string source = args.Text("source");
    const std::string delimiter = args.Text("delimiter", ",");
    // A missing or non-positive size joins nothing, and a missing item joins as an empty string.
    // The reads go through the innermost scope first.
    const std::int32_t count = variables.GetInteger(source + ".size");
    std::string joined;
    // Checked while joining: a claimed size of two billion empty items must not build the text first.
    for (std::int32_t i = 0; i < count; ++i) {
        if (i > 0)
            joined += delimiter;
        joined += variables.GetString(source + "." + std::to_string(i));
        // Checked after appending, so the text can exceed the limit by one item and its delimiter.
        if (joined.size() > kMaxVarStringBytes)
            break;
    }
    args.SetText(joined);
}

void OpConvertEncoding(const CVarArgs& args) {
    const std::string* to = args.Find("to");
    if (!to) {
        args.context.report("変換先文字コード(to)の指定がありません。");
        return;
    }
    const std::string* source = args.Find("source");
    if (!source) {
        args.context.report("変換元(source)の指定がありません。");
        return;
    }
    // A missing or unrecognised "from" falls back to detecting the source's encoding.
    ETextEncoding from = EncodingWord(args.Text("from"));
    if (from == ETextEncoding::Unknown)
        from = DetectJapaneseEncoding(*source, 8192);
    const ETextEncoding target = EncodingWord(*to);
    if (target == ETextEncoding::Unknown) {
        args.context.report("変換先文字コード(to)の指定が不正です。");
        return;
    }
    std::string converted;
    // When the encodings match, the text is copied unchanged. A true return from ConvertText
    // empties the result, so the variable receives an empty string and no partial output.
    if (from == target)
        converted = *source;
    else if (ConvertText(*source, from, target, converted))
        converted.clear();
    args.SetText(converted);
}

// Only numeric references are decoded: "&#65;" gives "A" and "&#x3042;" gives E3 81 82, while
// "&amp;" and "&#;" are copied as they stand. The value is cut to 16 bits, so "&#65601;" (0x10041)
// gives "A".
std::string CharacterReferencesToUtf8(std::string_view source) {
    std::string out;
    std::size_t pos = 0;
    while (pos < source.size()) {
        if (source[pos] != '&' || pos + 1 >= source.size() || source[pos + 1] != '#') {
            out += source[pos++];
            continue;
        }
        std::size_t at = pos + 2;
        const bool hex = at < source.size() && (source[at] == 'x' || source[at] == 'X');
        if (hex)
            ++at;
        const std::size_t digitsStart = at;
        std::uint32_t value = 0;
        while (at < source.size()) {
            const int digit =
                hex ? HexDigitValue(source[at]) : (source[at] >= '0' && source[at] <= '9' ? source[at] - '0' : -1);
            if (digit < 0)
                break;
            value = value * (hex ? 16u : 10u) + static_cast<std::uint32_t>(digit);
            ++at;
        }
        if (at == digitsStart) {
            // Not a reference: the bytes stay as they are.
            out += source[pos++];
            continue;
        }
        AppendUtf8(out, value & 0xFFFF);
        if (at < source.size())
            ++at; // the terminator, normally ";", is dropped whatever it is
        pos = at;
    }
    return out;
}

// Letters, digits and "-._~" pass through. Every other byte becomes %XX in upper-case hex, so a
// space is "%20" and never "+".
std::string UrlEncode(std::string_view source) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : source) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
            byte == '-' || byte == '.' || byte == '_' || byte == '~') {
            out += c;
        } else {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 0x0F];
        }
    }
    return out;
}

// The decoded text can hold any byte, NUL included.
std::string UrlDecode(std::string_view source) {
    std::string out;
    std::size_t pos = 0;
    while (pos < source.size()) {
        const char c = source[pos];
        if (c == '+') {
            out += ' ';
            ++pos;
        } else if (c == '%') {
            // Two characters are consumed whatever they are; the number stops at the first non-hex one.
            const std::size_t available = std::min<std::size_t>(2, source.size() - pos - 1);
            unsigned value = 0;
            for (std::size_t i = 0; i < available; ++i) {
                const int digit = HexDigitValue(source[pos + 1 + i]);
                if (digit < 0)
                    break;
                value = value * 16 + static_cast<unsigned>(digit);
            }
            out += static_cast<char>(value);
            pos += 1 + available;
        } else {
            out += c;
            ++pos;
        }
    }
    return out;
}

// Standard alphabet with "=" padding, and the reserve is the exact output size. "Ma" (0x4D6100)
// splits into 19, 22 and 4 and gives "TWE="; "M" gives "TQ==".
std::string Base64Encode(std::string_view bytes) {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t pos = 0;
    while (pos + 3 <= bytes.size()) {
        const std::uint32_t n = (static_cast<unsigned char>(bytes[pos]) << 16) |
                                (static_cast<unsigned char>(bytes[pos + 1]) << 8) |
                                static_cast<unsigned char>(bytes[pos + 2]);
        out += kAlphabet[(n >> 18) & 63];
        out += kAlphabet[(n >> 12) & 63];
        out += kAlphabet[(n >> 6) & 63];
        out += kAlphabet[n & 63];
        pos += 3;
    }
    const std::size_t rest = bytes.size() - pos;
    if (rest > 0) {
        std::uint32_t n = static_cast<unsigned char>(bytes[pos]) << 16;
        if (rest == 2)
            n |= static_cast<unsigned char>(bytes[pos + 1]) << 8;
        out += kAlphabet[(n >> 18) & 63];
        out += kAlphabet[(n >> 12) & 63];
        out += rest == 2 ? kAlphabet[(n >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

// Keys shorter than 20 bytes give an empty string and no digest. The 20-byte digest encodes to 28
// characters ending in one "=".
std::string HmacSha1Base64(std::string_view message, std::string_view key) {
    if (key.size() < 20)
        return {};
    hmac_sha1_ctx context;
    hmac_sha1_set_key(&context, key.size(), reinterpret_cast<const std::uint8_t*>(key.data()));
    hmac_sha1_update(&context, message.size(), reinterpret_cast<const std::uint8_t*>(message.data()));
    std::uint8_t digest[SHA1_DIGEST_SIZE];
    hmac_sha1_digest(&context, SHA1_DIGEST_SIZE, digest);
    return Base64Encode(std::string_view(reinterpret_cast<const char*>(digest), SHA1_DIGEST_SIZE));
}

} // namespace velmora
