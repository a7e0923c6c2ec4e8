// Tween manager.
#include "display/TweenManager.h"

namespace velmora {

namespace {
int s_nextTweenId = 0;
}

int CTweenManager::Register(std::shared_ptr<ITween> tween) {
    const int id = ++s_nextTweenId;
    (m_updating ? m_incoming : m_running)[id] = std::move(tween);
    return id;
}

std::shared_ptr<ITween> CTweenManager::Find(int id) const {
    if (auto it = m_running.find(id); it != m_running.end())
        return it->second;
    if (auto it = m_incoming.find(id); it != m_incoming.end())
        return it->second;
    return nullptr;
}

void CTweenManager::Stop(int id) {
    if (std::shared_ptr<ITween> tween = Find(id))
        tween->Stop();
}

void CTweenManager::Finish(int id) {
    if (std::shared_ptr<ITween> tween = Find(id))
        tween->Finish();
}

void CTweenManager::Tick(std::uint32_t now) {
    m_updating = true;
    for (auto it = m_running.begin(); it != m_running.end() && !m_clearRequested;) {
        // Nothing erases from or inserts into the running map while it is iterated: new tweens go to the
        // incoming map and a clear waits for the end of the tick.
        if (it->second && !it->second->Update(now))
            ++it;
        else
            it = m_running.erase(it);
    }
    m_updating = false;
    if (m_clearRequested) {
        m_clearRequested = false;
        m_running.clear();
        m_incoming.clear();
        return;
    }
    for (auto& [id, tween] : m_incoming)
        m_running.emplace(id, std::move(tween));
    m_incoming.clear();
}

void CTweenManager::Clear() {
    if (m_updating) {
        m_clearRequested = true;
        return;
    }
    m_running.clear();
    m_incoming.clear();
}

} // namespace velmora
