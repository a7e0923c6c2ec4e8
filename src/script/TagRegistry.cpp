// The tag registry.
#include "script/TagRegistry.h"

namespace velmora {

void CTagRegistry::Add(std::string name, CTagHandler handler, std::source_location where) {
    m_tags[std::move(name)] = CTag{std::move(handler), PlaceOf(where), {}};
}

void CTagRegistry::AddVarOperation(std::string name, CVarOperation operation, std::source_location where) {
    m_operations[std::move(name)] = COperation{std::move(operation), PlaceOf(where)};
}

const CTagRegistry::CTag* CTagRegistry::Find(std::string_view name) const {
    const auto it = m_tags.find(name);
    return it == m_tags.end() ? nullptr : &it->second;
}

const CTagRegistry::COperation* CTagRegistry::FindVarOperation(const std::string& name) const {
    const auto it = m_operations.find(name);
    return it == m_operations.end() ? nullptr : &it->second;
}

CTagRegistry::CSourcePlace CTagRegistry::PlaceOf(const std::source_location& where) {
    // The compiler may have been given an absolute path or one relative to the build folder; the part from the
    // last "src/" folder on is the same in both.
    std::string file = where.file_name();
    for (char& c : file)
        if (c == '\\')
            c = '/';
    const std::size_t src = file.rfind("/src/");
    if (src != std::string::npos)
        file.erase(0, src + 1);
    return {std::move(file), static_cast<int>(where.line())};
}

} // namespace velmora
