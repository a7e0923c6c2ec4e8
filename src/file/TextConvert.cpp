// Text conversions through iconv and encoding detection through uchardet.
#include "file/TextConvert.h"

#include "file/CharCode.h"

#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <strings.h>
#include <uchardet/uchardet.h>

namespace velmora {

namespace {

// Owns one iconv descriptor; the copy is deleted because the descriptor carries shift state.
class CIconv {
public:
    CIconv(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~CIconv() {
        if (Valid())
            iconv_close(m_cd);
    }
    CIconv(const CIconv&) = delete;
    CIconv& operator=(const CIconv&) = delete;

    bool Valid() const { return m_cd != reinterpret_cast<iconv_t>(-1); }
    iconv_t Get() const { return m_cd; }

private:
    iconv_t m_cd;
};

} // namespace

const char* EncodingName(ETextEncoding encoding) {
    switch (encoding) {
    case ETextEncoding::ShiftJis:
        return "CP932";
    case ETextEncoding::EucJp:
        return "EUC-JP";
    case ETextEncoding::Iso2022Jp:
        return "ISO-2022-JP";
    case ETextEncoding::Utf8:
        return "UTF-8";
    case ETextEncoding::Utf16LE:
        return "UTF-16LE";
    case ETextEncoding::Utf16BE:
        return "UTF-16BE";
    case ETextEncoding::Unknown:
        break;
    }
    return "";
}

bool ConvertText(std::string_view in, ETextEncoding from, ETextEncoding to, std::string& out) {
    out.clear();
    if (from == ETextEncoding::Unknown || to == ETextEncoding::Unknown)
        return true;
    if (from == to) {
        out.assign(in);
        return false;
    }
    CIconv cd(EncodingName(to), EncodingName(from));
    if (!cd.Valid())
        return true;
    std::string result(in.size() * 2 + 16, '\0');
    char* src = const_cast<char*>(in.data()); // iconv's interface is not const-correct; it does not write here
    std::size_t srcLeft = in.size();
    std::size_t used = 0;
    for (;;) {
        char* dst = result.data() + used;
        std::size_t dstLeft = result.size() - used;
        const std::size_t rc = iconv(cd.Get(), srcLeft ? &src : nullptr, &srcLeft, &dst, &dstLeft);
        used = result.size() - dstLeft;
        if (rc != static_cast<std::size_t>(-1)) {
            if (srcLeft == 0)
                break;
            continue;
        }
        if (errno != E2BIG)
            return true;
        result.resize(result.size() * 2);
    }
    // Flush the shift state (ISO-2022-JP ends with an escape back to ASCII).
    for (;;) {
        char* dst = result.data() + used;
        std::size_t dstLeft = result.size() - used;
        const std::size_t rc = iconv(cd.Get(), nullptr, nullptr, &dst, &dstLeft);
        used = result.size() - dstLeft;
        if (rc != static_cast<std::size_t>(-1))
            break;
        if (errno != E2BIG)
            return true;
        result.resize(result.size() * 2);
    }
    result.resize(used);
    out = std::move(result);
    return false;
}

std::string Utf8ToSjis(std::string_view utf8) {
    std::string out;
    return ConvertText(utf8, ETextEncoding::Utf8, ETextEncoding::ShiftJis, out) ? std::string() : out;
}

std::string SjisToUtf8(std::string_view sjis) {
    std::string out;
    return ConvertText(sjis, ETextEncoding::ShiftJis, ETextEncoding::Utf8, out) ? std::string() : out;
}

std::string ToUtf8(std::string_view text, int charCode) {
    if (charCode == kCharCodeUtf8)
        return std::string(text);
    std::string out;
    const ETextEncoding from = charCode == kCharCodeEucJp ? ETextEncoding::EucJp : ETextEncoding::ShiftJis;
    return ConvertText(text, from, ETextEncoding::Utf8, out) ? std::string() : out;
}

std::string FromUtf8(std::string_view utf8, int charCode) {
    if (charCode == kCharCodeUtf8)
        return std::string(utf8);
    std::string out;
    const ETextEncoding to = charCode == kCharCodeEucJp ? ETextEncoding::EucJp : ETextEncoding::ShiftJis;
    return ConvertText(utf8, ETextEncoding::Utf8, to, out) ? std::string() : out;
}

bool IsValidUtf8(std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        const auto lead = static_cast<unsigned char>(text[pos]);
        int trail = 0;
        if (lead < 0x80)
            trail = 0;
        else if (lead >= 0xC2 && lead <= 0xDF)
            trail = 1;
        else if (lead >= 0xE0 && lead <= 0xEF)
            trail = 2;
        else if (lead >= 0xF0 && lead <= 0xF4)
            trail = 3;
        else
            return false;
        if (pos + static_cast<std::size_t>(trail) >= text.size() && trail > 0)
            return false;
        for (int i = 1; i <= trail; ++i) {
            if ((static_cast<unsigned char>(text[pos + static_cast<std::size_t>(i)]) & 0xC0) != 0x80)
                return false;
        }
        pos += 1 + static_cast<std::size_t>(trail);
    }
    return true;
}

ETextEncoding DetectEncoding(std::string_view text) {
    // Well-formed UTF-8 with any multibyte character is UTF-8 whatever the detector says about short texts;
    // Shift_JIS text almost never is well-formed UTF-8.
    if (IsValidUtf8(text))
        return ETextEncoding::Utf8;

    uchardet_t detector = uchardet_new();
    if (!detector)
        return ETextEncoding::Unknown;
    ETextEncoding result = ETextEncoding::Unknown;
    if (uchardet_handle_data(detector, text.data(), text.size()) == 0) {
        uchardet_data_end(detector);
        const char* name = uchardet_get_charset(detector);
        struct Known {
            const char* name;
            ETextEncoding encoding;
        };
        static const Known kKnown[] = {
            {"SHIFT_JIS", ETextEncoding::ShiftJis},
            {"EUC-JP", ETextEncoding::EucJp},
            {"ISO-2022-JP", ETextEncoding::Iso2022Jp},
            {"UTF-8", ETextEncoding::Utf8},
            {"ASCII", ETextEncoding::Utf8},
            {"UTF-16LE", ETextEncoding::Utf16LE},
            {"UTF-16BE", ETextEncoding::Utf16BE},
            {"UTF-16", ETextEncoding::Utf16LE},
        };
        for (const Known& known : kKnown) {
            if (name && strcasecmp(name, known.name) == 0)
                result = known.encoding;
        }
    }
    uchardet_delete(detector);
    return result;
}

} // namespace velmora
