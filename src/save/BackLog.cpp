// The backlog's pages, page-by-page position and saved form.
#include "save/BackLog.h"

#include "file/Serializer.h"
#include "save/SaveValues.h"

#include <algorithm>

namespace velmora {

namespace {

// Field keys of the saved form. Keys 1 to 3 hold parallel lists, so the element at index i in each
// belongs to page i.
enum : std::int32_t {
    kKeyPages = 1,
    kKeyFonts = 2,
    kKeyBlocks = 3,
    kKeyDownIn = 4,
    kKeyDownOut = 5,
    kKeyUpIn = 6,
    kKeyUpOut = 7,
};

// These are the blocks CommitPage drops when includeFont is false. Matching is by exact block
// name.
bool IsFontBlock(const CScriptBlock& block) {
    return block.Name() == "fontinit" || block.Name() == "font" || block.Name() == "/font";
}

// A list per page: a count of pages, then per page a count and its objects in their scopes.
template <class T, class Get>
void WriteNested(CSerializer& s, std::int32_t key, const std::deque<CBackLog::CEntry>& entries, Get get) {
    // The field holds the page count, then for each page its item count followed by that many
    // objects. ReadNested reads the same layout back.
    s.BeginField(key);
    s.Write(static_cast<std::int32_t>(entries.size()));
    for (const CBackLog::CEntry& entry : entries) {
        const std::vector<T>& items = get(entry);
        s.Write(static_cast<std::int32_t>(items.size()));
        for (const T& item : items)
            s.WriteObject(item);
    }
}

// A true result from SeekField or ReadCount returns at once and leaves `out` as it was. If one
// page's list fails, reading stops but keeps the lists read before it, so `out` can come back
// shorter than the page count. Deserialize allows for that.
template <class T> void ReadNested(CSerializer& s, std::int32_t key, std::vector<std::vector<T>>& out) {
    std::size_t pages = 0;
    if (s.SeekField(key) || serial::ReadCount(s, 4, pages))
        return;
    std::vector<std::vector<T>> lists;
    for (std::size_t p = 0; p < pages; ++p) {
        std::vector<T> items;
        if (ReadValue(s, items))
            break;
        lists.push_back(std::move(items));
    }
    out = std::move(lists);
}

} // namespace

void CBackLog::CPage::Serialize(CSerializer& s) const {
    s.Put(1, left);
    s.Put(2, top);
    s.Put(3, right);
    s.Put(4, bottom);
    s.Put(5, annotation);
}

void CBackLog::CPage::Deserialize(CSerializer& s) {
    s.Get(1, left);
    s.Get(2, top);
    s.Get(3, right);
    s.Get(4, bottom);
    s.Get(5, annotation);
}

void CBackLog::CommitPage(const std::vector<CFontProperty>& startFonts, const std::vector<CScriptBlock>& blocks,
                          bool includeFont, CPage page) {
    // The print check comes before any eviction, so a page with no text never pushes out an old
    // one.
    if (std::none_of(blocks.begin(), blocks.end(), [](const CScriptBlock& b) { return b.Name() == kPrintTag; }))
        return;
    // The drop happens only when more than kPageLimit pages are already stored. At 100 stored
    // nothing is dropped and the count reaches 101. At 101 the oldest goes, so the count stays at
    // 101.
    if (m_entries.size() > kPageLimit) {
        m_entries.pop_front();
        // The page shown moves with the pages it stands among.
        if (m_current >= 0)
            m_current = std::max(0, m_current - 1);
    }
    CEntry entry;
    entry.page = std::move(page);
    entry.startFonts = startFonts;
    for (const CScriptBlock& block : blocks)
        if (includeFont || !IsFontBlock(block))
            entry.blocks.push_back(block);
    m_entries.push_back(std::move(entry));
    // A page written while the scrollable layer is shown joins the end of it.
    if (m_laidOut)
        LayOut();
}

// Sets the position to the newest page. A page count of 3 gives index 2.
int CBackLog::Open() {
    if (m_entries.empty())
        return -1;
    m_current = static_cast<int>(m_entries.size()) - 1;
    return m_current;
}

CBackLog::EScroll CBackLog::ScrollOlder() {
    // The test also covers -1, so stepping older while nothing is open does nothing.
    if (m_current <= 0)
        return kScrollStay;
    --m_current;
    return kScrollShowPage;
}

CBackLog::EScroll CBackLog::ScrollNewer() {
    // A closed position (-1) also reports leave, as does the newest page.
    if (m_current < 0 || m_current + 1 >= static_cast<int>(m_entries.size()))
        return kScrollLeave;
    ++m_current;
    return kScrollShowPage;
}

bool CBackLog::ClearAll() {
    // The test is the same one IsShown uses, so pages can be removed only once both modes are
    // closed.
    if (IsShown())
        return true;
    m_entries.clear();
    return false;
}

void CBackLog::Serialize(CSerializer& s) const {
    s.BeginField(kKeyPages);
    s.Write(static_cast<std::int32_t>(m_entries.size()));
    for (const CEntry& entry : m_entries)
        s.WriteObject(entry.page);
    WriteNested<CFontProperty>(
        s, kKeyFonts, m_entries, [](const CEntry& e) -> const auto& { return e.startFonts; });
    WriteNested<CScriptBlock>(
        s, kKeyBlocks, m_entries, [](const CEntry& e) -> const auto& { return e.blocks; });
    s.Put(kKeyDownIn, downIn);
    s.Put(kKeyDownOut, downOut);
    s.Put(kKeyUpIn, upIn);
    s.Put(kKeyUpOut, upOut);
}

// Each list is read into a local first. The entries are rebuilt only from the page list's length,
// so extra font or block lists are dropped.
void CBackLog::Deserialize(CSerializer& s) {
    std::vector<CPage> pages;
    s.Get(kKeyPages, pages);
    std::vector<std::vector<CFontProperty>> fonts;
    std::vector<std::vector<CScriptBlock>> blocks;
    ReadNested(s, kKeyFonts, fonts);
    ReadNested(s, kKeyBlocks, blocks);
    std::deque<CEntry> entries;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        CEntry entry;
        entry.page = std::move(pages[i]);
        // Lists that came out shorter than the pages (a damaged file) leave the rest of the pages empty.
        if (i < fonts.size())
            entry.startFonts = std::move(fonts[i]);
        if (i < blocks.size())
            entry.blocks = std::move(blocks[i]);
        entries.push_back(std::move(entry));
    }
    m_entries = std::move(entries);
    // Run-time state starts over: nothing is shown, no layer is bound and the layout must be made
    // again. The template and margins are left as they were.
    m_current = -1;
    m_bound.reset();
    m_laidOut = false;
    m_firstShown = -1;
    m_lastShown = -1;
    s.Get(kKeyDownIn, downIn);
    s.Get(kKeyDownOut, downOut);
    s.Get(kKeyUpIn, upIn);
    s.Get(kKeyUpOut, upOut);
}

} // namespace velmora
