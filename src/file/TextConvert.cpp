// Text conversions through iconv and encoding detection through uchardet.
#include "file/TextConvert.h"

#include "file/CharCode.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <strings.h>
#include <uchardet/uchardet.h>

#include <vector>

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

// True when `text` splits into characters of one code. `trails(lead)` is the number of bytes that follow a lead
// byte (negative: no character starts with it), `trailOk(lead, byte)` whether a byte may follow that lead. With
// `cut` the last character may end early, as when the text was cut from a longer one.
template <class TTrails, class TTrailOk>
bool SplitsIntoCharacters(std::string_view text, bool cut, TTrails trails, TTrailOk trailOk) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        const auto lead = static_cast<unsigned char>(text[pos]);
        const int count = trails(lead);
        if (count < 0)
            return false;
        for (std::size_t i = 1; i <= static_cast<std::size_t>(count); ++i) {
            if (pos + i >= text.size())
                return cut;
            if (!trailOk(lead, static_cast<unsigned char>(text[pos + i])))
                return false;
        }
        pos += 1 + static_cast<std::size_t>(count);
    }
    return true;
}

bool InRange(unsigned char byte, unsigned char low, unsigned char high) {
    return byte >= low && byte <= high;
}

// UTF-8 -> 00-7F | C2-DF tail | E0-EF tail tail | F0-F4 tail tail tail, tail -> 80-BF
bool IsUtf8(std::string_view text, bool cut) {
    const auto trails = [](unsigned char lead) {
        if (lead < 0x80)
            return 0;
        if (InRange(lead, 0xC2, 0xDF))
            return 1;
        if (InRange(lead, 0xE0, 0xEF))
            return 2;
        return InRange(lead, 0xF0, 0xF4) ? 3 : -1;
    };
    const auto trailOk = [](unsigned char, unsigned char byte) { return InRange(byte, 0x80, 0xBF); };
    return SplitsIntoCharacters(text, cut, trails, trailOk);
}

// EUC-JP -> 00-7F | A1-FE A1-FE | 8E A1-DF (half-width katakana) | 8F A1-FE A1-FE (JIS X 0212)
bool IsEucJp(std::string_view text, bool cut) {
    const auto trails = [](unsigned char lead) {
        if (lead < 0x80)
            return 0;
        if (InRange(lead, 0xA1, 0xFE) || lead == 0x8E)
            return 1;
        return lead == 0x8F ? 2 : -1;
    };
    const auto trailOk = [](unsigned char lead, unsigned char byte) {
        return lead == 0x8E ? InRange(byte, 0xA1, 0xDF) : InRange(byte, 0xA1, 0xFE);
    };
    return SplitsIntoCharacters(text, cut, trails, trailOk);
}

// Shift_JIS -> 00-7F | A1-DF (half-width katakana) | (81-9F | E0-FC) (40-7E | 80-FC)
bool IsShiftJis(std::string_view text, bool cut) {
    const auto trails = [](unsigned char lead) {
        if (lead < 0x80 || InRange(lead, 0xA1, 0xDF))
            return 0;
        return InRange(lead, 0x81, 0x9F) || InRange(lead, 0xE0, 0xFC) ? 1 : -1;
    };
    const auto trailOk = [](unsigned char, unsigned char byte) {
        return InRange(byte, 0x40, 0x7E) || InRange(byte, 0x80, 0xFC);
    };
    return SplitsIntoCharacters(text, cut, trails, trailOk);
}

// ISO-2022-JP is 7-bit and names its character sets with escapes: ESC $ @, ESC $ B, ESC ( B, ESC ( J.
bool IsIso2022Jp(std::string_view text) {
    bool escaped = false;
    for (std::size_t pos = 0; pos < text.size(); ++pos) {
        if (static_cast<unsigned char>(text[pos]) >= 0x80)
            return false;
        if (text[pos] == '\x1B') {
            const std::string_view designation = text.substr(pos + 1, 2);
            escaped =
                escaped || designation == "$@" || designation == "$B" || designation == "(B" || designation == "(J";
        }
    }
    return escaped;
}

// The detector's answer mapped to our encodings; Unknown when it names none of them or cannot run.
ETextEncoding AskDetector(std::string_view text) {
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
    return IsUtf8(text, false);
}

ETextEncoding DetectEncoding(std::string_view text) {
    // Well-formed UTF-8 with any multibyte character is UTF-8 whatever the detector says about short texts;
    // Shift_JIS text almost never is well-formed UTF-8.
    if (IsValidUtf8(text))
        return ETextEncoding::Utf8;
    return AskDetector(text);
}

ETextEncoding DetectJapaneseEncoding(std::string_view text, std::size_t limit) {
    const std::string_view head = text.substr(0, limit);
    const bool cut = head.size() < text.size();
    // The detector guesses wildly on a few bytes, so it only chooses among the codes the bytes can be. The order
    // settles what it leaves open: JIS escapes in 7-bit text are no accident, and text that is valid EUC-JP would
    // read as Shift_JIS half-width katakana, which is rare.
    std::vector<ETextEncoding> candidates;
    if (IsIso2022Jp(head))
        candidates.push_back(ETextEncoding::Iso2022Jp);
    if (IsUtf8(head, cut))
        candidates.push_back(ETextEncoding::Utf8);
    if (IsEucJp(head, cut))
        candidates.push_back(ETextEncoding::EucJp);
    if (IsShiftJis(head, cut))
        candidates.push_back(ETextEncoding::ShiftJis);
    if (candidates.empty())
        return ETextEncoding::Utf8;
    if (candidates.size() > 1) {
        const ETextEncoding answer = AskDetector(head);
        if (std::find(candidates.begin(), candidates.end(), answer) != candidates.end())
            return answer;
    }
    return candidates.front();
}

} // namespace velmora
