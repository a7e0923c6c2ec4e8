// The mouse cursor through SDL.
#pragma once

#include "platform/Cursor.h"

namespace velmora {

class CSdlCursor : public ICursor {
public:
    void SetVisible(bool visible) override;
    bool IsVisible() const override;
    void Warp(IPlatformWindow& window, int x, int y) override;
};

} // namespace velmora
