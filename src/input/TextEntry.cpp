// The text being typed into an entry, edited by whole characters.
#include "input/TextEntry.h"

#include <algorithm>

namespace velmora {

namespace {

// UTF-8 continuation bytes have the bit pattern 10xxxxxx; for example 0xA9 & 0xC0 gives 0x80,
// while a lead byte such as 0xC3 gives 0xC0.
bool IsContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

// A byte in these ranges makes CutToCharacters count it and the byte after it as one two-byte
// character.
bool IsSjisLead(unsigned char c) {
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

} // namespace

// Counts the leading one bits of the byte; for example 0xE3 (1110 0011) gives 3 and 0xC3 gives 2.
std::size_t CTextEntry::CharLength(unsigned char lead) {
    if ((lead & 0x80) == 0 || IsContinuation(lead))
        return 1;
    std::size_t count = 0;
    // Stops at the first zero bit; the cap of 8 ends the loop for 0xFF, whose bits are all ones.
    while (count < 8 && (lead & (0x80 >> count)) != 0)
        ++count;
    return count;
}

// Walks `limit` characters forward from the start; for example UTF-8 "a\xC3\xA9" with limit 1
// stops at offset 1 and returns "a".
std::string CTextEntry::CutToCharacters(std::string_view text, std::size_t limit, int charCode) {
    if (limit == 0)
        return std::string(text);
    std::size_t offset = 0;
    for (std::size_t count = 0; count < limit && offset < text.size(); ++count) {
        const auto c = static_cast<unsigned char>(text[offset]);
        // In Shift_JIS a lead byte takes the byte after it, and any other byte stands alone.
        const std::size_t length = charCode == 2 ? CharLength(c) : (IsSjisLead(c) ? 2 : 1);
        offset += length;
    }
    // A character whose bytes run past the end is not a whole character.
    if (offset > text.size()) {
        // Worked case: "a\xE3\x81" with limit 2 reaches offset 4, is clamped to 3, backs over 0x81
        // to 2, then drops the lead 0xE3 to end at 1, giving "a". For other character codes the
        // offset is only clamped to the end.
        offset = text.size();
        while (offset > 0 && charCode == 2 && IsContinuation(static_cast<unsigned char>(text[offset - 1])))
            --offset;
        if (offset > 0 && charCode == 2 && CharLength(static_cast<unsigned char>(text[offset - 1])) > 1)
            --offset;
    }
    return std::string(text.substr(0, offset));
}

// Steps by each lead byte's length, so a multibyte character counts once even when its last bytes
// are missing, and a stray continuation byte counts as one.
std::size_t CTextEntry::CountCharacters(std::string_view utf8) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < utf8.size(); i += CharLength(static_cast<unsigned char>(utf8[i])))
        ++count;
    return count;
}

void CTextEntry::SetText(std::string text) {
    m_text = std::move(text);
    m_caret = m_anchor = m_text.size();
    // The composition is dropped with the old text.
    m_composition.clear();
    m_compositionCursor = 0;
}

std::string CTextEntry::SelectedText() const {
    return m_text.substr(SelectionStart(), SelectionEnd() - SelectionStart());
}

// Worked case: for "a\xE3\x81\x82" at offset 4 the loop backs up to 1, where 0xE3 claims 3 bytes
// that reach offset 4 exactly, so it returns 1.
std::size_t CTextEntry::PreviousStart(std::size_t offset) const {
    if (offset == 0)
        return 0;
    std::size_t start = offset - 1;
    // Back over continuation bytes to the lead byte, but no further than a lead could reach.
    while (start > 0 && offset - start < 4 && IsContinuation(static_cast<unsigned char>(m_text[start])))
        --start;
    // For "a\x80" at offset 2 the walk stops at the 'a' at 0, which is only 1 byte long and so
    // cannot reach 2; the result is 1.
    if (start + CharLength(static_cast<unsigned char>(m_text[start])) < offset)
        return offset - 1; // continuation bytes without their lead: one byte each
    return start;
}

std::size_t CTextEntry::NextStart(std::size_t offset) const {
    if (offset >= m_text.size())
        return m_text.size();
    // The min keeps the result inside the text when a lead byte claims more bytes than remain.
    return std::min(m_text.size(), offset + CharLength(static_cast<unsigned char>(m_text[offset])));
}

// Callers pass from <= to; the caret and the anchor both land at `from`, so no selection is left.
void CTextEntry::Erase(std::size_t from, std::size_t to) {
    m_text.erase(from, to - from);
    m_caret = m_anchor = from;
}

bool CTextEntry::Insert(std::string_view utf8, std::size_t limit) {
    m_composition.clear();
    m_compositionCursor = 0;
    std::string piece(utf8);
    if (limit > 0) {
        // The limit counts the characters that will remain once the selection is replaced; for
        // example limit 5 with "abcd" and "bc" selected keeps 2, so at most 3 characters of `utf8`
        // go in.
        const std::size_t kept = CountCharacters(m_text) - CountCharacters(SelectedText());
        piece = kept >= limit ? std::string() : CutToCharacters(piece, limit - kept, 2);
    }
    // An empty piece with a selection still goes through, which deletes the selection.
    if (piece.empty() && !HasSelection())
        return false;
    const std::size_t start = SelectionStart();
    m_text.replace(start, SelectionEnd() - start, piece);
    // The caret goes to just after the inserted bytes.
    m_caret = m_anchor = start + piece.size();
    return true;
}

bool CTextEntry::Backspace() {
    if (HasSelection()) {
        Erase(SelectionStart(), SelectionEnd());
        return true;
    }
    if (m_caret == 0)
        return false;
    // PreviousStart keeps the erase on whole characters.
    Erase(PreviousStart(m_caret), m_caret);
    return true;
}

bool CTextEntry::Delete() {
    if (HasSelection()) {
        Erase(SelectionStart(), SelectionEnd());
        return true;
    }
    if (m_caret >= m_text.size())
        return false;
    Erase(m_caret, NextStart(m_caret));
    return true;
}

// With `select` the anchor stays where it is, so the selection runs from the anchor to the moved
// caret.
void CTextEntry::Left(bool select) {
    // Without Shift a selection collapses to its start.
    if (!select && HasSelection())
        m_caret = SelectionStart();
    else
        m_caret = PreviousStart(m_caret);
    if (!select)
        m_anchor = m_caret;
}

void CTextEntry::Right(bool select) {
    // Without Shift a selection collapses to its end.
    if (!select && HasSelection())
        m_caret = SelectionEnd();
    else
        m_caret = NextStart(m_caret);
    if (!select)
        m_anchor = m_caret;
}

void CTextEntry::Home(bool select) {
    MoveTo(0, select);
}

void CTextEntry::End(bool select) {
    MoveTo(m_text.size(), select);
}

void CTextEntry::MoveTo(std::size_t offset, bool select) {
    offset = std::min(offset, m_text.size());
    // Backs off continuation bytes onto their lead; for example "\xC3\xA9" at offset 1 gives 0.
    // The end of the text needs no snapping.
    while (offset > 0 && offset < m_text.size() && IsContinuation(static_cast<unsigned char>(m_text[offset])))
        --offset;
    m_caret = offset;
    if (!select)
        m_anchor = m_caret;
}

void CTextEntry::SelectAll() {
    // The anchor is at 0 and the caret at the end, so a following Left or Right without select
    // collapses the selection to one of its ends.
    m_anchor = 0;
    m_caret = m_text.size();
}

void CTextEntry::SetComposition(std::string utf8, int cursor) {
    m_composition = std::move(utf8);
    // The cursor is clamped to 0..character count; for example two three-byte characters with
    // cursor 5 give 2.
    m_compositionCursor = std::clamp(cursor, 0, static_cast<int>(CountCharacters(m_composition)));
}

} // namespace velmora
