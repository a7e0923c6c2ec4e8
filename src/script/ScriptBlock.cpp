// CScriptBlock: parameter access.
#include "script/ScriptBlock.h"

namespace velmora {

const std::string* CScriptBlock::FindParam(std::string_view name) const
{
    const auto it = m_params.find(name);
    return it == m_params.end() ? nullptr : &it->second;
}

std::string CScriptBlock::GetParam(std::string_view name, std::string_view def) const
{
    const std::string* value = FindParam(name);
    return value ? *value : std::string(def);
}

void CScriptBlock::SetParam(std::string_view name, std::string value)
{
    if (const auto it = m_params.find(name); it != m_params.end())
        it->second = std::move(value);
    else
        m_params.emplace(std::string(name), std::move(value));
}

} // namespace velmora
