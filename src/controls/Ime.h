// Text entry through the system input method into the current message layer: committed text, the composition in
// progress drawn underlined after it, Backspace and Enter.
#pragma once

#include "render/Geometry.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace velmora {

class CTextLayer;

class CIme {
public:
    using CChangeHandler = std::function<void(const std::string& utf8)>;
    using CDecideHandler = std::function<void()>;

    virtual ~CIme();

    // Starts on the layer with the initial text (UTF-8) and draws it.
    virtual void Start(std::shared_ptr<CTextLayer> target, const std::string& initial);
    virtual const std::string& GetText() const { return m_text; }
    virtual void SetOnChange(CChangeHandler handler) { m_onChange = std::move(handler); }
    virtual void SetOnDecide(CDecideHandler handler) { m_onDecide = std::move(handler); }
    virtual void Redraw();
    virtual void Stop();

    // What the window delivers. Committed text (as typed, or the input method's result); invalid UTF-8 is refused
    // (true) and changes nothing.
    [[nodiscard]] bool OnText(const std::string& utf8);
    // The composition in progress (empty: it ended) and its cursor in characters.
    [[nodiscard]] bool OnComposition(const std::string& utf8, int cursor);
    // The input method's candidate list with the selected one (SDL's own candidate window shows them otherwise).
    void OnCandidates(std::vector<std::string> candidates, std::size_t selected);
    // A key by virtual-key code: Backspace (8) and Enter (13) act; true when the key was taken.
    bool OnKey(int virtualKey);

    bool IsFinished() const { return m_finished; }
    bool IsActive() const { return m_target && !m_finished; }
    const std::string& GetComposition() const { return m_composition; }
    const std::vector<std::string>& GetCandidates() const { return m_candidates; }
    const std::shared_ptr<CTextLayer>& GetTarget() const { return m_target; }
    // Where the composition begins (the end of the committed text) as last drawn, relative to the layer's box: one
    // pixel wide, as high as the line.
    const TRect<float>& CompositionStart() const { return m_compositionStart; }

private:
    std::shared_ptr<CTextLayer> m_target;
    std::string m_text;
    CChangeHandler m_onChange;
    CDecideHandler m_onDecide;
    bool m_finished = false;
    std::string m_composition;
    std::vector<std::string> m_candidates;
    TRect<float> m_compositionStart;
};

} // namespace velmora
