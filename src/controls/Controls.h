// The player controls of the ime, dialog, slider and uidel tags: the text entry in progress (input method or edit
// box), the engine's one dialog and the sliders, fed with the window's keys, text and mouse, and drawn above the
// layer tree.
#pragma once

#include "controls/Dialog.h"
#include "controls/Ime.h"
#include "controls/TextField.h"
#include "render/Geometry.h"
#include "script/TagContext.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace velmora {

class CMessageLayers;
class CScriptBlock;
class CStage;
struct CPlatformEvent;

// What the controls need of the window and the engine around them; any may be empty.
struct CControlServices {
    std::function<void(std::function<void()>)> defer;          // a call at the next frame step
    std::function<void(bool enabled)> touchEnabled;            // the touch recogniser on or off
    std::function<void()> resetInput;                          // forget every key held and decided
    std::function<void(bool on)> textInput;                    // the window's text input and input method
    std::function<void(int x, int y, int w, int h)> caretRect; // where the candidate window goes, window pixels
    std::function<std::string()> readClipboard;
    std::function<void(const std::string&)> writeClipboard;
};

class CControls {
public:
    CControls(const CTagContext& context, CStage& stage, CMessageLayers& messages, CControlServices services,
              CControlStyle style);
    ~CControls();
    CControls(const CControls&) = delete;
    CControls& operator=(const CControls&) = delete;

    // ime, dialog, slider, uidel.
    void Register();

    // A window event; true when a control took it (then the game's key table does not see it).
    bool HandleEvent(const CPlatformEvent& event);

    // A text entry or a dialog waits for the player's answer.
    bool WaitsForAnswer() const { return m_dialog->IsOpen() || m_field || (m_ime && m_ime->IsActive()); }
    CIme* Ime() const { return m_ime.get(); }
    CTextField* Field() const { return m_field.get(); }
    CDialog& Dialog() const { return *m_dialog; }

private:
    class COverlay;
    void ImeTag(const CScriptBlock& block);
    void DialogTag(const CScriptBlock& block);
    void Slider(const CScriptBlock& block);
    void EndEntry();
    void DialogAnswered(bool ok, const std::string& utf8);
    void CancelAbandonedDialog();
    void Frame();
    void PlaceCaret();
    TPoint<float> ToGame(int x, int y) const;
    bool HandleText(const std::string& text);
    bool HandleComposition(const std::string& text, int cursor);

    CTagContext m_context;
    CStage& m_stage;
    CMessageLayers& m_messages;
    CControlServices m_services;
    CControlStyle m_style;
    std::unique_ptr<CIme> m_ime;
    std::shared_ptr<CTextField> m_field;
    std::shared_ptr<CDialog> m_dialog;
    std::shared_ptr<COverlay> m_overlay;
    bool m_textInputOn = false;
    bool m_entryEnding = false;
    bool m_shiftHeld = false;
    bool m_controlHeld = false;
    // The dialog's variables: the answer, the text and its limit in characters.
    std::string m_dialogVariable;
    std::string m_dialogTextVariable;
    int m_dialogLimit = 0;
    bool m_dialogWaits = false; // the script waits in the dialog status for the answer
};

} // namespace velmora
