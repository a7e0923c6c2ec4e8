// CVariables: lookup, assignment and erasure by name or name prefix.
#include "variables/Variables.h"

namespace velmora {

const CVariant* CVariables::Find(std::string_view name) const {
    const auto it = m_table.find(name);
    return it == m_table.end() ? nullptr : &it->second;
}

// An absent name reads as 0 here and as "" in GetString, so these getters cannot tell it apart
// from a stored zero or empty value.
std::int32_t CVariables::GetInteger(std::string_view name) const {
    const CVariant* value = Find(name);
    return value ? value->AsInteger() : 0;
}

std::string CVariables::GetString(std::string_view name) const {
    const CVariant* value = Find(name);
    return value ? value->AsString() : std::string();
}

void CVariables::SetInteger(std::string_view name, std::int32_t value) {
    Slot(name).SetInteger(value);
}

void CVariables::SetString(std::string_view name, std::string_view value) {
    Slot(name).SetString(std::string(value));
}

// The exact name is tried first, and the prefix only when no such variable exists. With both "a"
// and "a.b" present, Erase("a") removes "a" alone.
void CVariables::Erase(std::string_view name) {
    if (name.empty()) {
        m_table.clear();
        return;
    }
    if (const auto it = m_table.find(name); it != m_table.end()) {
        m_table.erase(it);
        return;
    }
    const std::string prefix = std::string(name) + ".";
    EraseIf([&](const std::string& key) { return key.starts_with(prefix); });
}

// Creates a default variant, the integer 0, when the name is absent.
CVariant& CVariables::Slot(std::string_view name) {
    if (const auto it = m_table.find(name); it != m_table.end())
        return it->second;
    return m_table.emplace(std::string(name), CVariant()).first->second;
}

void CVariables::EraseIf(const std::function<bool(const std::string&)>& predicate) {
    for (auto it = m_table.begin(); it != m_table.end();) {
        // erase returns the next iterator, which keeps the loop valid while entries are removed.
        if (predicate(it->first))
            it = m_table.erase(it);
        else
            ++it;
    }
}

} // namespace velmora
