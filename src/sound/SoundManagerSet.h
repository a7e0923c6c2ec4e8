// The sound managers that collect each other's finished sounds: starting a sound on any of them reaps all.
#pragma once

#include <algorithm>
#include <vector>

namespace velmora {

class CSoundManager;

class CSoundManagerSet {
public:
    void Add(CSoundManager* manager) { m_managers.push_back(manager); }
    void Remove(CSoundManager* manager) {
        m_managers.erase(std::remove(m_managers.begin(), m_managers.end(), manager), m_managers.end());
    }
    const std::vector<CSoundManager*>& Managers() const { return m_managers; }

private:
    std::vector<CSoundManager*> m_managers;
};

} // namespace velmora
