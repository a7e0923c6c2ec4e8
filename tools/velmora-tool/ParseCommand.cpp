// velmora-tool parse: a scenario file's blocks, labels and warnings as one JSON object in UTF-8.
#include "ScriptCommands.h"

#include "file/CharCode.h"
#include "file/TextConvert.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace velmora::tool {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Whole text when it converts; otherwise character by character, with U+FFFD for what does not.
std::string ToUtf8Lossy(std::string_view text, int charCode) {
    // Valid UTF-8 is copied unchanged, which avoids the per-character pass below.
    if (charCode == kCharCodeUtf8 ? IsValidUtf8(text) : false)
        return std::string(text);
    if (charCode != kCharCodeUtf8) {
        std::string whole;
        // ConvertText returns false on success, so a Shift_JIS text that converts whole is
        // returned at once.
        if (!ConvertText(text, ETextEncoding::ShiftJis, ETextEncoding::Utf8, whole))
            return whole;
    }
    std::string out;
    // The fallback keeps everything that converts. For example, a Shift_JIS text with one bad
    // character becomes its UTF-8 form with one replacement in that place.
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t length = CharLength(text, pos, charCode);
        const std::string_view one = text.substr(pos, length);
        std::string converted;
        if (charCode == kCharCodeUtf8) {
            if (IsValidUtf8(one))
                out.append(one);
            else
                out.append(kReplacement);
        } else if (!ConvertText(one, ETextEncoding::ShiftJis, ETextEncoding::Utf8, converted)) {
            out += converted;
        } else {
            out.append(kReplacement);
        }
        pos += length;
    }
    return out;
}

// Builds the output in one string: Raw appends text as given, and String appends a quoted, escaped
// JSON string.
class CJsonWriter {
public:
    explicit CJsonWriter(int charCode) : m_charCode(charCode) {}

    void Raw(std::string_view text) { m_out.append(text); }

    // A JSON string of the engine bytes converted to UTF-8.
    void String(std::string_view bytes) {
        static const char kHex[] = "0123456789abcdef";
        m_out.push_back('"');
        // Escaping works on the converted UTF-8, so the multibyte bytes of a character (all 0x80
        // or above) pass through unchanged.
        for (const char c : ToUtf8Lossy(bytes, m_charCode)) {
            const auto u = static_cast<unsigned char>(c);
            switch (c) {
            case '"':
                m_out += "\\\"";
                break;
            case '\\':
                m_out += "\\\\";
                break;
            case '\n':
                m_out += "\\n";
                break;
            case '\r':
                m_out += "\\r";
                break;
            case '\t':
                m_out += "\\t";
                break;
            default:
                if (u < 0x20) {
                    m_out += "\\u00";
                    m_out.push_back(kHex[u >> 4]);
                    m_out.push_back(kHex[u & 15]);
                } else {
                    m_out.push_back(c);
                }
            }
        }
        m_out.push_back('"');
    }

    const std::string& Text() const { return m_out; }

private:
    int m_charCode;
    std::string m_out;
};

// Produces {"blocks":[{"tag":…,"line":…,"params":{…}},…],"labels":{name:line,…},"warnings":[…]},
// with every string converted through the writer.
std::string ToJson(const CParsedScript& script, int charCode) {
    CJsonWriter json(charCode);
    json.Raw("{\"blocks\":[");
    for (std::size_t i = 0; i < script.m_blocks.size(); ++i) {
        const CScriptBlock& block = script.m_blocks[i];
        json.Raw(i ? ",{\"tag\":" : "{\"tag\":");
        json.String(block.Name());
        json.Raw(",\"line\":" + std::to_string(block.Line()) + ",\"params\":{");
        bool first = true;
        // Parameters are written in the order Params() yields them.
        for (const auto& [name, value] : block.Params()) {
            json.Raw(first ? "" : ",");
            first = false;
            json.String(name);
            json.Raw(":");
            json.String(value);
        }
        json.Raw("}}");
    }
    json.Raw("],\"labels\":{");
    std::vector<std::pair<std::string, int>> labels(script.m_labels.begin(), script.m_labels.end());
    // Sorting the copied pairs orders labels by name, then by line, so the output does not depend
    // on the container's iteration order.
    std::sort(labels.begin(), labels.end());
    for (std::size_t i = 0; i < labels.size(); ++i) {
        json.Raw(i ? "," : "");
        json.String(labels[i].first);
        json.Raw(":" + std::to_string(labels[i].second));
    }
    json.Raw("},\"warnings\":[");
    for (std::size_t i = 0; i < script.m_warnings.size(); ++i) {
        json.Raw(i ? "," : "");
        json.String(script.m_warnings[i]);
    }
    json.Raw("]}\n");
    return json.Text();
}

} // namespace

int RunParse(const TArguments& arguments) {
    const char* usage = "usage: velmora-tool parse [--charset sjis|utf8] FILE";
    COptions options;
    std::string charset;
    CParsedScript script;
    std::string error;
    if (ReadScenarioArguments(arguments, 1, usage, options, charset, script, error))
        return Fail(error);
    // LoadScenario has already rejected unknown charsets, so CharCodeOf does not return -1 here.
    const std::string json = ToJson(script, CharCodeOf(charset));
    std::fwrite(json.data(), 1, json.size(), stdout);
    // A failed flush is reported, so a full disk or a closed pipe does not exit with 0.
    return std::fflush(stdout) == 0 ? 0 : Fail("cannot write the result");
}

} // namespace velmora::tool
