// CVariables: a hash table of named script values.
#pragma once

#include "file/StringHash.h"
#include "variables/Variant.h"

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace velmora {

class CVariables {
public:
    using CTable = std::unordered_map<std::string, CVariant, CStringHasher, std::equal_to<>>;

    virtual ~CVariables() = default;

    // The value, or null when the name is not known.
    virtual const CVariant* Find(std::string_view name) const;
    virtual std::int32_t GetInteger(std::string_view name) const;
    virtual std::string GetString(std::string_view name) const;
    virtual void SetInteger(std::string_view name, std::int32_t value);
    virtual void SetString(std::string_view name, std::string_view value);
    // Empty name: everything. A known name: that variable. Otherwise every variable below name + ".".
    virtual void Erase(std::string_view name);

    const CTable& Table() const { return m_table; }
    std::size_t Size() const { return m_table.size(); }

protected:
    CVariant& Slot(std::string_view name);
    void EraseIf(const std::function<bool(const std::string&)>& predicate);

    CTable m_table;
};

} // namespace velmora
