// The engine-drawn modal dialog.
#include "controls/Dialog.h"

#include "controls/ControlDrawing.h"
#include "display/ImageLayer.h"
#include "file/TextConvert.h"
#include "platform/PlatformEvent.h"
#include "render/SceneChange.h"
#include "text/TextLayer.h"

#include <algorithm>

namespace velmora {

namespace {

// Return, Escape and the buttons do nothing until this much of the `now` clock has passed since
// Show. The keys are still swallowed during that time.
constexpr std::uint32_t kAnswerDelay = 500;
constexpr int kTitleBar = 32;
constexpr int kFrame = 2;
constexpr int kButtonWidth = 100;
constexpr int kButtonHeight = 30;
// A button's focus value is its index plus one: OK is index 0 and Cancel is index 1. SetFocus and
// OnMouseDown rely on this.
constexpr int kFocusField = 0;
constexpr int kFocusOk = 1;
constexpr int kFocusCancel = 2;

enum : int { kVkTab = 9, kVkReturn = 13, kVkEscape = 27 };

// Splits at each '\n' and always yields at least one line. An empty message gives one empty line,
// and "a\n" gives "a" and "".
std::vector<std::string> Lines(const std::string& message) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = message.find('\n', start);
        lines.push_back(message.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            return lines;
        start = end + 1;
    }
}

} // namespace

// The width is 10 pixels per byte of the widest line, with 22 bytes as the minimum, plus 20. The
// height is 20 per line plus 60. With a text field the size is always 240 x 80. For example, two
// lines of 5 and 30 bytes give 320 x 100.
void CDialog::ClientSize(const std::string& message, bool textField, int& outWidth, int& outHeight) {
    const std::vector<std::string> lines = Lines(message);
    std::size_t widest = 22;
    if (!textField)
        for (const std::string& line : lines)
            widest = std::max(widest, line.size());
    outWidth = static_cast<int>(10 * widest + 20);
    outHeight = 20 * static_cast<int>(textField ? 1 : lines.size()) + 60;
}

CDialog::CDialog(std::shared_ptr<IGraphicsRenderer> renderer, CControlStyle style)
    : m_renderer(std::move(renderer)), m_style(std::move(style)) {}

CDialog::~CDialog() = default;

CDialog::CButton CDialog::MakeButton(const std::string& label, int left, int top) {
    CButton button;
    button.left = left;
    button.top = top;
    // The ring is 2 pixels larger on every side, opaque in the text colour, and visible only while
    // its button has focus.
    button.ring = MakeColorLayer(m_renderer, kButtonWidth + 4, kButtonHeight + 4, 0xFF000000u | m_style.text);
    button.ring->SetLeft(static_cast<float>(left - 2));
    button.ring->SetTop(static_cast<float>(top - 2));
    button.face = MakeColorLayer(m_renderer, kButtonWidth, kButtonHeight, m_style.accent);
    button.face->SetLeft(static_cast<float>(left));
    button.face->SetTop(static_cast<float>(top));
    // The label is capped at 24 so it fits the button, centred across it, and centred vertically
    // less one pixel.
    const int size = std::min(m_style.textSize, kButtonHeight - 6);
    button.label =
        MakeControlText(m_renderer, static_cast<float>(left), static_cast<float>(top + (kButtonHeight - size) / 2 - 1),
                        kButtonWidth, kButtonHeight, m_style.face, size, m_style.text);
    button.label->Property().align = CFontProperty::kAlignCenter;
    (void)button.label->PrintText(label);
    ShowNow(*button.label);
    return button;
}

bool CDialog::Show(int screenWidth, int screenHeight, const std::string& title, const std::string& message,
                   bool withCancel, bool textField, CResultHandler handler, std::uint32_t now) {
    // Returns true, changing nothing, when it cannot open. A message that is not valid UTF-8 is
    // shown as empty.
    if (m_open || screenWidth <= 0 || screenHeight <= 0 || !m_renderer)
        return true;
    m_textField = textField;
    m_withCancel = withCancel;
    m_handler = std::move(handler);
    m_shown = now;
    m_message = IsValidUtf8(message) ? message : std::string();
    int w = 0, h = 0;
    ClientSize(m_message, textField, w, h);
    // A dialog larger than the screen keeps to the screen; the message is then cut at its edges.
    w = std::min(w, screenWidth - 2 * kFrame);
    h = std::min(h, screenHeight - kTitleBar - 2 * kFrame);
    m_width = w;
    m_height = h;
    // The panel and title bar are centred together. For example, an 800 x 600 screen and a 240 x
    // 80 panel give left 280 and top 276, with the title bar from 244 to 276.
    m_left = (screenWidth - w) / 2;
    m_top = (screenHeight - h + kTitleBar) / 2;

    // Every part is rebuilt on each show.
    m_parts.clear();
    m_buttons.clear();
    m_field.reset();
    const auto place = [](const std::shared_ptr<CImageLayer>& layer, int x, int y) {
        layer->SetLeft(static_cast<float>(x));
        layer->SetTop(static_cast<float>(y));
        return layer;
    };
    // The outer rectangle, in the accent colour, covers the frame and the title bar. The panel is
    // laid over it.
    m_parts.push_back(place(MakeColorLayer(m_renderer, w + 2 * kFrame, h + kTitleBar + 2 * kFrame, m_style.accent),
                            m_left - kFrame, m_top - kTitleBar - kFrame));
    m_parts.push_back(place(MakeColorLayer(m_renderer, w, h, m_style.panel), m_left, m_top));
    const int titleSize = std::min(m_style.titleSize, kTitleBar - 6);
    auto titleText = MakeControlText(m_renderer, static_cast<float>(m_left + 8),
                                     static_cast<float>(m_top - kTitleBar + (kTitleBar - titleSize) / 2 - 1),
                                     static_cast<float>(w - 16), kTitleBar, m_style.face, titleSize, m_style.text);
    (void)titleText->PrintText(IsValidUtf8(title) ? title : std::string());
    ShowNow(*titleText);
    m_parts.push_back(titleText);

    if (textField) {
        m_field = std::make_shared<CTextField>(m_renderer, m_style);
        // In text-field mode the message is the field's initial text. If the field cannot be
        // created, focus goes to OK and the answer text is the message.
        if (m_field->Create(m_left + 10, m_top + 10, w - 20, std::max(8, h - 60), m_message, now))
            m_field.reset();
    } else {
        const int size = std::min(m_style.textSize, 20);
        auto text =
            MakeControlText(m_renderer, static_cast<float>(m_left + 10), static_cast<float>(m_top + 10),
                            static_cast<float>(w - 20), static_cast<float>(h - 60), m_style.face, size, m_style.text);
        const std::vector<std::string> lines = Lines(m_message);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (i > 0)
                text->NewLine(false);
            (void)text->PrintText(lines[i]);
        }
        ShowNow(*text);
        m_parts.push_back(text);
    }
    // Buttons sit 40 pixels above the panel's bottom. With Cancel, each button is centred in its
    // own half: for w 240, OK is at left + 10 and Cancel at left + 130.
    const int buttonTop = m_top + h - 40;
    if (withCancel) {
        m_buttons.push_back(MakeButton("OK", m_left + (w / 2 - kButtonWidth) / 2, buttonTop));
        m_buttons.push_back(MakeButton("Cancel", m_left + w / 2 + (w / 2 - kButtonWidth) / 2, buttonTop));
    } else {
        m_buttons.push_back(MakeButton("OK", m_left + (w - kButtonWidth) / 2, buttonTop));
    }
    m_open = true;
    m_pressed = -1;
    SetFocus(m_field ? kFocusField : kFocusOk);
    return false;
}

void CDialog::Close() {
    m_open = false;
    m_parts.clear();
    m_buttons.clear();
    m_field.reset();
    m_handler = nullptr;
    NoteSceneChange();
}

// Unlike the keys and buttons, Cancel ignores the answer delay.
void CDialog::Cancel() {
    if (m_open)
        Decide(false);
}

bool CDialog::Ready(std::uint32_t now) const {
    // Unsigned subtraction gives the elapsed time even if the clock has wrapped since Show.
    return now - m_shown >= kAnswerDelay;
}

void CDialog::Decide(bool ok) {
    // The handler may open the next dialog, so this one is closed first.
    CResultHandler handler = std::move(m_handler);
    const std::string text = m_field ? m_field->GetText() : m_message;
    Close();
    if (handler)
        handler(ok, text);
}

void CDialog::SetFocus(int focus) {
    m_focus = focus;
    if (m_field)
        m_field->SetFocused(focus == kFocusField);
    for (std::size_t i = 0; i < m_buttons.size(); ++i)
        m_buttons[i].ring->SetVisible(static_cast<int>(i) + 1 == focus);
    NoteSceneChange();
}

bool CDialog::OnKey(int virtualKey, std::uint32_t modifiers, std::uint32_t now) {
    if (!m_open)
        return false;
    switch (virtualKey) {
    case kVkTab:
        // Tab moves from the field to OK, from OK to Cancel (or back to the field, or stays on
        // OK), and from Cancel back to the field or to OK.
        if (m_focus == kFocusField)
            SetFocus(kFocusOk);
        else if (m_focus == kFocusOk)
            SetFocus(m_withCancel ? kFocusCancel : (m_field ? kFocusField : kFocusOk));
        else
            SetFocus(m_field ? kFocusField : kFocusOk);
        return true;
    case kVkReturn:
        if (Ready(now))
            Decide(true);
        return true;
    case kVkEscape:
        if (Ready(now))
            Decide(false);
        return true;
    default:
        if (m_field && m_focus == kFocusField)
            (void)m_field->OnKey(virtualKey, modifiers, now);
        // Every key is reported as taken while the dialog is open, so none reaches the game.
        return true;
    }
}

bool CDialog::OnText(const std::string& utf8) {
    // Returns false, which is no refusal, when there is no focused field to take the text.
    if (!m_open || !m_field || m_focus != kFocusField)
        return false;
    return m_field->OnText(utf8);
}

bool CDialog::OnComposition(const std::string& utf8, int cursor) {
    if (!m_open || !m_field || m_focus != kFocusField)
        return false;
    return m_field->OnComposition(utf8, cursor);
}

int CDialog::ButtonAt(float x, float y) const {
    for (std::size_t i = 0; i < m_buttons.size(); ++i) {
        const CButton& button = m_buttons[i];
        // Hit-testing uses a half-open rectangle. The result is the button index, or -1 for none.
        if (x >= static_cast<float>(button.left) && x < static_cast<float>(button.left + kButtonWidth) &&
            y >= static_cast<float>(button.top) && y < static_cast<float>(button.top + kButtonHeight))
            return static_cast<int>(i);
    }
    return -1;
}

void CDialog::OnMouseDown(float x, float y, bool shift, std::uint32_t) {
    if (!m_open)
        return;
    // A press on a button focuses it. Otherwise the field may take the press and, if it does, the
    // focus.
    m_pressed = ButtonAt(x, y);
    if (m_pressed >= 0)
        SetFocus(m_pressed + 1);
    else if (m_field && m_field->OnMouseDown(x, y, shift))
        SetFocus(kFocusField);
}

void CDialog::OnMouseMove(float x, float y) {
    if (m_open && m_field)
        m_field->OnMouseMove(x, y);
}

void CDialog::OnMouseUp(float x, float y, std::uint32_t now) {
    if (!m_open)
        return;
    if (m_field)
        m_field->OnMouseUp();
    // A button answers when the press began and ended on it, as a push button does.
    const int released = ButtonAt(x, y);
    const int pressed = m_pressed;
    m_pressed = -1;
    // Index 0 is OK, so releasing on it answers true.
    if (released >= 0 && released == pressed && Ready(now))
        Decide(released == 0);
}

void CDialog::OnUpdate(const CMatrix2D& world, float alpha, int) {
    if (!m_open)
        return;
    // Parts are updated in the same order OnDraw draws them.
    for (const auto& part : m_parts)
        part->Update(world, alpha);
    if (m_field)
        m_field->Update(world, alpha);
    for (const CButton& button : m_buttons) {
        button.ring->Update(world, alpha);
        button.face->Update(world, alpha);
        button.label->Update(world, alpha);
    }
}

void CDialog::OnDraw(const CMatrix2D& world, float alpha, int) {
    if (!m_open)
        return;
    // Drawn back to front: the frame, panel, title and message, then the field, then the buttons.
    for (const auto& part : m_parts)
        part->Draw(world, alpha);
    if (m_field)
        m_field->Draw(world, alpha);
    for (const CButton& button : m_buttons) {
        button.ring->Draw(world, alpha);
        button.face->Draw(world, alpha);
        button.label->Draw(world, alpha);
    }
}

} // namespace velmora
