// Rebuilding a backlog page: its recorded blocks replayed into a text layer.
#include "save/BackLog.h"

#include "script/TagParams.h"
#include "text/LinkableTextLayer.h"
#include "text/MessageTags.h"

namespace velmora {

namespace {

// The replay's own font stack and ruby span: replaying leaves the message tags' state alone.
class CPageReplay {
public:
    // An empty start stack takes the layer's current font, so the stack always keeps at least one
    // font for PopFont to stop at.
    CPageReplay(std::vector<CFontProperty> fonts, bool pageMode, CTextLayer& layer,
                const CBackLog::CVoicePlayer& voicePlayer)
        : m_fonts(std::move(fonts)), m_pageMode(pageMode), m_layer(layer),
          m_links(dynamic_cast<CLinkableTextLayer*>(&layer)), m_voicePlayer(voicePlayer) {
        if (m_fonts.empty())
            m_fonts.push_back(layer.Property());
        if (pageMode) {
            for (CFontProperty& font : m_fonts)
                font.top = 0;
        }
        // The layer begins in the top font of the stack, after page mode has zeroed each top.
        m_layer.Property() = m_fonts.back();
    }

    // Block names not listed here are ignored, fontinit among them.
    void Play(const CScriptBlock& block) {
        const std::string& name = block.Name();
        if (name == kPrintTag)
            Print(ParamText(block, kPrintData));
        else if (name == "rt")
            m_layer.NewLine(ParamFlag(block, "omitblankline"));
        else if (name == "font")
            PushFont(block, !ParamFlag(block, "exclude_backlog"));
        else if (name == "/font")
            PopFont();
        else if (name == "ruby")
            BeginRuby(ParamText(block, "text"));
        else if (name == "/ruby")
            EndRuby();
        else if (name == "voice")
            BeginVoice(block);
        else if (name == "/voice")
            EndVoice();
    }

private:
    void Print(const std::string& text) {
        // Text inside a ruby span is gathered and added as one unit at EndRuby. A ruby never
        // closed before the page ends is not printed at all.
        if (m_rubyOpen)
            m_rubyBase += text;
        else
            (void)m_layer.PrintText(text);
    }

    void PushFont(const CScriptBlock& block, bool apply) {
        // The new font builds on the layer's current look, which after an unapplied push differs
        // from the top of the stack.
        CFontProperty font = m_layer.Property();
        font.Apply(ParameterMap(block));
        if (m_pageMode)
            font.top = 0;
        m_fonts.push_back(font);
        if (apply)
            m_layer.Property() = font;
    }

    void PopFont() {
        // The starting font is never popped, so an extra /font is ignored.
        if (m_fonts.size() < 2)
            return;
        m_fonts.pop_back();
        m_layer.Property() = m_fonts.back();
    }

    void BeginRuby(const std::string& ruby) {
        // Nested ruby tags are ignored; only the first open span counts.
        if (m_rubyOpen)
            return;
        m_rubyOpen = true;
        m_rubyBase.clear();
        m_ruby = ruby;
    }

    void EndRuby() {
        if (!m_rubyOpen)
            return;
        (void)m_layer.AddUnit(m_rubyBase, m_ruby);
        m_rubyOpen = false;
    }

    // A voice line may carry its own look (font parameters on the voice tag) and becomes a link that plays it.
    void BeginVoice(const CScriptBlock& block) {
        PushFont(block, true);
        if (!m_links)
            return;
        // The player and the block are copied into the link. m_voicePlayer is only a reference
        // that lasts as long as the replay, while the link is run later.
        CBackLog::CVoicePlayer player = m_voicePlayer;
        m_links->BeginLink([player, block] {
            if (player)
                player(block);
        });
    }

    void EndVoice() {
        // Only a linkable layer got a link in BeginVoice, so only one ends a link here. The pop
        // undoes the font that BeginVoice always pushes.
        if (m_links)
            m_links->EndLink();
        PopFont();
    }

    std::vector<CFontProperty> m_fonts;
    bool m_pageMode;
    CTextLayer& m_layer;
    CLinkableTextLayer* m_links;
    const CBackLog::CVoicePlayer& m_voicePlayer;
    bool m_rubyOpen = false;
    std::string m_rubyBase;
    std::string m_ruby;
};

} // namespace

void CBackLog::RenderPage(const std::vector<CFontProperty>& startFonts, const std::vector<CScriptBlock>& blocks,
                          bool pageMode, CTextLayer& layer) const {
    CPageReplay replay(startFonts, pageMode, layer, m_voicePlayer);
    for (const CScriptBlock& block : blocks)
        replay.Play(block);
    // Runs once, after every block has been replayed.
    layer.StopAndInvalidate();
}

} // namespace velmora
