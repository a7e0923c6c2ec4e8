// CScriptParser: the configurable scanner of tag-based scripts; derived classes turn its units into blocks.
#pragma once

#include "script/ScriptBlock.h"
#include "script/WarningSink.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

class CScriptParser {
public:
    using CParams = CScriptBlock::CParams;
    using CItems = std::vector<std::string>;

    explicit CScriptParser(int charCode);
    virtual ~CScriptParser() = default;
    CScriptParser(const CScriptParser&) = delete;
    CScriptParser& operator=(const CScriptParser&) = delete;

    // The whole script; resets the position, the line (1) and the line-start counter.
    void SetText(std::string text);
    // The same without a copy: the caller keeps the bytes alive until parsing ends.
    void SetTextView(std::string_view text);
    int CharCode() const { return m_charCode; }
    void SetCharCode(int charCode);

    // Scans the text to its end.
    void Parse();
    // Parses a short text with the same settings at the current place; ignored while a snippet is being parsed.
    void ParseSnippet(std::string_view text);

    // Appends "(" + current line + "): " + message.
    void Warning(std::string_view message);
    // A warning about an earlier line (a block found open at the end of the text).
    void Warning(int line, std::string_view message);
    const std::vector<std::string>& Warnings() const { return m_warnings; }
    std::vector<std::string>& Warnings() { return m_warnings; }
    // Receives each warning as well; not owned, may be null.
    void SetWarningSink(IWarningSink* sink) { m_sink = sink; }

    int Line() const { return m_line; }

protected:
    void AddTagStart(char open, char close);
    void AddOneCharCommand(char command);
    // A line-command "character" may be one multibyte character.
    void AddLineCommand(std::string_view command);
    void ResetLineCommands(std::string_view command);
    void AddLineComment(std::string marker);
    void AddBlockComment(std::string start, std::string end);
    void SetLettersStartLineTags(bool on) { m_lettersStartLineTags = on; }
    void SetEscapeChar(char escape);

    virtual void OnOneCharCommand(char command) = 0;
    virtual void OnTag(std::string name, CParams params) = 0;
    // After a line-command character at the start of a line; `command` is that character.
    virtual void OnLineCommand(std::string_view command, std::string name, CItems items) = 0;
    // A line starting with a letter or "&" while letters start line tags.
    virtual void OnLineTag(std::string name, CItems items) = 0;
    // A run of message text, leading spaces removed, never empty or all spaces.
    virtual void OnText(std::string text) = 0;
    virtual void OnBlankLine() {}
    virtual void OnLineHead() {}
    // `lastChar`: the run's last character (one byte or one multibyte character), empty for an empty run.
    virtual void OnLineEnd(std::string_view lastChar) { (void)lastChar; }

    // The raw bytes up to `closing` (multibyte characters skipped whole); the position moves past `closing`,
    // or to the end when it never comes.
    std::string ReadRawUntil(std::string_view closing);

private:
    enum : unsigned char { kPlain = 0, kSkipStart = 1, kEscape = 2, kStop = 4, kNewline = 8 };
    struct CSkipResult {
        bool skipped = false;
        bool comment = false;
    };
    struct CState {
        std::string_view text;
        std::size_t pos = 0;
        int line = 1;
        int lineStart = 1;
    };

    void RebuildClasses();
    bool IsTrailByte(unsigned char b) const;
    std::size_t CharSize(std::size_t pos) const;
    void RunLoop();
    // Most places hold nothing to skip; they are answered here without a call.
    CSkipResult Skip(bool spaces, bool newlines) {
        if (AtEnd())
            return {};
        const unsigned char c = static_cast<unsigned char>(m_text[m_pos]);
        if (!(m_class[c] & kSkipStart) && !(spaces && c == ' ') && !(newlines && c == '\n'))
            return {};
        return SkipAny(spaces, newlines);
    }
    CSkipResult SkipAny(bool spaces, bool newlines);
    bool WouldSkip(std::size_t pos) const;
    std::size_t CommentAt(std::size_t pos, bool& outBlock, std::size_t& outIndex) const;
    void TakeChar(std::string& out);
    void ReadToken(std::string_view terminators, std::string& out);
    bool ReadUpTo(char closing, std::string& out);
    void ParseBracketTag(char close);
    // Warns of a tag still open at the end of the text, naming the byte that would have closed it.
    void Unclosed(int startLine, char closing);
    void ParseLineCommand(std::string_view command);
    void ParseText();
    std::size_t LineCommandAt(std::size_t pos, std::string_view& outCommand) const;
    CParams TakePairs();
    bool AtEnd() const { return m_pos >= m_text.size(); }

    std::string m_source;
    std::string_view m_text;
    std::size_t m_pos = 0;
    int m_line = 1;
    int m_lineStart = 1;
    int m_charCode;
    bool m_inSnippet = false;

    char m_tagClose[256] = {};
    bool m_oneChar[256] = {};
    std::vector<std::string> m_lineCommands;
    std::vector<std::string> m_lineComments;
    std::vector<std::pair<std::string, std::string>> m_blockComments;
    bool m_lettersStartLineTags = false;
    char m_escape = '\0';
    bool m_hasEscape = false;
    unsigned char m_class[256] = {};
    unsigned char m_trail[256] = {};
    bool m_validTrail[256] = {};

    // Scratch buffers reused by every tag and text run.
    std::vector<std::pair<std::string, std::string>> m_pairs;
    std::vector<std::size_t> m_order;
    std::string m_textBuffer;

    std::vector<std::string> m_warnings;
    IWarningSink* m_sink = nullptr;
};

} // namespace velmora
