// The key table every input query reads: five-state keys, repeat delay, injected key queues and the mouse point.
#include "input/InputBase.h"

namespace velmora {

// The first CInputBase constructed becomes s_instance; later ones do not replace it, and a
// destructor clears it only if it holds that object.
CInputBase* CInputBase::s_instance = nullptr;

CInputBase::CInputBase() {
    if (!s_instance)
        s_instance = this;
}

CInputBase::~CInputBase() {
    if (s_instance == this)
        s_instance = nullptr;
}

// At most one injected state is taken per key per update. SetKey(key, true) queues Pressed then
// Held over two updates, after which the empty queue leaves the key Held.
void CInputBase::Update(std::uint32_t) {
    for (int key = 0; key < kVirtualKeyCount; ++key) {
        auto& queue = m_injected[key];
        if (queue.empty())
            continue;
        m_states[key] = queue.front();
        queue.pop_front();
    }
}

void CInputBase::Reset() {
    m_states.fill(kStateUp);
    m_pressTimes.fill(0);
    for (auto& queue : m_injected)
        queue.clear();
    m_heldByInjection.fill(false);
}

// From Up or Released, a down key becomes Pressed and its time is recorded. With repeatDelay 500
// and a press at 1000, the key is Held at 1400 and Repeat from 1501 on, since pressTime is not
// reset.
std::uint8_t CInputBase::Step(std::uint8_t state, bool down, std::uint32_t& pressTime, std::uint32_t now,
                              int repeatDelay) {
    if (!down)
        return (state == kStatePressed || state == kStateHeld || state == kStateRepeat) ? kStateReleased : kStateUp;
    if (state == kStateUp || state == kStateReleased) {
        pressTime = now;
        return kStatePressed;
    }
    // Unsigned difference so that a clock wrapping past 2^32 ms does not freeze the repeat.
    return (now - pressTime > static_cast<std::uint32_t>(repeatDelay)) ? kStateRepeat : kStateHeld;
}

int CInputBase::GetState(int key) const {
    return IsVirtualKey(key) ? m_states[key] : static_cast<int>(kStateUp);
}

// True only when every key is Up and no injected state is still queued.
bool CInputBase::IsSettled() const {
    for (int key = 0; key < kVirtualKeyCount; ++key)
        if (m_states[key] != kStateUp || !m_injected[key].empty())
            return false;
    return true;
}

bool CInputBase::HasInjectedStates(int key) const {
    return IsVirtualKey(key) && !m_injected[key].empty();
}

bool CInputBase::IsHeldByInjection(int key) const {
    return IsVirtualKey(key) && m_heldByInjection[key];
}

bool CInputBase::IsPush(int key) {
    const int state = GetState(key);
    return state == kStatePressed || state == kStateRepeat;
}

bool CInputBase::IsDown(int key) {
    const int state = GetState(key);
    return state == kStatePressed || state == kStateHeld || state == kStateRepeat;
}

bool CInputBase::IsDownEdge(int key) {
    return GetState(key) == kStatePressed;
}

bool CInputBase::IsUpEdge(int key) {
    return GetState(key) == kStateReleased;
}

// While injected states are pending, a decision waits for the release edge; otherwise it fires on
// the press edge.
bool CInputBase::IsDecide(int key) {
    return HasInjectedStates(key) ? IsUpEdge(key) : IsDownEdge(key);
}

bool CInputBase::IsMouseInRect(const TInputRect<float>& rect) {
    return rect.Contains(GetMousePoint());
}

bool CInputBase::IsMouseInClient() {
    const TInputPoint<int> point = GetMousePointInt();
    return point.x >= 0 && point.y >= 0;
}

TInputPoint<float> CInputBase::GetMousePoint() {
    return m_mousePoint;
}

TInputPoint<int> CInputBase::GetMousePointInt() {
    return m_mousePointInt;
}

void CInputBase::SetRepeatDelay(int milliseconds) {
    m_repeatDelay = milliseconds < 0 ? 0 : milliseconds;
}

void CInputBase::SetOffset(float x, float y) {
    m_offsetX = x;
    m_offsetY = y;
}

// m_heldByInjection stops CInput::Update from stepping the key from physical state, so an injected
// hold lasts until it is released or reset.
void CInputBase::SetKey(int key, bool down) {
    if (!IsVirtualKey(key))
        return;
    auto& queue = m_injected[key];
    if (down) {
        queue.push_back(kStatePressed);
        queue.push_back(kStateHeld);
    } else {
        queue.push_back(kStateReleased);
        queue.push_back(kStateUp);
    }
    m_heldByInjection[key] = down;
}

void CInputBase::ClickKey(int key) {
    if (!IsVirtualKey(key))
        return;
    auto& queue = m_injected[key];
    queue.push_back(kStatePressed);
    queue.push_back(kStateReleased);
    queue.push_back(kStateUp);
}

// Pending states are dropped and one Up is queued, so the key reads Up from the next Update.
void CInputBase::ResetKey(int key) {
    if (!IsVirtualKey(key))
        return;
    auto& queue = m_injected[key];
    queue.clear();
    queue.push_back(kStateUp);
    m_heldByInjection[key] = false;
}

// With offset 10 and scale 0.5, client x 110 maps to (110 - 10) * 0.5 = 50.
TInputPoint<float> CInputBase::ClientToGame(TInputPoint<int> clientPoint) const {
    return {(static_cast<float>(clientPoint.x) - m_offsetX) * m_scale,
            (static_cast<float>(clientPoint.y) - m_offsetY) * m_scale};
}

void CInputBase::SetMousePoint(TInputPoint<int> clientPoint) {
    m_mousePointInt = clientPoint;
    m_mousePoint = ClientToGame(clientPoint);
}

} // namespace velmora
