// The text being typed into an entry: UTF-8 text with a caret, a selection and the input method's composition in
// progress. Everything works on whole characters, so an edit never leaves half of a multibyte character behind.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace velmora {

class CTextEntry {
public:
    // Byte length of the UTF-8 character starting with `lead`: as many bytes as it has leading one bits, any other
    // byte (ASCII or a stray continuation byte) is one.
    static std::size_t CharLength(unsigned char lead);
    // The text cut after `limit` characters of the character code (2 UTF-8, else Shift_JIS); 0 keeps it whole.
    static std::string CutToCharacters(std::string_view text, std::size_t limit, int charCode);
    static std::size_t CountCharacters(std::string_view utf8);

    const std::string& Text() const { return m_text; }
    // Replaces the text; the caret goes to its end and the selection is dropped.
    void SetText(std::string text);
    std::size_t Caret() const { return m_caret; }
    bool HasSelection() const { return m_anchor != m_caret; }
    std::size_t SelectionStart() const { return m_anchor < m_caret ? m_anchor : m_caret; }
    std::size_t SelectionEnd() const { return m_anchor < m_caret ? m_caret : m_anchor; }
    std::string SelectedText() const;

    // Committed text replaces the selection and ends any composition; a limit in characters (0: none) cuts it on a
    // character boundary. True when something changed.
    bool Insert(std::string_view utf8, std::size_t limit = 0);
    // Removes the selection or the character before (Backspace) or after (Delete) the caret.
    bool Backspace();
    bool Delete();
    // Caret moves; with `select` the selection grows from where it started.
    void Left(bool select);
    void Right(bool select);
    void Home(bool select);
    void End(bool select);
    // Places the caret at a byte offset (snapped back to a character start).
    void MoveTo(std::size_t offset, bool select);
    void SelectAll();

    // The input method's composition shown at the caret; cursor in characters of the composition.
    const std::string& Composition() const { return m_composition; }
    int CompositionCursor() const { return m_compositionCursor; }
    void SetComposition(std::string utf8, int cursor);

private:
    std::size_t PreviousStart(std::size_t offset) const;
    std::size_t NextStart(std::size_t offset) const;
    void Erase(std::size_t from, std::size_t to);

    std::string m_text;
    std::size_t m_caret = 0;
    std::size_t m_anchor = 0;
    std::string m_composition;
    int m_compositionCursor = 0;
};

} // namespace velmora
