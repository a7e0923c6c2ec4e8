// Cursor of the headless backend: remembers visibility; warping moves the pointer of a headless window.
#pragma once

#include "platform/Cursor.h"
#include "platform/WindowTypes.h"

namespace velmora {

class CHeadlessCursor : public ICursor {
public:
    void SetVisible(bool visible) override { m_visible = visible; }
    bool IsVisible() const override { return m_visible; }
    void Warp(IPlatformWindow& window, int x, int y) override;
    CWindowPosition LastWarp() const { return m_lastWarp; }

private:
    bool m_visible = true;
    CWindowPosition m_lastWarp;
};

} // namespace velmora
