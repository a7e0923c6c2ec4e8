// The tag registry.
#include "script/TagRegistry.h"

#include <algorithm>

namespace velmora {

bool CTagParameters::Takes(std::string_view name) const {
    return m_any || std::find(m_names.begin(), m_names.end(), name) != m_names.end();
}

void CTagRegistry::Add(std::string name, CTagParameters parameters, CTagHandler handler, CCallSite where) {
    m_tags[std::move(name)] = CTag{std::move(handler), PlaceOf(where.file, where.line), std::move(parameters)};
}

void CTagRegistry::Add(std::string name, CTagHandler handler, CCallSite where) {
    m_tags[std::move(name)] = CTag{std::move(handler), PlaceOf(where.file, where.line), std::nullopt};
}

void CTagRegistry::AddVarOperation(std::string name, CVarOperation operation, CCallSite where) {
    m_operations[std::move(name)] = COperation{std::move(operation), PlaceOf(where.file, where.line)};
}

const CTagRegistry::CTag* CTagRegistry::Find(std::string_view name) const {
    const auto it = m_tags.find(name);
    return it == m_tags.end() ? nullptr : &it->second;
}

const CTagRegistry::COperation* CTagRegistry::FindVarOperation(const std::string& name) const {
    const auto it = m_operations.find(name);
    return it == m_operations.end() ? nullptr : &it->second;
}

CTagRegistry::CSourcePlace CTagRegistry::PlaceOf(const char* path, int line) {
    // The compiler may have been given an absolute path or one relative to the build folder; the part from the
    // last "src/" folder on is the same in both.
    std::string file = path ? path : "";
    for (char& c : file)
        if (c == '\\')
            c = '/';
    const std::size_t src = file.rfind("/src/");
    if (src != std::string::npos)
        file.erase(0, src + 1);
    return {std::move(file), line};
}

} // namespace velmora
