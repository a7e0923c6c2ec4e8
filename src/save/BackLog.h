// CBackLog: the pages of message text already read, each kept as the blocks that built it with the fonts in force
// when it began, so that it can be rebuilt on demand; shown one page at a time in a message layer, or as a display
// object of the layer tree that stacks the pages and scrolls through them; and its saved form.
#pragma once

#include "display/DisplayObject.h"
#include "file/Serializable.h"
#include "script/ScriptBlock.h"
#include "text/FontProperty.h"
#include "text/MessagePageRecorder.h"
#include "text/TextLayer.h"

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace velmora {

class CBackLog : public CDisplayObject, public ISerializable {
public:
    // Plays a voice block of a replayed page again (the links of voice lines run it).
    using CVoicePlayer = std::function<void(const CScriptBlock& voice)>;

    // A commit that finds more pages than this stored drops the oldest first, so at most one more is kept.
    static constexpr std::size_t kPageLimit = 100;

    // Keys 1-4 left, top, right, bottom (floats, the message layer's coordinates when the page was committed),
    // key 5 the annotation (s.backlog.annotation at the page end).
    class CPage : public ISerializable {
    public:
        float left = 0;
        float top = 0;
        float right = 0;
        float bottom = 0;
        std::string annotation;

        float Height() const { return bottom - top + 1; }
        // Where the page lies in the scrollable layer, and the text layer it is shown in there (both run-time only).
        float offset = 0;
        std::shared_ptr<CTextLayer> shown;

        void Serialize(CSerializer& serializer) const override;
        void Deserialize(CSerializer& serializer) override;
    };

    struct CEntry {
        CPage page;
        std::vector<CFontProperty> startFonts;
        std::vector<CScriptBlock> blocks;
    };

    // What a scroll step asks of the screen.
    enum EScroll { kScrollStay, kScrollShowPage, kScrollLeave };

    // Stores a finished page (rp). A page without a print block is not stored. Without include-font the fontinit,
    // font and /font blocks are left out, so the page is rebuilt in its starting fonts.
    void CommitPage(const std::vector<CFontProperty>& startFonts, const std::vector<CScriptBlock>& blocks,
                    bool includeFont, CPage page);
    void CommitPage(const CMessagePageRecorder::CPage& recorded, bool includeFont, CPage page) {
        CommitPage(recorded.startFonts, recorded.blocks, includeFont, std::move(page));
    }

    std::size_t PageCount() const { return m_entries.size(); }
    // Index 0 is the oldest page kept.
    const CEntry& Entry(std::size_t index) const { return m_entries[index]; }

    // The page position: opening shows the newest page (-1 and nothing changes when there is none); older stops at
    // the oldest page; newer from the newest page leaves the backlog.
    int Open();
    EScroll ScrollOlder();
    EScroll ScrollNewer();
    int CurrentPage() const { return m_current; }
    // A page is shown, one by one or in the scrollable layer.
    bool IsShown() const { return m_current >= 0 || m_firstShown >= 0; }
    // Removes every page; refused (true) while a page is shown.
    [[nodiscard]] bool ClearAll();

    // Rebuilds a page in a text layer from its blocks, starting in the top font of `startFonts`. In page mode (the
    // scrollable layer) every font's top is 0, so the page begins at the top of its layer.
    void RenderPage(const std::vector<CFontProperty>& startFonts, const std::vector<CScriptBlock>& blocks,
                    bool pageMode, CTextLayer& layer) const;
    void SetVoicePlayer(CVoicePlayer player) { m_voicePlayer = std::move(player); }

    // Page by page in a message layer: binds it and shows the newest page there with the down-in list; true when
    // there is no page (nothing changes).
    [[nodiscard]] bool OpenInLayer(std::shared_ptr<CTextLayer> layer);
    // One step toward older or newer text; true when the backlog is to be left (newer from the newest page).
    [[nodiscard]] bool ScrollPage(bool older, bool newer);
    // Clears the bound layer with the up-out list and unbinds it, or releases the pages of the scrollable layer.
    void Close();
    const std::shared_ptr<CTextLayer>& BoundLayer() const { return m_bound; }

    // The scrollable layer. Pages are rendered into fresh clones of the template (the message layer the pages look
    // like); Bind starts again from the newest page at the next draw.
    void SetTemplate(std::shared_ptr<CTextLayer> layer) { m_template = std::move(layer); }
    bool HasTemplate() const { return m_template != nullptr; }
    void Bind();
    int FirstShownPage() const { return m_firstShown; }
    int LastShownPage() const { return m_lastShown; }
    float ScrollMax() const { return m_scrollMax; }
    // -1 when the layout has not been made since binding.
    float PageOffset(std::size_t index) const { return m_laidOut ? m_entries[index].page.offset : -1; }
    // The visible area is the template's text box.
    float GetWidth() const override;
    float GetHeight() const override;
    float GetRight() const override { return GetWidth(); }
    float GetBottom() const override { return GetHeight(); }
    // The top scrolls: it stays within -(scroll maximum)..0.
    void SetTop(float value) override;
    void OnUpdate(const CMatrix2D& world, float alpha, int flags) override;
    void OnDraw(const CMatrix2D& world, float alpha, int flags) override;

    // The text tween lists of page scrolling, set by scetween.
    CTextLayer::CTweenList downIn;
    CTextLayer::CTweenList downOut;
    CTextLayer::CTweenList upIn;
    CTextLayer::CTweenList upOut;
    // Margins of the scrollable layer (not saved).
    float marginTop = 0;
    float marginMiddle = 0;
    float marginBottom = 0;

    // Keys 1 the pages, 2 their starting font stacks, 3 their block lists, 4-7 the tween lists down in, down out,
    // up in, up out.
    void Serialize(CSerializer& serializer) const override;
    void Deserialize(CSerializer& serializer) override;

private:
    const CEntry* CurrentEntry() const;
    void ShowCurrent(const CTextLayer::CTweenList& tweens);
    // The offsets and the scroll maximum, made at the first draw after binding.
    void LayOut();
    // Releases the pages that left the visible area and renders those that entered it.
    void UpdateShownPages();
    void ReleaseShownPages();

    std::deque<CEntry> m_entries;
    int m_current = -1;
    std::shared_ptr<CTextLayer> m_bound;
    std::shared_ptr<CTextLayer> m_template;
    CVoicePlayer m_voicePlayer;
    bool m_laidOut = false;
    int m_firstShown = -1;
    int m_lastShown = -1;
    float m_scrollMax = 0;
};

} // namespace velmora
