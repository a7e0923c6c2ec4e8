// CVelmoraVariables: the engine's variable store with name spaces, local scopes and global change tracking.
#pragma once

#include "file/Serializable.h"
#include "variables/Compute.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

class CVelmoraVariables : public CCompute, public ISerializable {
public:
    using CStringMap = std::map<std::string, std::string>;

    CVelmoraVariables() = default;
    CVelmoraVariables(const CVelmoraVariables& other);
    CVelmoraVariables& operator=(const CVelmoraVariables& other);

    // The innermost local scope answers for the names it holds; outer scopes are never consulted.
    const CVariant* Find(std::string_view name) const override;
    // Always the main table; a real change to a "g." name marks the global data as changed.
    void SetInteger(std::string_view name, std::int32_t value) override;
    void SetString(std::string_view name, std::string_view value) override;
    // An empty name keeps the "s." variables.
    void Erase(std::string_view name) override;
    // Erases every variable outside the "g." and "s." name spaces.
    void ClearGameVariables();

    void PushScope();
    void PopScope();
    // Null when no local scope is open.
    CVelmoraVariables* InnermostScope();
    std::size_t ScopeCount() const { return m_scopes.size(); }

    bool IsGlobalChanged() const { return m_globalChanged; }
    void SetGlobalChanged(bool changed) { m_globalChanged = changed; }

    // String forms of the main table's variables whose names begin with `prefix` ("g.", "s.").
    CStringMap CollectNameSpace(std::string_view prefix) const;
    // The game variables: names outside "g.", "s." and "t.".
    CStringMap CollectGameVariables() const;
    // Sets every entry as a string in the main table.
    void SetStrings(const CStringMap& values);
    // The saved game's part: clears the game variables, sets the loaded ones as strings, replaces the local scopes.
    void RestoreGame(const CStringMap& values, std::vector<std::unique_ptr<CVelmoraVariables>> scopes);
    const std::vector<std::unique_ptr<CVelmoraVariables>>& Scopes() const { return m_scopes; }

    // The saved game's part: key 1 the game variables as strings, key 2 the local scopes, each a record of its own.
    void Serialize(CSerializer& serializer) const override;
    void Deserialize(CSerializer& serializer) override;

private:
    std::vector<std::unique_ptr<CVelmoraVariables>> m_scopes;
    bool m_globalChanged = false;
};

} // namespace velmora
