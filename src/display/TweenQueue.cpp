// Tween queue.
#include "display/TweenQueue.h"

namespace velmora {

bool CTweenQueue::Update(std::uint32_t now) {
    while (!m_queue.empty()) {
        // Held here so that a handler emptying the queue cannot destroy the tween it is called from.
        std::shared_ptr<ITween> first = m_queue.front();
        if (!first->Update(now))
            return false;
        if (!m_queue.empty() && m_queue.front() == first)
            m_queue.pop_front();
    }
    return true;
}

void CTweenQueue::Stop() {
    std::deque<std::shared_ptr<ITween>> queue;
    queue.swap(m_queue);
    for (const auto& tween : queue)
        tween->Stop();
}

void CTweenQueue::Finish() {
    // Emptied before the end handlers run: one of them may finish this queue again.
    std::deque<std::shared_ptr<ITween>> queue;
    queue.swap(m_queue);
    for (const auto& tween : queue)
        tween->Finish();
}

} // namespace velmora
