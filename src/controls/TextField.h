// A one-line edit box drawn by the engine above the layer tree: text in the engine's font, a caret, selection by
// Shift and mouse, clipboard, and the input method's composition shown underlined at the caret.
#pragma once

#include "display/DisplayObject.h"
#include "input/TextEntry.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace velmora {

class CImageLayer;
class CTextLayer;
class IGraphicsRenderer;

struct CControlStyle {
    std::string face;   // empty: the engine's default face
    int textSize = 20;  // message, field and button text
    int titleSize = 22; // dialog title
    std::uint32_t panel = 0xF0202838;
    std::uint32_t field = 0xFFFFFFFF;
    std::uint32_t fieldText = 0x202020;
    std::uint32_t text = 0xFFFFFF;
    std::uint32_t accent = 0xFF5878C0; // buttons, borders, the focus
    std::uint32_t selection = 0x805878C0;
};

class CTextField : public CDisplayObject {
public:
    using CChangeHandler = std::function<void(const std::string& utf8)>;
    using CDecideHandler = std::function<void()>;
    using CClipboardRead = std::function<std::string()>;
    using CClipboardWrite = std::function<void(const std::string&)>;

    CTextField(std::shared_ptr<IGraphicsRenderer> renderer, CControlStyle style);
    ~CTextField() override;

    // Places the box (game pixels) with the initial text at engine time `now`; again, it moves and keeps its time.
    // True on failure (no renderer, an empty box).
    [[nodiscard]] bool Create(int x, int y, int width, int height, const std::string& initial, std::uint32_t now);
    int GetX() const { return m_x; }
    int GetY() const { return m_y; }
    float GetWidth() const override { return static_cast<float>(m_width); }
    float GetHeight() const override { return static_cast<float>(m_height); }
    const std::string& GetText() const { return m_entry.Text(); }
    void SetOnChange(CChangeHandler handler) { m_onChange = std::move(handler); }
    void SetOnDecide(CDecideHandler handler) { m_onDecide = std::move(handler); }
    void SetClipboard(CClipboardRead read, CClipboardWrite write);
    // Characters the box keeps at most (0: no limit).
    void SetLimit(std::size_t characters) { m_limit = characters; }
    // Whether the caret shows (the box has the keyboard).
    void SetFocused(bool focused);
    bool IsFocused() const { return m_focused; }

    // Committed text; invalid UTF-8 is refused (true) and changes nothing.
    [[nodiscard]] bool OnText(const std::string& utf8);
    [[nodiscard]] bool OnComposition(const std::string& utf8, int cursor);
    // Editing keys by virtual-key code with the modifier bits of the platform; Enter decides once the box is older
    // than a second at engine time `now`. True when the key was taken.
    bool OnKey(int virtualKey, std::uint32_t modifiers, std::uint32_t now);
    // The left button in game pixels: a press inside places the caret (Shift extends), a drag selects.
    bool OnMouseDown(float x, float y, bool shift);
    void OnMouseMove(float x, float y);
    void OnMouseUp() { m_mouseSelecting = false; }
    bool Contains(float x, float y) const;

    // Where the caret stands in game pixels (for the input method's candidate window).
    float CaretX() const { return m_caretX; }
    const CTextEntry& Entry() const { return m_entry; }
    std::uint32_t CreationTime() const { return m_created; }

    void OnUpdate(const CMatrix2D& world, float alpha, int flags) override;
    void OnDraw(const CMatrix2D& world, float alpha, int flags) override;

private:
    void Changed(const std::string& before);
    void Rebuild();
    std::size_t OffsetAt(float x);
    // Back to front.
    std::array<IDisplayObject*, 5> Parts() const;

    std::shared_ptr<IGraphicsRenderer> m_renderer;
    CControlStyle m_style;
    int m_x = 0;
    int m_y = 0;
    int m_width = 0;
    int m_height = 0;
    std::uint32_t m_created = 0;
    bool m_createdOnce = false;
    bool m_focused = true;
    bool m_mouseSelecting = false;
    std::size_t m_limit = 0;
    float m_caretX = 0;
    float m_scroll = 0;
    CTextEntry m_entry;
    CChangeHandler m_onChange;
    CDecideHandler m_onDecide;
    CClipboardRead m_readClipboard;
    CClipboardWrite m_writeClipboard;
    std::shared_ptr<CImageLayer> m_frame;
    std::shared_ptr<CImageLayer> m_background;
    std::shared_ptr<CImageLayer> m_selection;
    std::shared_ptr<CTextLayer> m_text;
    std::shared_ptr<CImageLayer> m_caret;
};

} // namespace velmora
