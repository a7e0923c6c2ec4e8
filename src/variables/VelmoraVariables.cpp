// CVelmoraVariables: scope lookup, change tracking and the name-space rules of clearing and saving.
#include "variables/VelmoraVariables.h"

#include "file/Serializer.h"

#include <algorithm>

namespace velmora {

namespace {

// The field keys of the saved record; Serialize and Deserialize must agree on them.
enum : std::int32_t { kKeyVariables = 1, kKeyScopes = 2 };

// Also true for names with no dot at all.
bool IsGameName(const std::string& name) {
    return !name.starts_with("g.") && !name.starts_with("s.") && !name.starts_with("t.");
}

} // namespace

// Scopes are owned through unique_ptr, so each is deep-copied, along with its own scopes through
// this same constructor.
CVelmoraVariables::CVelmoraVariables(const CVelmoraVariables& other)
    : CCompute(other), m_globalChanged(other.m_globalChanged) {
    for (const auto& scope : other.m_scopes)
        m_scopes.push_back(std::make_unique<CVelmoraVariables>(*scope));
}

// The whole deep copy is built before anything in this object is replaced.
CVelmoraVariables& CVelmoraVariables::operator=(const CVelmoraVariables& other) {
    if (this != &other) {
        CVelmoraVariables copy(other);
        CCompute::operator=(copy);
        m_scopes = std::move(copy.m_scopes);
        m_globalChanged = copy.m_globalChanged;
    }
    return *this;
}

// The scope is asked through CVariables::Find, so only its own table answers and none of its
// nested scopes.
const CVariant* CVelmoraVariables::Find(std::string_view name) const {
    if (!m_scopes.empty()) {
        if (const CVariant* local = m_scopes.back()->CVariables::Find(name))
            return local;
    }
    return CVariables::Find(name);
}

// The comparison looks at the main table only. An equal numeric value, such as a held string
// "0x10" set to 16, leaves the stored form untouched and the flag clear. Writes never reach a
// scope, so a name the innermost scope holds keeps reading the scope's value.
void CVelmoraVariables::SetInteger(std::string_view name, std::int32_t value) {
    if (const CVariant* current = CVariables::Find(name); current && current->EqualsInteger(value))
        return;
    if (name.starts_with("g."))
        m_globalChanged = true;
    CVariables::SetInteger(name, value);
}

// An integer 5 set to the string "5" compares equal and stays an integer.
void CVelmoraVariables::SetString(std::string_view name, std::string_view value) {
    if (const CVariant* current = CVariables::Find(name); current && current->AsString() == value)
        return;
    if (name.starts_with("g."))
        m_globalChanged = true;
    CVariables::SetString(name, value);
}

void CVelmoraVariables::Erase(std::string_view name) {
    if (name.empty())
        EraseIf([](const std::string& key) { return !key.starts_with("s."); });
    else
        CVariables::Erase(name);
}

void CVelmoraVariables::ClearGameVariables() {
    // Unlike CollectGameVariables, this also removes "t." names.
    EraseIf([](const std::string& key) { return !key.starts_with("g.") && !key.starts_with("s."); });
}

// Each new scope starts empty and sees nothing from the scope below it.
void CVelmoraVariables::PushScope() {
    m_scopes.push_back(std::make_unique<CVelmoraVariables>());
}

void CVelmoraVariables::PopScope() {
    if (!m_scopes.empty())
        m_scopes.pop_back();
}

CVelmoraVariables* CVelmoraVariables::InnermostScope() {
    return m_scopes.empty() ? nullptr : m_scopes.back().get();
}

CVelmoraVariables::CStringMap CVelmoraVariables::CollectNameSpace(std::string_view prefix) const {
    CStringMap result;
    // The main table only; the map returns the names in sorted order.
    for (const auto& [name, value] : m_table)
        if (name.starts_with(prefix))
            result.emplace(name, value.AsString());
    return result;
}

CVelmoraVariables::CStringMap CVelmoraVariables::CollectGameVariables() const {
    CStringMap result;
    for (const auto& [name, value] : m_table)
        if (IsGameName(name))
            result.emplace(name, value.AsString());
    return result;
}

void CVelmoraVariables::SetStrings(const CStringMap& values) {
    for (const auto& [name, value] : values)
        SetString(name, value);
}

// Leaves the global-changed flag as it was.
void CVelmoraVariables::RestoreGame(const CStringMap& values, std::vector<std::unique_ptr<CVelmoraVariables>> scopes) {
    ClearGameVariables();
    // Stored directly: the comparison in SetString would keep an equal integer and a load must leave strings.
    for (const auto& [name, value] : values)
        Slot(name).SetString(value);
    m_scopes = std::move(scopes);
}

void CVelmoraVariables::Serialize(CSerializer& serializer) const {
    serializer.Put(kKeyVariables, CollectGameVariables());
    serializer.BeginField(kKeyScopes);
    serializer.Write(static_cast<std::int32_t>(m_scopes.size()));
    // Each scope writes itself, nested scopes included, through this same Serialize.
    for (const auto& scope : m_scopes)
        serializer.WriteObject(*scope);
}

void CVelmoraVariables::Deserialize(CSerializer& serializer) {
    CStringMap values;
    serializer.Get(kKeyVariables, values);
    std::vector<std::unique_ptr<CVelmoraVariables>> scopes;
    std::int32_t count = 0;
    // When the key is absent or the count is not positive, there are no scopes, but the variables
    // are still restored.
    if (!serializer.SeekField(kKeyScopes) && !serializer.Read(count) && count > 0) {
        // Every scope is a table entry of its own, which bounds a count read from a damaged file.
        const std::size_t limit = std::min<std::size_t>(
            static_cast<std::size_t>(count), serializer.IsPlain() ? serializer.Remaining() : serializer.ScopesLeft());
        for (std::size_t i = 0; i < limit; ++i) {
            auto scope = std::make_unique<CVelmoraVariables>();
            serializer.ReadObject(*scope);
            scopes.push_back(std::move(scope));
        }
    }
    RestoreGame(values, std::move(scopes));
}

} // namespace velmora
