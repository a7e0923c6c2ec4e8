// Showing the backlog's pages: one at a time in a bound message layer, or stacked in the scrollable layer.
#include "save/BackLog.h"

#include <algorithm>

namespace velmora {

// m_current of -1 means no page. The pointer returned points into m_entries and stays valid only
// while that vector is unchanged.
const CBackLog::CEntry* CBackLog::CurrentEntry() const {
    if (m_current < 0 || static_cast<std::size_t>(m_current) >= m_entries.size())
        return nullptr;
    return &m_entries[static_cast<std::size_t>(m_current)];
}

void CBackLog::ShowCurrent(const CTextLayer::CTweenList& tweens) {
    const CEntry* entry = CurrentEntry();
    // Does nothing when there is no current page or no layer is bound.
    if (!entry || !m_bound)
        return;
    RenderPage(entry->startFonts, entry->blocks, false, *m_bound);
    m_bound->ShowText(tweens, false);
}

bool CBackLog::OpenInLayer(std::shared_ptr<CTextLayer> layer) {
    // Returns true when nothing can be shown (no layer or no pages); otherwise it binds the layer,
    // shows the current page and returns false.
    if (!layer || m_entries.empty())
        return true;
    (void)Open();
    m_bound = std::move(layer);
    // What the layer showed before is not part of the page.
    m_bound->ClearPageNow();
    ShowCurrent(downIn);
    return false;
}

bool CBackLog::ScrollPage(bool older, bool newer) {
    // With no bound layer, a request for a newer page returns true, the same result as scrolling
    // past the newest page.
    if (!m_bound)
        return newer;
    if (older) {
        // The page changes only when ScrollOlder asks for it; a request for an older page always
        // returns false.
        if (ScrollOlder() == kScrollShowPage) {
            m_bound->ClearPage(downOut);
            ShowCurrent(downIn);
        }
        return false;
    }
    if (!newer)
        return false;
    // Past the newest page, the bound page is left as it is and true is returned; the caller then
    // leaves the backlog.
    if (ScrollNewer() == kScrollLeave)
        return true;
    m_bound->ClearPage(upOut);
    ShowCurrent(upIn);
    return false;
}

void CBackLog::Close() {
    if (m_bound) {
        // The bound page leaves with the up tween, then the binding, current page and rendered
        // clones are all dropped.
        m_bound->ClearPage(upOut);
        m_bound.reset();
    }
    m_current = -1;
    ReleaseShownPages();
}

void CBackLog::Bind() {
    // Switches to the scrollable view. Clearing m_laidOut makes the next LayOut treat itself as
    // the first one and scroll to the newest page. With no pages, nothing changes.
    if (m_entries.empty())
        return;
    ReleaseShownPages();
    if (m_bound) {
        m_bound->ClearPageNow();
        m_bound.reset();
    }
    m_current = -1;
    CDisplayObject::SetTop(0);
    m_laidOut = false;
    LayOut();
}

float CBackLog::GetWidth() const {
    return m_template ? m_template->Property().width : 0;
}

float CBackLog::GetHeight() const {
    return m_template ? m_template->Property().height : 0;
}

void CBackLog::SetTop(float value) {
    // Keeps the scroll in [-m_scrollMax, 0]: with m_scrollMax 300, -500 becomes -300 and 20
    // becomes 0.
    CDisplayObject::SetTop(std::clamp(value, -m_scrollMax, 0.0f));
}

void CBackLog::LayOut() {
    const bool first = !m_laidOut;
    // Example: marginTop 10, marginMiddle 5 and page heights 100 and 50 give offsets 10 and 115
    // and y = 165. With marginBottom 5 and a height of 120, total is 170 and m_scrollMax is 50.
    float y = marginTop;
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        if (i > 0)
            y += marginMiddle;
        m_entries[i].page.offset = y;
        y += m_entries[i].page.Height();
    }
    const float total = m_entries.empty() ? 0 : y + marginBottom;
    // Content shorter than the view gives m_scrollMax 0, so it cannot scroll.
    m_scrollMax = std::max(0.0f, total - GetHeight());
    m_laidOut = true;
    // The newest page comes first into view; later pages keep the place the reader scrolled to.
    CDisplayObject::SetTop(first ? -m_scrollMax : std::clamp(GetTop(), -m_scrollMax, 0.0f));
}

void CBackLog::ReleaseShownPages() {
    for (CEntry& entry : m_entries)
        entry.page.shown.reset();
    m_firstShown = -1;
    m_lastShown = -1;
}

void CBackLog::UpdateShownPages() {
    if (!m_template || !m_laidOut)
        return;
    // The top is zero or negative, so the visible band in page coordinates runs from -top to -top
    // + height.
    const float visibleTop = -GetTop();
    const float visibleBottom = visibleTop + GetHeight();
    m_firstShown = -1;
    m_lastShown = -1;
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        CPage& page = m_entries[i].page;
        // The overlap test is strict, so a page that only touches the band's edge is released.
        const bool inside = page.offset < visibleBottom && page.offset + page.Height() > visibleTop;
        if (!inside) {
            page.shown.reset();
            continue;
        }
        if (!page.shown) {
            // Each visible page is rendered once into a clone of the template and kept until it
            // leaves the band. A failed cast skips the page, and it is not counted as shown.
            auto layer = std::dynamic_pointer_cast<CTextLayer>(m_template->Clone(false));
            if (!layer)
                continue;
            RenderPage(m_entries[i].startFonts, m_entries[i].blocks, true, *layer);
            layer->SetTop(page.offset);
            page.shown = std::move(layer);
        }
        // The first and last shown indices bound the loops in OnUpdate and OnDraw; pages in
        // between without a layer are skipped there.
        if (m_firstShown < 0)
            m_firstShown = static_cast<int>(i);
        m_lastShown = static_cast<int>(i);
    }
}

void CBackLog::OnUpdate(const CMatrix2D& world, float alpha, int) {
    // Both update and draw first refresh which pages are shown, since the scroll may have moved
    // since the last frame.
    UpdateShownPages();
    if (m_firstShown < 0)
        return;
    // A voice link's action may change the pages: hold the shown layers while they are visited.
    std::vector<std::shared_ptr<CTextLayer>> shown;
    for (int i = m_firstShown; i <= m_lastShown; ++i)
        if (const auto& layer = m_entries[static_cast<std::size_t>(i)].page.shown)
            shown.push_back(layer);
    for (const auto& layer : shown)
        layer->Update(world, alpha);
}

void CBackLog::OnDraw(const CMatrix2D& world, float alpha, int) {
    UpdateShownPages();
    if (m_firstShown < 0)
        return;
    // Draws the shown pages in index order, from older to newer.
    for (int i = m_firstShown; i <= m_lastShown; ++i)
        if (const auto& layer = m_entries[static_cast<std::size_t>(i)].page.shown)
            layer->Draw(world, alpha);
}

} // namespace velmora
