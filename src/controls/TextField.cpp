// The engine-drawn one-line edit box.
#include "controls/TextField.h"

#include "controls/ControlDrawing.h"
#include "display/ImageLayer.h"
#include "file/TextConvert.h"
#include "platform/PlatformEvent.h"
#include "render/SceneChange.h"
#include "text/TextLayer.h"

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

// Frame thickness and text inset per side: a box 100 wide leaves 100 - 2 * (2 + 4) = 88 pixels for
// visible text.
constexpr int kBorder = 2;
constexpr int kPadding = 4;
// Engine milliseconds after the first Create before Enter may call the decide handler.
constexpr std::uint32_t kDecideDelay = 1000;

// Virtual-key codes; the letter keys use their uppercase character codes.
enum : int {
    kVkBack = 8,
    kVkReturn = 13,
    kVkEnd = 35,
    kVkHome = 36,
    kVkLeft = 37,
    kVkRight = 39,
    kVkDelete = 46,
    kVkA = 'A',
    kVkC = 'C',
    kVkV = 'V',
    kVkX = 'X',
};

} // namespace

CTextField::CTextField(std::shared_ptr<IGraphicsRenderer> renderer, CControlStyle style)
    : m_renderer(std::move(renderer)), m_style(std::move(style)) {}

CTextField::~CTextField() = default;

bool CTextField::Create(int x, int y, int width, int height, const std::string& initial, std::uint32_t now) {
    // A box whose inside vanishes after the border (width or height 4 or less) fails.
    if (!m_renderer || width <= 2 * kBorder || height <= 2 * kBorder)
        return true;
    // The time is taken only on the first call, so a later Create that moves the box does not
    // restart the decide delay.
    if (!m_createdOnce) {
        m_created = now;
        m_createdOnce = true;
    }
    m_x = x;
    m_y = y;
    m_width = width;
    m_height = height;
    m_frame = MakeColorLayer(m_renderer, width, height, m_style.accent);
    m_background = MakeColorLayer(m_renderer, width - 2 * kBorder, height - 2 * kBorder, m_style.field);
    const int inner = height - 2 * kBorder;
    // The font size is three quarters of the inside height: height 32 gives inside 28 and size 21.
    const int size = std::max(1, inner * 3 / 4);
    // The text layer is 100000 pixels wide, far beyond the box; Rebuild scrolls it and hides
    // characters outside the box.
    m_text =
        MakeControlText(m_renderer, 0, 0, 100000.0f, static_cast<float>(inner), m_style.face, size, m_style.fieldText);
    // The caret is 2 pixels wide and 4 shorter than the inside; fieldText gets a full alpha byte
    // ORed in.
    m_caret = MakeColorLayer(m_renderer, 2, std::max(1, inner - 4), 0xFF000000u | m_style.fieldText);
    // Empty or invalid initial text leaves the entry as it was, so a repeated Create keeps the
    // earlier text.
    if (!initial.empty() && IsValidUtf8(initial))
        m_entry.SetText(initial);
    Rebuild();
    return false;
}

void CTextField::SetClipboard(CClipboardRead read, CClipboardWrite write) {
    m_readClipboard = std::move(read);
    m_writeClipboard = std::move(write);
}

void CTextField::SetFocused(bool focused) {
    // Rebuild shows or hides the caret layer to match.
    m_focused = focused;
    Rebuild();
}

bool CTextField::Contains(float x, float y) const {
    // Half-open: a box at x 10 and width 100 contains x from 10 up to but not including 110.
    return x >= static_cast<float>(m_x) && y >= static_cast<float>(m_y) && x < static_cast<float>(m_x + m_width) &&
           y < static_cast<float>(m_y + m_height);
}

void CTextField::Changed(const std::string& before) {
    // The script hears the text as it stood before the edit; Enter reports the finished text.
    if (m_onChange)
        m_onChange(before);
    Rebuild();
}

bool CTextField::OnText(const std::string& utf8) {
    // Insert gets the limit; Changed runs whatever Insert returns.
    if (!IsValidUtf8(utf8))
        return true;
    const std::string before = m_entry.Text();
    m_entry.Insert(utf8, m_limit);
    Changed(before);
    return false;
}

bool CTextField::OnComposition(const std::string& utf8, int cursor) {
    if (!IsValidUtf8(utf8))
        return true;
    m_entry.SetComposition(utf8, cursor);
    Rebuild();
    return false;
}

bool CTextField::OnKey(int virtualKey, std::uint32_t modifiers, std::uint32_t now) {
    const bool shift = (modifiers & kModShift) != 0;
    const bool control = (modifiers & kModCtrl) != 0;
    // Taken before any edit so that Changed can report the old text.
    const std::string before = m_entry.Text();
    // While the input method composes, the keys belong to it.
    if (!m_entry.Composition().empty())
        return true;
    switch (virtualKey) {
    // Enter always reports the text, but decides only once now - m_created exceeds 1000: created
    // at 5000, Enter at 5800 only reports, at 6001 also decides.
    case kVkReturn:
        if (m_onChange)
            m_onChange(m_entry.Text());
        if (m_onDecide && now - m_created > kDecideDelay)
            m_onDecide();
        return true;
    case kVkBack:
        if (m_entry.Backspace())
            Changed(before);
        return true;
    case kVkDelete:
        if (m_entry.Delete())
            Changed(before);
        return true;
    // Caret keys leave the text as it is: they break to the shared Rebuild without Changed, and
    // Shift extends the selection.
    case kVkLeft:
        m_entry.Left(shift);
        break;
    case kVkRight:
        m_entry.Right(shift);
        break;
    case kVkHome:
        m_entry.Home(shift);
        break;
    case kVkEnd:
        m_entry.End(shift);
        break;
    case kVkA:
        // Without Ctrl the letter is not taken, so the caller may treat it as typing.
        if (!control)
            return false;
        m_entry.SelectAll();
        break;
    case kVkC:
    case kVkX:
        if (!control)
            return false;
        if (m_entry.HasSelection() && m_writeClipboard)
            m_writeClipboard(m_entry.SelectedText());
        // Cut copies any selection, then removes through Backspace, reporting a change only when
        // Backspace reports one.
        if (virtualKey == kVkX && m_entry.Backspace())
            Changed(before);
        return true;
    case kVkV:
        if (!control)
            return false;
        if (m_readClipboard) {
            // One line only: a pasted text stops at its first line break.
            std::string pasted = m_readClipboard();
            // find_first_of gives npos when there is no break, and substr then keeps the whole
            // text; "one\r\ntwo" pastes as "one".
            pasted = pasted.substr(0, pasted.find_first_of("\r\n"));
            if (IsValidUtf8(pasted) && m_entry.Insert(pasted, m_limit))
                Changed(before);
        }
        return true;
    default:
        return false;
    }
    Rebuild();
    return true;
}

// A point past the middle of a character lands after it: with edges 0, 10, 22 and local 12, 12 > 5
// but not > 16, giving character 1; that count is then walked as UTF-8 lead bytes into a byte
// offset.
std::size_t CTextField::OffsetAt(float x) {
    // Laid out without the composition, the text's character edges map the point to a character boundary.
    const float local = x - static_cast<float>(m_x + kBorder + kPadding) + m_scroll;
    const std::vector<float> edges = CharacterEdges(*m_text);
    std::size_t character = 0;
    while (character + 1 < edges.size() && local > (edges[character] + edges[character + 1]) / 2)
        ++character;
    const std::string& text = m_entry.Text();
    std::size_t offset = 0;
    for (std::size_t i = 0; i < character && offset < text.size(); ++i)
        offset += CTextEntry::CharLength(static_cast<unsigned char>(text[offset]));
    return offset;
}

bool CTextField::OnMouseDown(float x, float y, bool shift) {
    // Presses outside the box, or while composing, are not taken; a taken press starts a drag
    // selection that lasts until OnMouseUp.
    if (!Contains(x, y) || !m_entry.Composition().empty())
        return false;
    m_entry.MoveTo(OffsetAt(x), shift);
    m_mouseSelecting = true;
    Rebuild();
    return true;
}

void CTextField::OnMouseMove(float x, float) {
    if (!m_mouseSelecting)
        return;
    m_entry.MoveTo(OffsetAt(x), true);
    Rebuild();
}

// Printing the text before the caret, the underlined composition, then the rest places the
// composition at the caret; the scroll, caret, selection and part positions are then recomputed
// from the new layout.
void CTextField::Rebuild() {
    if (!m_text)
        return;
    NoteSceneChange();
    const std::string& text = m_entry.Text();
    const std::size_t caret = m_entry.Caret();
    CTextLayer& layer = *m_text;
    layer.ClearPageNow();
    (void)layer.PrintText(std::string_view(text).substr(0, caret));
    const int style = layer.Property().style;
    layer.Property().style |= CFontProperty::kStyleUnderline;
    (void)layer.PrintText(m_entry.Composition());
    layer.Property().style = style;
    (void)layer.PrintText(std::string_view(text).substr(caret));
    ShowNow(layer);

    const std::vector<float> edges = CharacterEdges(layer);
    const auto edge = [&edges](std::size_t character) {
        return edges.empty() ? 0.0f : edges[std::min(character, edges.size() - 1)];
    };
    // Adding the composition cursor puts the caret inside the composition while one is in
    // progress.
    const std::size_t caretCharacter = CTextEntry::CountCharacters(std::string_view(text).substr(0, caret)) +
                                       static_cast<std::size_t>(m_entry.CompositionCursor());
    // The box scrolls so that the caret stays inside it.
    const float visible = static_cast<float>(m_width - 2 * (kBorder + kPadding));
    const float caretAt = edge(caretCharacter);
    // With 88 visible pixels, a caret at 120 and scroll 0 gives scroll 32; moving the caret back
    // to 10 then gives scroll 10.
    if (caretAt - m_scroll > visible)
        m_scroll = caretAt - visible;
    if (caretAt < m_scroll)
        m_scroll = caretAt;
    const float left = static_cast<float>(m_x + kBorder + kPadding);
    m_caretX = left + caretAt - m_scroll;

    const float inner = static_cast<float>(m_height - 2 * kBorder);
    layer.Property().left = left - m_scroll;
    // Centred vertically in the inside, one pixel higher.
    layer.Property().top = static_cast<float>(m_y + kBorder) + (inner - layer.Property().size) / 2 - 1;
    layer.StopAndInvalidate();
    layer.Layout();
    m_frame->SetLeft(static_cast<float>(m_x));
    m_frame->SetTop(static_cast<float>(m_y));
    m_background->SetLeft(static_cast<float>(m_x + kBorder));
    m_background->SetTop(static_cast<float>(m_y + kBorder));
    m_caret->SetLeft(m_caretX);
    m_caret->SetTop(static_cast<float>(m_y + kBorder + 2));
    m_caret->SetVisible(m_focused);
    // The selection layer is made afresh on each rebuild and stays null when there is no selection
    // or its width rounds to 0.
    m_selection.reset();
    if (m_entry.HasSelection()) {
        // Selection ends count characters of the committed text only, while the edges come from
        // the layout that includes the composition.
        const float from =
            edge(CTextEntry::CountCharacters(std::string_view(text).substr(0, m_entry.SelectionStart())));
        const float to = edge(CTextEntry::CountCharacters(std::string_view(text).substr(0, m_entry.SelectionEnd())));
        const int width = static_cast<int>(std::lround(to - from));
        if (width > 0) {
            m_selection = MakeColorLayer(m_renderer, width, static_cast<int>(inner) - 4, m_style.selection);
            m_selection->SetLeft(left + from - m_scroll);
            m_selection->SetTop(static_cast<float>(m_y + kBorder + 2));
        }
    }
    // Characters scrolled out of the box are hidden, so the text stays inside it.
    if (!layer.Lines().empty()) {
        for (const auto& block : layer.Lines().front()->blocks) {
            for (const auto& character : block->base) {
                // The half-pixel tolerance keeps characters lying exactly on the box edges
                // visible.
                const float at = block->x + character->x - m_scroll;
                character->SetVisible(at >= -0.5f && at + character->advance <= visible + 0.5f);
            }
        }
    }
}

std::array<IDisplayObject*, 5> CTextField::Parts() const {
    // Back to front; the null selection is skipped by OnUpdate and OnDraw.
    return {m_frame.get(), m_background.get(), m_selection.get(), m_text.get(), m_caret.get()};
}

void CTextField::OnUpdate(const CMatrix2D& world, float alpha, int) {
    for (IDisplayObject* part : Parts())
        if (part)
            part->Update(world, alpha);
}

void CTextField::OnDraw(const CMatrix2D& world, float alpha, int) {
    for (IDisplayObject* part : Parts())
        if (part)
            part->Draw(world, alpha);
}

} // namespace velmora
