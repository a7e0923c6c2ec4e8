// CScriptParser: skipping, tokens, bracket tags, line commands and text runs over a byte buffer.
#include "script/ScriptParser.h"

#include "file/CharCode.h"

#include <algorithm>
#include <cstdint>

namespace velmora {

// The byte class tables depend on the character code, so they are built before any text is
// scanned.
CScriptParser::CScriptParser(int charCode) : m_charCode(charCode) {
    RebuildClasses();
}

// The parser keeps its own copy here, while SetTextView needs the caller to keep the text alive
// for as long as it is parsed.
void CScriptParser::SetText(std::string text) {
    m_source = std::move(text);
    SetTextView(m_source);
}

void CScriptParser::SetTextView(std::string_view text) {
    m_text = text;
    m_pos = 0;
    m_line = 1;
    // Line start is set so that the first line can begin with a line command.
    m_lineStart = 1;
}

void CScriptParser::SetCharCode(int charCode) {
    m_charCode = charCode;
    RebuildClasses();
}

void CScriptParser::Parse() {
    RunLoop();
}

// Nested snippets and empty text are ignored. The outer position, line and line start are saved
// and restored; the line number is not reset, so warnings inside the snippet count on from the
// outer line.
void CScriptParser::ParseSnippet(std::string_view text) {
    if (m_inSnippet || text.empty())
        return;
    // The insertion texts may be replaced by directives inside the snippet, so it is scanned from a copy.
    const std::string snippet(text);
    const std::string_view savedText = m_text;
    const std::size_t savedPos = m_pos;
    const int savedLine = m_line;
    const int savedLineStart = m_lineStart;
    m_inSnippet = true;
    m_text = snippet;
    m_pos = 0;
    RunLoop();
    m_inSnippet = false;
    m_text = savedText;
    m_pos = savedPos;
    m_line = savedLine;
    m_lineStart = savedLineStart;
}

void CScriptParser::Warning(std::string_view message) {
    Warning(m_line, message);
}

// Each warning is formatted as "(12): message", passed to the sink if one is set, and kept either
// way.
void CScriptParser::Warning(int line, std::string_view message) {
    std::string warning = "(" + std::to_string(line) + "): ";
    warning += message;
    if (m_sink)
        m_sink->Warning(warning);
    m_warnings.push_back(std::move(warning));
}

// A nonzero closing byte marks the opening byte as a tag start; the class tables are rebuilt after
// every rule change so the text scanners see it.
void CScriptParser::AddTagStart(char open, char close) {
    m_tagClose[static_cast<unsigned char>(open)] = close;
    RebuildClasses();
}

void CScriptParser::AddOneCharCommand(char command) {
    m_oneChar[static_cast<unsigned char>(command)] = true;
    RebuildClasses();
}

// Empty and repeated commands are ignored. Order matters because the first registered match wins:
// if "@" is added before "@@", "@@" never matches.
void CScriptParser::AddLineCommand(std::string_view command) {
    if (command.empty())
        return;
    for (const auto& known : m_lineCommands)
        if (known == command)
            return;
    m_lineCommands.emplace_back(command);
}

void CScriptParser::ResetLineCommands(std::string_view command) {
    m_lineCommands.clear();
    AddLineCommand(command);
}

// Empty markers are dropped because the class tables and CommentAt index their first byte.
void CScriptParser::AddLineComment(std::string marker) {
    if (!marker.empty())
        m_lineComments.push_back(std::move(marker));
    RebuildClasses();
}

void CScriptParser::AddBlockComment(std::string start, std::string end) {
    if (!start.empty() && !end.empty())
        m_blockComments.emplace_back(std::move(start), std::move(end));
    RebuildClasses();
}

void CScriptParser::SetEscapeChar(char escape) {
    m_escape = escape;
    m_hasEscape = true;
    RebuildClasses();
}

// Gives the trail byte ranges of each encoding; any other encoding has no trail bytes, so every
// byte is a whole character.
bool CScriptParser::IsTrailByte(unsigned char b) const {
    switch (m_charCode) {
    case kCharCodeShiftJis:
        return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC);
    case kCharCodeEucJp:
        return b >= 0xA1 && b <= 0xFE;
    case kCharCodeUtf8:
        return b >= 0x80 && b <= 0xBF;
    default:
        return false;
    }
}

// A lead byte takes the trail bytes that can belong to it: a broken sequence never swallows a newline, a bracket
// after an invalid UTF-8 lead, or bytes past the end of the text.
std::size_t CScriptParser::CharSize(std::size_t pos) const {
    // For example, if the lead expects two trail bytes and the next byte is a newline, the length
    // is 1 and the newline stays for the scanners.
    const unsigned char lead = static_cast<unsigned char>(m_text[pos]);
    std::size_t length = 1;
    for (unsigned trail = m_trail[lead]; trail > 0 && pos + length < m_text.size(); --trail) {
        if (!m_validTrail[static_cast<unsigned char>(m_text[pos + length])])
            break;
        ++length;
    }
    return length;
}

// Byte classes let the text-run loop copy plain spans without testing every rule on every byte.
void CScriptParser::RebuildClasses() {
    // A byte stays plain only when no rule marks it; multibyte lead bytes stay plain and are sized
    // through the trail table.
    for (int b = 0; b < 256; ++b) {
        m_trail[b] = static_cast<unsigned char>(TrailByteCount(static_cast<unsigned char>(b), m_charCode));
        m_validTrail[b] = IsTrailByte(static_cast<unsigned char>(b));
        m_class[b] = kPlain;
        if (m_tagClose[b] || m_oneChar[b])
            m_class[b] |= kStop;
    }
    m_class[static_cast<unsigned char>('\n')] |= kStop | kNewline;
    m_class[static_cast<unsigned char>('\t')] |= kSkipStart;
    m_class[static_cast<unsigned char>('\r')] |= kSkipStart;
    // Only the first byte of a comment marker is flagged; CommentAt checks the whole marker.
    for (const auto& marker : m_lineComments)
        m_class[static_cast<unsigned char>(marker[0])] |= kSkipStart;
    for (const auto& [start, end] : m_blockComments)
        m_class[static_cast<unsigned char>(start[0])] |= kSkipStart;
    if (m_hasEscape)
        m_class[static_cast<unsigned char>(m_escape)] |= kEscape;
}

// script -> { skip ( '@' | '[' tag | newline | linecommand | linetag | text ) }
void CScriptParser::RunLoop() {
    while (!AtEnd()) {
        if (Skip(false, false).comment)
            m_lineStart = 0;
        if (AtEnd())
            break;
        const unsigned char c = static_cast<unsigned char>(m_text[m_pos]);
        if (m_oneChar[c]) {
            m_lineStart = 0;
            ++m_pos;
            OnOneCharCommand(static_cast<char>(c));
            continue;
        }
        if (m_tagClose[c]) {
            m_lineStart = 0;
            ++m_pos;
            ParseBracketTag(m_tagClose[c]);
            continue;
        }
        if (c == '\n') {
            if (m_lineStart)
                OnBlankLine();
            ++m_pos;
            ++m_line;
            m_lineStart = 1;
            continue;
        }
        // An escape byte at the start of a line makes the line text even if a line command
        // follows.
        if (m_lineStart && !(m_class[c] & kEscape)) {
            std::string_view command;
            if (const std::size_t length = LineCommandAt(m_pos, command)) {
                m_lineStart = 0;
                m_pos += length;
                ParseLineCommand(command);
                continue;
            }
            const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
            // With letter line tags enabled, a line starting with a letter or '&' is read as a
            // line tag, through ParseLineCommand with an empty command.
            if (m_lettersStartLineTags && (letter || c == '&')) {
                m_lineStart = 0;
                ParseLineCommand({});
                continue;
            }
        }
        ParseText();
    }
}

// skip -> { tab | CR | [space] | [newline] | linecomment | blockcomment }
CScriptParser::CSkipResult CScriptParser::SkipAny(bool spaces, bool newlines) {
    CSkipResult result;
    while (!AtEnd()) {
        const char c = m_text[m_pos];
        if (c == '\t' || c == '\r' || (spaces && c == ' ')) {
            ++m_pos;
            result.skipped = true;
            continue;
        }
        if (newlines && c == '\n') {
            ++m_pos;
            ++m_line;
            result.skipped = true;
            continue;
        }
        if (!(m_class[static_cast<unsigned char>(c)] & kSkipStart))
            break;
        bool block = false;
        std::size_t index = 0;
        const std::size_t length = CommentAt(m_pos, block, index);
        if (length == 0)
            break;
        result.skipped = true;
        result.comment = true;
        if (!block) {
            const std::size_t newline = m_text.find('\n', m_pos);
            m_pos = newline == std::string_view::npos ? m_text.size() : newline;
            continue;
        }
        m_pos += length;
        const std::string_view end = m_blockComments[index].second;
        while (!AtEnd() && m_text.compare(m_pos, end.size(), end) != 0) {
            if (m_text[m_pos] == '\n')
                ++m_line;
            m_pos += CharSize(m_pos);
        }
        m_pos = AtEnd() ? m_text.size() : m_pos + end.size();
    }
    return result;
}

// Spaces and newlines are not counted here, only tabs, carriage returns and real comments.
bool CScriptParser::WouldSkip(std::size_t pos) const {
    const char c = m_text[pos];
    if (c == '\t' || c == '\r')
        return true;
    bool block = false;
    std::size_t index = 0;
    return CommentAt(pos, block, index) != 0;
}

std::size_t CScriptParser::CommentAt(std::size_t pos, bool& outBlock, std::size_t& outIndex) const {
    const std::string_view rest = m_text.substr(pos);
    for (const auto& marker : m_lineComments) {
        if (rest[0] == marker[0] && rest.starts_with(marker)) {
            outBlock = false;
            return marker.size();
        }
    }
    for (std::size_t i = 0; i < m_blockComments.size(); ++i) {
        if (rest[0] == m_blockComments[i].first[0] && rest.starts_with(m_blockComments[i].first)) {
            outBlock = true;
            outIndex = i;
            return m_blockComments[i].first.size();
        }
    }
    return 0;
}

// Copies one whole character (clipped at the end of the text), counting a newline.
void CScriptParser::TakeChar(std::string& out) {
    const unsigned char c = static_cast<unsigned char>(m_text[m_pos]);
    if (c == '\n')
        ++m_line;
    const std::size_t length = CharSize(m_pos);
    out.append(m_text.substr(m_pos, length));
    m_pos += length;
}

namespace {

// The bytes that end a token, as a 256-bit set: built once per token, tested once per character.
class CByteSet {
public:
    explicit CByteSet(std::string_view bytes) {
        for (const char c : bytes)
            m_bits[static_cast<unsigned char>(c) >> 6] |= std::uint64_t{1} << (c & 63);
    }
    bool Has(unsigned char c) const { return (m_bits[c >> 6] >> (c & 63)) & 1; }

private:
    std::uint64_t m_bits[4] = {};
};

} // namespace

// token -> { escape byte | char } up to a terminator, the end, or anything skipping would remove
void CScriptParser::ReadToken(std::string_view terminators, std::string& out) {
    const CByteSet stop(terminators);
    while (!AtEnd()) {
        const unsigned char c = static_cast<unsigned char>(m_text[m_pos]);
        if (stop.Has(c))
            break;
        const unsigned char cls = m_class[c];
        if (cls == kPlain) {
            // Plain bytes and whole multibyte characters up to the next terminator or rule are copied as one span.
            const std::size_t start = m_pos;
            for (unsigned char b = c; m_class[b] == kPlain && !stop.Has(b);) {
                m_pos += m_trail[b] ? CharSize(m_pos) : 1;
                if (AtEnd())
                    break;
                b = static_cast<unsigned char>(m_text[m_pos]);
            }
            out.append(m_text.data() + start, m_pos - start);
            continue;
        }
        // A byte that only begins like a comment marker is copied as text.
        if ((cls & kSkipStart) && WouldSkip(m_pos))
            break;
        if (cls & kEscape) {
            if (++m_pos >= m_text.size())
                break;
        }
        TakeChar(out);
    }
}

// quoted -> { escape byte | char } closing; true when the closing byte was found (and consumed)
bool CScriptParser::ReadUpTo(char closing, std::string& out) {
    const auto close = static_cast<unsigned char>(closing);
    while (!AtEnd()) {
        const unsigned char c = static_cast<unsigned char>(m_text[m_pos]);
        if (c == close) {
            ++m_pos;
            return true;
        }
        if (m_class[c] & kEscape) {
            if (++m_pos >= m_text.size())
                break;
            TakeChar(out);
            continue;
        }
        // Everything but the closing byte, an escape and a newline (which counts a line) is copied as one span.
        const std::size_t start = m_pos;
        for (unsigned char b = c; b != close && b != '\n' && !(m_class[b] & kEscape);) {
            m_pos += m_trail[b] ? CharSize(m_pos) : 1;
            if (AtEnd())
                break;
            b = static_cast<unsigned char>(m_text[m_pos]);
        }
        // No progress means the first byte was a newline, which TakeChar copies while counting the
        // line.
        if (m_pos == start)
            TakeChar(out);
        else
            out.append(m_text.data() + start, m_pos - start);
    }
    return false;
}

// tag -> '[' name { key ['=' ( '"' quoted '"' | value )] } ']'
// A tag still open at the end of the text: it and everything after its start are lost, which the author must hear.
void CScriptParser::Unclosed(int startLine, char closing) {
    // The line is moved back for the warning so that it points at where the tag opened.
    const int endLine = m_line;
    m_line = startLine;
    Warning(std::string(closing == '"' ? "unterminated quote" : "unterminated tag") +
            ": the tag and the rest of the file are ignored (close it with " + closing + ")");
    m_line = endLine;
}

// Words without '=' become positional keys "0", "1" and so on. For example, "[ch text=a b]" gives
// the name ch with text=a and 0=b. Every way of reaching the end before the closing byte reports
// through Unclosed.
void CScriptParser::ParseBracketTag(char close) {
    const char nameTerms[] = {' ', '\n', close};
    const char keyTerms[] = {' ', '\n', '=', close};
    const char valueTerms[] = {' ', '\n', close};
    const int startLine = m_line;
    Skip(true, false);
    std::string name;
    ReadToken({nameTerms, sizeof nameTerms}, name);
    if (AtEnd())
        return Unclosed(startLine, close);
    if (m_text[m_pos] == close) {
        ++m_pos;
        // "[]" has an empty name and produces no tag.
        if (!name.empty())
            OnTag(std::move(name), {});
        return;
    }
    // The pair buffer is reused between tags and emptied by TakePairs.
    m_pairs.clear();
    int positional = 0;
    Skip(true, true);
    for (;;) {
        std::string key;
        ReadToken({keyTerms, sizeof keyTerms}, key);
        if (AtEnd())
            return Unclosed(startLine, close);
        if (m_text[m_pos] == close) {
            ++m_pos;
            if (!key.empty())
                m_pairs.emplace_back(std::to_string(positional++), std::move(key));
            break;
        }
        Skip(true, true);
        if (AtEnd())
            return Unclosed(startLine, close);
        if (m_text[m_pos] == '=') {
            ++m_pos;
            Skip(true, true);
            if (AtEnd())
                return Unclosed(startLine, close);
            std::string value;
            if (m_text[m_pos] == '"') {
                ++m_pos;
                if (!ReadUpTo('"', value))
                    return Unclosed(startLine, '"');
            } else {
                ReadToken({valueTerms, sizeof valueTerms}, value);
            }
            if (!key.empty())
                m_pairs.emplace_back(std::move(key), std::move(value));
            // A value may be followed directly by the closing byte, with no space.
            if (!AtEnd() && m_text[m_pos] == close) {
                ++m_pos;
                break;
            }
        } else if (!key.empty()) {
            m_pairs.emplace_back(std::to_string(positional++), std::move(key));
        }
        Skip(true, true);
        if (AtEnd())
            return Unclosed(startLine, close);
    }
    OnTag(std::move(name), TakePairs());
}

// The collected pairs as one sorted parameter map built with a single allocation; a repeated name keeps its last
// value.
CScriptParser::CParams CScriptParser::TakePairs() {
    // Positions are sorted rather than the pairs, so each string moves once; insertion sort is stable, needs no
    // buffer, and tags have few parameters.
    const std::size_t count = m_pairs.size();
    // The insertion sort keeps equal keys in source order, so the last of a run is the last one
    // written. For example, (b,1),(a,2),(b,3) sort to a, b1, b3; b1 is skipped, giving a=2, b=3.
    // Keys compare bytewise, so "10" sorts before "2".
    m_order.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        std::size_t j = i;
        for (; j > 0 && m_pairs[i].first < m_pairs[m_order[j - 1]].first; --j)
            m_order[j] = m_order[j - 1];
        m_order[j] = i;
    }
    CParams::sequence_type sorted;
    sorted.reserve(count);
    for (std::size_t k = 0; k < count; ++k) {
        auto& pair = m_pairs[m_order[k]];
        if (k + 1 < count && m_pairs[m_order[k + 1]].first == pair.first)
            continue;
        sorted.emplace_back(std::move(pair.first), std::move(pair.second));
    }
    m_pairs.clear();
    CParams params;
    // Adopting the sequence relies on it already being sorted with no repeated keys, which the
    // loop above guarantees.
    params.adopt_sequence(boost::container::ordered_unique_range, std::move(sorted));
    return params;
}

// Returns the length of the first registered command matching at the position, or 0; the position
// must be inside the text.
std::size_t CScriptParser::LineCommandAt(std::size_t pos, std::string_view& outCommand) const {
    const std::string_view rest = m_text.substr(pos);
    for (const auto& command : m_lineCommands) {
        if (rest[0] == command[0] && rest.starts_with(command)) {
            outCommand = command;
            return command.size();
        }
    }
    return 0;
}

// linecommand -> name [ ( ' ' | ',' ) item { ',' item } ] ; the newline is left for the main loop
void CScriptParser::ParseLineCommand(std::string_view command) {
    std::string name;
    ReadToken(" \n,", name);
    CItems items;
    if (!AtEnd() && m_text[m_pos] != '\n') {
        const bool comma = m_text[m_pos] == ',';
        if (comma)
            ++m_pos;
        else
            Skip(true, false);
        if (comma || (!AtEnd() && m_text[m_pos] != '\n')) {
            for (;;) {
                std::string item;
                ReadToken(",\r\n", item);
                Skip(false, false);
                items.push_back(std::move(item));
                if (AtEnd() || m_text[m_pos] != ',')
                    break;
                ++m_pos;
            }
        }
    }
    if (command.empty())
        OnLineTag(std::move(name), std::move(items));
    else
        OnLineCommand(command, std::move(name), std::move(items));
}

// text -> { escape char | char } up to a tag start, a one-character command, a newline or the end
void CScriptParser::ParseText() {
    // Leading spaces are trimmed unless an escaped space among them keeps the text from that
    // point, and text of only spaces is not reported. Stop bytes are left for the main loop,
    // except a newline, which is consumed here after OnLineEnd.
    const bool beginsLine = m_lineStart != 0;
    m_lineStart = 0;
    if (beginsLine)
        OnLineHead();

    std::string& out = m_textBuffer;
    out.clear();
    std::size_t lastStart = std::string::npos;
    std::size_t keepFrom = std::string::npos; // an escaped space inside the leading spaces keeps the text from there
    bool leadingDone = false;
    std::size_t leadingChecked = 0;
    while (!AtEnd()) {
        const unsigned char c = static_cast<unsigned char>(m_text[m_pos]);
        const unsigned char cls = m_class[c];
        if (cls == kPlain) {
            // Plain bytes and whole multibyte characters are copied as one span.
            const std::size_t start = m_pos;
            std::size_t last = m_pos;
            while (m_pos < m_text.size()) {
                const unsigned char b = static_cast<unsigned char>(m_text[m_pos]);
                if (m_class[b] != kPlain)
                    break;
                last = m_pos;
                m_pos += m_trail[b] ? CharSize(m_pos) : 1;
            }
            m_pos = std::min(m_pos, m_text.size());
            lastStart = out.size() + (last - start);
            out.append(m_text.substr(start, m_pos - start));
            continue;
        }
        if (cls & kStop)
            break;
        // A byte that only looks like the start of a comment falls through and is copied.
        if ((cls & kSkipStart) && Skip(false, false).skipped)
            continue;
        if (cls & kEscape) {
            if (++m_pos >= m_text.size())
                break;
            if (m_text[m_pos] == ' ' && keepFrom == std::string::npos) {
                if (!leadingDone) {
                    leadingDone = out.find_first_not_of(' ', leadingChecked) != std::string::npos;
                    leadingChecked = out.size();
                }
                if (!leadingDone) {
                    keepFrom = out.size();
                    leadingDone = true;
                }
            }
        }
        lastStart = out.size();
        TakeChar(out);
    }

    const std::size_t from = keepFrom != std::string::npos ? keepFrom : out.find_first_not_of(' ');
    if (from != std::string::npos && out.find_first_not_of(' ', from) != std::string::npos)
        OnText(out.substr(from));
    // A run that ends at a tag or a one-character command does not end the line, so OnLineEnd is
    // called only for a newline.
    if (!AtEnd() && m_text[m_pos] == '\n') {
        // A copy: the insertions parse snippets, which reuse the text buffer.
        const std::string lastChar = lastStart == std::string::npos ? std::string() : out.substr(lastStart);
        OnLineEnd(lastChar);
        ++m_pos;
        ++m_line;
        m_lineStart = 1;
    }
}

// Copies bytes verbatim, with no escapes or comments, counting newlines, and consumes the closing
// text. Without a closing, the rest of the text is returned; an empty closing matches at once and
// returns an empty string.
std::string CScriptParser::ReadRawUntil(std::string_view closing) {
    const std::size_t start = m_pos;
    while (!AtEnd()) {
        if (m_text.compare(m_pos, closing.size(), closing) == 0) {
            std::string raw(m_text.substr(start, m_pos - start));
            m_pos += closing.size();
            return raw;
        }
        const unsigned char c = static_cast<unsigned char>(m_text[m_pos]);
        if (c == '\n')
            ++m_line;
        m_pos += CharSize(m_pos);
    }
    return std::string(m_text.substr(start));
}

} // namespace velmora
