// The modal dialog the engine draws over the game screen: a title, a message or a one-line text field, OK and an
// optional Cancel, answered with Enter, Escape, Tab and the mouse.
#pragma once

#include "controls/TextField.h"
#include "display/DisplayObject.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace velmora {

class CImageLayer;
class CTextLayer;
class IGraphicsRenderer;

class CDialog : public CDisplayObject {
public:
    // ok: decided with OK or Enter; the field's text (or the message) as UTF-8.
    using CResultHandler = std::function<void(bool ok, const std::string& utf8)>;

    // The size the dialog's client area takes for a message: 10 pixels a byte of the longest line (22 at least) plus
    // 20 wide, 20 a line plus 60 high; a text field counts as one line of 22.
    static void ClientSize(const std::string& message, bool textField, int& outWidth, int& outHeight);

    CDialog(std::shared_ptr<IGraphicsRenderer> renderer, CControlStyle style);
    ~CDialog() override;

    // Opens the dialog centred on a screen of screenWidth x screenHeight at engine time `now`. True on failure: a
    // dialog is open already, or the screen is empty.
    [[nodiscard]] bool Show(int screenWidth, int screenHeight, const std::string& title, const std::string& message,
                            bool withCancel, bool textField, CResultHandler handler, std::uint32_t now);
    bool IsOpen() const { return m_open; }
    void Close();
    // Answers as Cancel at once, however soon after Show: the engine has ended the wait for the answer.
    void Cancel();

    // Keys by virtual-key code; decisions are ignored during the first 500 ms. True when the key was taken (every key
    // while open: the dialog is modal).
    bool OnKey(int virtualKey, std::uint32_t modifiers, std::uint32_t now);
    [[nodiscard]] bool OnText(const std::string& utf8);
    [[nodiscard]] bool OnComposition(const std::string& utf8, int cursor);
    // The left button in game pixels.
    void OnMouseDown(float x, float y, bool shift, std::uint32_t now);
    void OnMouseMove(float x, float y);
    void OnMouseUp(float x, float y, std::uint32_t now);

    // What has the keyboard: 0 the field, 1 OK, 2 Cancel.
    int Focus() const { return m_focus; }
    CTextField* Field() const { return m_field.get(); }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    // The client area's top-left corner in game pixels.
    int Left() const { return m_left; }
    int Top() const { return m_top; }

    void OnUpdate(const CMatrix2D& world, float alpha, int flags) override;
    void OnDraw(const CMatrix2D& world, float alpha, int flags) override;

private:
    struct CButton {
        int left = 0;
        int top = 0;
        std::shared_ptr<CImageLayer> face;
        std::shared_ptr<CImageLayer> ring;
        std::shared_ptr<CTextLayer> label;
    };
    bool Ready(std::uint32_t now) const;
    void Decide(bool ok);
    void SetFocus(int focus);
    CButton MakeButton(const std::string& label, int left, int top);
    int ButtonAt(float x, float y) const;

    std::shared_ptr<IGraphicsRenderer> m_renderer;
    CControlStyle m_style;
    bool m_open = false;
    bool m_textField = false;
    bool m_withCancel = false;
    CResultHandler m_handler;
    std::uint32_t m_shown = 0;
    std::string m_message;
    int m_focus = 1;
    int m_pressed = -1;
    int m_left = 0;
    int m_top = 0;
    int m_width = 0;
    int m_height = 0;
    std::vector<std::shared_ptr<IDisplayObject>> m_parts;
    std::shared_ptr<CTextField> m_field;
    std::vector<CButton> m_buttons; // OK, then Cancel
};

} // namespace velmora
