// CTweenQueue: tweens played one after another as one tween (what tweenset ... /tweenset builds).
#pragma once

#include <deque>
#include <memory>

#include "display/ITween.h"

namespace velmora {

class CTweenQueue : public ITween {
public:
    void Append(std::shared_ptr<ITween> tween) { m_queue.push_back(std::move(tween)); }
    bool IsEmpty() const { return m_queue.empty(); }
    std::size_t Size() const { return m_queue.size(); }
    const std::deque<std::shared_ptr<ITween>>& Tweens() const { return m_queue; }

    // The next tween starts in the same call in which the previous one finishes, after its own delay.
    bool Update(std::uint32_t now) override;
    void Stop() override;
    void Finish() override;

private:
    std::deque<std::shared_ptr<ITween>> m_queue;
};

} // namespace velmora
