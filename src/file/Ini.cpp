// system.ini reader: a byte state machine; multibyte characters are copied whole and never act as syntax.
#include "file/Ini.h"

#include "file/CharCode.h"
#include "file/TextConvert.h"

#include <cstdlib>

namespace velmora {

namespace {

// Trims spaces, tabs and line ends from both sides; an all-blank text gives an empty string.
std::string Trim(const std::string& text) {
    const char* blanks = " \t\r\n";
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

} // namespace

// text -> { blank | ';' comment LF | '[' section ']' | key '=' value LF }
void CIni::Load(std::string_view text, int charCode) {
    enum class EState { Between, Comment, Section, Key, Value };
    // Entries that come before the first '[' go to a section whose name is empty.
    m_sections.clear();

    EState state = EState::Between;
    std::string sectionName;
    std::map<std::string, std::string> pairs;
    std::string token;
    std::string key;

    // Key and value are trimmed only when stored, so "a = b " gives the key "a" and the value "b";
    // a repeated key keeps its last value.
    auto storePair = [&] { pairs[Trim(key)] = Trim(token); };
    // Runs at every '[' and at the end of the text. A repeated section's later block therefore
    // replaces the earlier one rather than merging with it.
    auto commitSection = [&] {
        m_sections[sectionName] = std::move(pairs);
        pairs.clear();
    };

    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t length = CharLength(text, pos, charCode);
        const char c = text[pos];
        if (length > 1) {
            // A multibyte character is text wherever it stands; between entries it starts a key.
            if (state == EState::Between) {
                state = EState::Key;
                token.clear();
            }
            // Inside a comment a multibyte character is still consumed whole, but it is not kept.
            if (state != EState::Comment)
                token.append(text.substr(pos, length));
            pos += length;
            continue;
        }
        switch (state) {
        case EState::Between:
            if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
                ++pos;
            } else if (c == ';') {
                state = EState::Comment;
                ++pos;
            } else if (c == '[') {
                commitSection();
                state = EState::Section;
                token.clear();
                ++pos;
            } else {
                // pos is not advanced, so the next pass reads the same byte again, this time in
                // the Key state.
                state = EState::Key; // this byte is the key's first
                token.clear();
            }
            continue;
        case EState::Comment:
            if (c == '\n')
                state = EState::Between;
            ++pos;
            continue;
        case EState::Section:
        case EState::Key:
            // Section and Key share this code: ']' closes a section name and '=' closes a key. A
            // key line without '=' keeps collecting past its newline into the next line.
            if (c == (state == EState::Section ? ']' : '=')) {
                if (state == EState::Section)
                    sectionName = token;
                else
                    key = token;
                token.clear();
                state = state == EState::Section ? EState::Between : EState::Value;
            } else if (c == '\\') {
                // A backslash takes the whole following character literally, so "a\\=b" gives a
                // key that contains '='. A backslash that is the last byte of the text is dropped.
                if (pos + 1 < text.size()) {
                    const std::size_t escaped = CharLength(text, pos + 1, charCode);
                    token.append(text.substr(pos + 1, escaped));
                    pos += escaped;
                }
            } else if (c != '\r') {
                token.push_back(c);
            }
            ++pos;
            continue;
        // A value runs to the end of its line, and '=', '\\' and ';' are ordinary characters here;
        // '\r' is dropped so that CRLF lines read like LF lines.
        case EState::Value:
            if (c == '\n') {
                storePair();
                token.clear();
                state = EState::Between;
            } else if (c != '\r') {
                token.push_back(c);
            }
            ++pos;
            continue;
        }
    }
    // A last value without a closing newline is still stored; a key cut off before its '=' is
    // dropped.
    if (state == EState::Value)
        storePair();
    commitSection();
}

void CIni::LoadDetected(std::string_view text) {
    Load(text, DetectEncoding(text) == ETextEncoding::Utf8 ? kCharCodeUtf8 : kCharCodeShiftJis);
}

// The returned pointer points into the map and stays valid until the next Load.
const std::string* CIni::Find(const std::string& section, const std::string& key) const {
    const auto s = m_sections.find(section);
    if (s == m_sections.end())
        return nullptr;
    const auto k = s->second.find(key);
    return k == s->second.end() ? nullptr : &k->second;
}

std::string CIni::GetString(const std::string& section, const std::string& key) const {
    return GetString(section, key, std::string());
}

std::string CIni::GetString(const std::string& section, const std::string& key, const std::string& def) const {
    const std::string* value = Find(section, key);
    return value ? *value : def;
}

// atoi reads a leading number and ignores the rest, so "12px" gives 12, and "abc" gives 0 rather
// than the default.
int CIni::GetInt(const std::string& section, const std::string& key, int def) const {
    const std::string* value = Find(section, key);
    return (value && !value->empty()) ? std::atoi(value->c_str()) : def;
}

bool CIni::GetBool(const std::string& section, const std::string& key, bool def) const {
    const std::string* value = Find(section, key);
    // Any nonzero number reads as true; "true" or "yes" read as 0 and so give false, not the
    // default.
    return (value && !value->empty()) ? std::atoi(value->c_str()) != 0 : def;
}

} // namespace velmora
