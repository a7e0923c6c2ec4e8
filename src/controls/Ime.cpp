// Text entry through the system input method into the current message layer.
#include "controls/Ime.h"

#include "controls/ControlDrawing.h"
#include "file/TextConvert.h"
#include "input/TextEntry.h"
#include "text/FontProperty.h"
#include "text/TextLayer.h"

namespace velmora {

// Destroying the object runs Stop, which drops the target layer and clears all text, composition
// and candidate state.
CIme::~CIme() {
    Stop();
}

void CIme::Start(std::shared_ptr<CTextLayer> target, const std::string& initial) {
    // Stopping first means a restart never inherits the composition, candidates or finished flag
    // of an earlier session; invalid initial UTF-8 starts with empty text.
    Stop();
    m_target = std::move(target);
    m_text = IsValidUtf8(initial) ? initial : std::string();
    Redraw();
}

void CIme::Stop() {
    m_finished = false;
    m_text.clear();
    m_composition.clear();
    m_candidates.clear();
    m_target.reset();
}

// Committing text ends any composition, so both the composition and the candidates are cleared
// before the redraw; false when inactive lets the caller pass the text elsewhere.
bool CIme::OnText(const std::string& utf8) {
    if (!IsActive())
        return false;
    if (!IsValidUtf8(utf8))
        return true;
    m_text += utf8;
    m_composition.clear();
    m_candidates.clear();
    Redraw();
    return false;
}

// The cursor argument is ignored; an empty composition also drops the candidate list.
bool CIme::OnComposition(const std::string& utf8, int) {
    if (!IsActive())
        return false;
    if (!IsValidUtf8(utf8))
        return true;
    m_composition = utf8;
    if (m_composition.empty())
        m_candidates.clear();
    Redraw();
    return false;
}

void CIme::OnCandidates(std::vector<std::string> candidates, std::size_t selected) {
    if (!IsActive())
        return;
    m_candidates = std::move(candidates);
    // An out-of-range selected index replaces the list but keeps the current composition.
    if (selected < m_candidates.size())
        m_composition = m_candidates[selected];
    Redraw();
}

bool CIme::OnKey(int virtualKey) {
    if (!IsActive())
        return false;
    // While the input method composes, its keys edit the composition, not the text.
    if (!m_composition.empty())
        return virtualKey == 8 || virtualKey == 13;
    // Backspace works on a temporary CTextEntry that holds the text; the text and drawing change
    // only when it reports an edit.
    if (virtualKey == 8) {
        CTextEntry entry;
        entry.SetText(m_text);
        if (entry.Backspace()) {
            m_text = entry.Text();
            Redraw();
        }
        return true;
    }
    if (virtualKey == 13) {
        if (m_onChange)
            m_onChange(m_text);
        if (m_onDecide)
            m_onDecide();
        // Finished makes IsActive false, so later events and Redraw do nothing until Start runs
        // again.
        m_finished = true;
        return true;
    }
    return false;
}

// Each redraw clears the page and prints the committed text, then the underlined composition, then
// either a "_" or, on a new line, each candidate; one equal to the composition is bracketed, so
// candidates "a","b" with composition "b" print "a [b] ".
void CIme::Redraw() {
    if (!IsActive())
        return;
    if (m_onChange)
        m_onChange(m_text);
    CTextLayer& layer = *m_target;
    const int charCode = layer.GetCharacterCode();
    layer.ClearPageNow();
    (void)layer.PrintText(FromUtf8(m_text, charCode));
    // Taken between the two prints, so it marks the end of the committed text.
    m_compositionStart = TextEnd(layer);
    CFontProperty& property = layer.Property();
    const int style = property.style;
    // Only the composition is underlined; the saved style is restored right after.
    property.style |= CFontProperty::kStyleUnderline;
    (void)layer.PrintText(FromUtf8(m_composition, charCode));
    property.style = style;
    if (m_candidates.empty()) {
        (void)layer.PrintText("_");
    } else {
        layer.NewLine(false);
        for (const std::string& candidate : m_candidates)
            (void)layer.PrintText(
                FromUtf8(candidate == m_composition ? "[" + candidate + "] " : candidate + " ", charCode));
    }
    ShowNow(layer);
}

} // namespace velmora
