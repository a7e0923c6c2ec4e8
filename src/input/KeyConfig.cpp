// Roles (advance, backlog, auto mode, ...) mapped to sets of key indexes, and the role queries the engine asks.
#include "input/KeyConfig.h"

#include "input/InputBase.h"
#include "script/KeyIndex.h"

namespace velmora {
namespace {

constexpr int kWheelUp = kKeyWheelUp;
constexpr int kWheelDown = kKeyWheelDown;

// Keys of role 4 (show the hidden window), which also stop auto mode by click and command skip.
const std::vector<int> kAnyKey{1,   2,   13,  16,  17,  27,  32,  38,       40,        65,
                               139, 140, 143, 151, 152, 153, 154, kWheelUp, kWheelDown};

// One default entry: a role and the keys SetDefaultRoles gives it, wheel keys included.
struct CDefaultRole {
    int role;
    std::vector<int> keys;
};

const std::vector<CDefaultRole>& DefaultRoles() {
    // Built once on the first call; the two avoid roles get no keys, so FindRole returns them but
    // every query on them is false.
    static const std::vector<CDefaultRole> roles{
        {kRoleAdvance, {1, 13, kWheelDown}},
        {kRoleMenuOpen, {2, 27, 139}},
        {kRoleMenuLeave, {2, 27, 139}},
        {kRoleHide, {32, 154}},
        {kRoleShow, kAnyKey},
        {kRoleBackLogOpen, {38, 151, kWheelUp}},
        {kRoleBackLogClose, {2, 27, 139}},
        {kRoleBackLogOlder, {38, 151, kWheelUp}},
        {kRoleBackLogNewer, {40, 153, kWheelDown}},
        {kRoleAutoModeStart, {65, 143}},
        {kRoleAutoModeStopByClick, kAnyKey},
        {kRoleAutoModeStop, {2, 16, 17, 27, 32, 38, 40, 65, 139, 140, 143, 151, 152, 153, 154, kWheelUp}},
        {kRoleCommandSkipStart, {16, 152}},
        {kRoleCommandSkipStop, kAnyKey},
        {kRoleControlSkip, {17, 140}},
        {kRoleAvoidShow, {}},
        {kRoleAvoidHide, {}},
    };
    return roles;
}

} // namespace

void CKeyConfig::SetRole(int role, const std::vector<int>& keys) {
    // operator[] creates the role when absent, and assigning a fresh CRole drops earlier keys and
    // wheel flags, so SetRole replaces rather than adds.
    CRole& entry = m_roles[role];
    entry = CRole{};
    for (const int key : keys) {
        // Wheel keys never enter the key set and duplicates collapse, e.g. {1, 1, kKeyWheelUp}
        // leaves keys {1} with wheelUp true.
        if (key == kKeyWheelUp)
            entry.wheelUp = true;
        else if (key == kKeyWheelDown)
            entry.wheelDown = true;
        else
            entry.keys.insert(key);
    }
}

const CKeyConfig::CRole* CKeyConfig::FindRole(int role) const {
    const auto it = m_roles.find(role);
    return it == m_roles.end() ? nullptr : &it->second;
}

void CKeyConfig::SetDefaultRoles() {
    // Clearing first removes roles missing from the default list, so the result equals the
    // defaults exactly.
    m_roles.clear();
    for (const CDefaultRole& role : DefaultRoles())
        SetRole(role.role, role.keys);
}

bool CKeyConfig::IsRoleDecided(CInputBase& input, int role) const {
    const CRole* entry = FindRole(role);
    if (!entry)
        return false;
    // Any one key of the role suffices; wheel directions are checked through the flags only, since
    // SetRole keeps them out of keys.
    for (const int key : entry->keys) {
        if (input.IsDecide(key))
            return true;
    }
    return (entry->wheelUp && input.IsDecide(kKeyWheelUp)) || (entry->wheelDown && input.IsDecide(kKeyWheelDown));
}

bool CKeyConfig::IsRoleHeld(CInputBase& input, int role) const {
    const CRole* entry = FindRole(role);
    if (!entry)
        return false;
    // Same search as IsRoleDecided but with IsDown, so it stays true for as long as any key of the
    // role is held.
    for (const int key : entry->keys) {
        if (input.IsDown(key))
            return true;
    }
    return (entry->wheelUp && input.IsDown(kKeyWheelUp)) || (entry->wheelDown && input.IsDown(kKeyWheelDown));
}

bool CKeyConfig::IsRoleDecidedNoAltEnter(CInputBase& input, int role) const {
    const CRole* entry = FindRole(role);
    // When the role holds Enter, Alt is down and Enter decides, the whole role answers false this
    // frame, even if another of its keys also decided.
    if (entry && entry->keys.count(kKeyEnter) != 0 && input.IsDown(kKeyAlt) && input.IsDecide(kKeyEnter))
        return false;
    return IsRoleDecided(input, role);
}

bool CKeyConfig::IsRoleDecided(int role) const {
    // Reads the first input object constructed; with none the query is false.
    CInputBase* input = CInputBase::Instance();
    return input && IsRoleDecided(*input, role);
}

bool CKeyConfig::IsRoleHeld(int role) const {
    CInputBase* input = CInputBase::Instance();
    return input && IsRoleHeld(*input, role);
}

bool CKeyConfig::IsRoleDecidedNoAltEnter(int role) const {
    CInputBase* input = CInputBase::Instance();
    return input && IsRoleDecidedNoAltEnter(*input, role);
}

} // namespace velmora
