// Roles (advance, backlog, auto mode, ...) mapped to sets of key indexes, and the role queries the engine asks.
#pragma once

#include "script/KeyIndex.h"

#include <map>
#include <set>
#include <vector>

namespace velmora {

class CInputBase;

class CKeyConfig {
public:
    class CRole {
    public:
        std::set<int> keys;
        bool wheelUp = false;
        bool wheelDown = false;
        friend bool operator==(const CRole&, const CRole&) = default;
    };

    virtual ~CKeyConfig() = default;

    // Empties the role, then adds each key; 136 and 137 become the wheel flags.
    void SetRole(int role, const std::vector<int>& keys);
    // Null when the role was never defined (it then has no keys).
    const CRole* FindRole(int role) const;
    const std::map<int, CRole>& GetRoles() const { return m_roles; }
    void Clear() { m_roles.clear(); }
    void SetDefaultRoles();

    // Queries read the given input object; the short forms read the process-wide one (false when there is none).
    bool IsRoleDecided(CInputBase& input, int role) const;
    bool IsRoleHeld(CInputBase& input, int role) const;
    // Alt+Enter switches the screen mode, so it must not also fire a role that holds Enter.
    bool IsRoleDecidedNoAltEnter(CInputBase& input, int role) const;
    bool IsRoleDecided(int role) const;
    bool IsRoleHeld(int role) const;
    bool IsRoleDecidedNoAltEnter(int role) const;

protected:
    std::map<int, CRole>& MutableRoles() { return m_roles; }

private:
    std::map<int, CRole> m_roles;
};

} // namespace velmora
