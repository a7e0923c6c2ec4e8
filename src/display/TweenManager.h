// The tween manager: every running tween by id, advanced once per frame with the engine clock. Tweens made
// while it advances wait in an incoming map until the tick ends, so end handlers may start new tweens.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "display/ITween.h"
#include "display/VelmoraLayer.h"

namespace velmora {

class CTweenManager : public ILayerHost {
public:
    using CTweens = std::unordered_map<int, std::shared_ptr<ITween>>;

    // Takes the tween and returns its id, the next of a process-wide counter.
    int Register(std::shared_ptr<ITween> tween);
    // The running map first, then the incoming map; null when the id is not registered.
    std::shared_ptr<ITween> Find(int id) const;
    // A stopped or finished tween stays registered until its next update reports it finished.
    void Stop(int id);
    void Finish(int id);
    void Tick(std::uint32_t now);
    // Drops every tween without applying or finishing anything (engine reset).
    void Clear();

    std::size_t Count() const { return m_running.size() + m_incoming.size(); }
    bool IsTicking() const { return m_updating; }
    const CTweens& Running() const { return m_running; }
    const CTweens& Incoming() const { return m_incoming; }

    bool IsTweenRunning(int id) const override { return Find(id) != nullptr; }
    void StopTween(int id) override { Stop(id); }
    void FinishTween(int id) override { Finish(id); }

private:
    CTweens m_running;
    CTweens m_incoming;
    bool m_updating = false;
    bool m_clearRequested = false;
};

} // namespace velmora
