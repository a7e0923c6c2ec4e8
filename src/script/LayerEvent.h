// The six layer events: the kinds image layers raise and the script machine delivers to their handler blocks.
#pragma once

namespace velmora {

enum ELayerEvent : int {
    kEventClick = 0,
    kEventRollover = 1,
    kEventRollout = 2,
    kEventDragIn = 3,
    kEventDrag = 4,
    kEventDragOut = 5,
    kEventKinds = 6,
};

} // namespace velmora
