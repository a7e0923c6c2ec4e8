// CBackLog, the data side of the backlog: the pages of message text already read, each kept as the blocks that
// built it with the fonts in force when it began, so that it can be rebuilt on demand; the page-by-page position
// while the backlog is open; and its saved form.
#pragma once

#include "file/Serializable.h"
#include "script/ScriptBlock.h"
#include "text/FontProperty.h"
#include "text/MessagePageRecorder.h"
#include "text/TextLayer.h"

#include <cstddef>
#include <deque>
#include <string>
#include <vector>

namespace velmora {

class CBackLog : public ISerializable {
public:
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

    // Page by page: opening shows the newest page (-1 and nothing changes when there is none); older stops at the
    // oldest page; newer from the newest page leaves the backlog.
    int Open();
    EScroll ScrollOlder();
    EScroll ScrollNewer();
    void Close() { m_current = -1; }
    int CurrentPage() const { return m_current; }
    bool IsShown() const { return m_current >= 0; }
    // Removes every page; refused (true) while a page is shown.
    [[nodiscard]] bool ClearAll();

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
    std::deque<CEntry> m_entries;
    int m_current = -1;
};

} // namespace velmora
