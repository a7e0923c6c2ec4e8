// CScriptBlock: parameter access.
#include "script/ScriptBlock.h"

#include "file/Serializer.h"

namespace velmora {

const std::string& CScriptBlock::SourceFile() const {
    // The static empty string gives a stable reference to return when the block has no source
    // file.
    static const std::string kNone;
    return m_sourceFile ? *m_sourceFile : kNone;
}

void CScriptBlock::SetSourceFile(std::string file) {
    // An empty name leaves the pointer null, so blocks without a source file carry no allocation.
    if (file.empty())
        m_sourceFile.reset();
    else
        m_sourceFile = std::make_shared<const std::string>(std::move(file));
}

const std::string* CScriptBlock::FindParam(std::string_view name) const {
    const auto it = m_params.find(name);
    return it == m_params.end() ? nullptr : &it->second;
}

std::string CScriptBlock::GetParam(std::string_view name, std::string_view def) const {
    const std::string* value = FindParam(name);
    return value ? *value : std::string(def);
}

void CScriptBlock::SetParam(std::string_view name, std::string value) {
    // An existing value is replaced in place; otherwise a new key is inserted into the sorted map.
    if (const auto it = m_params.find(name); it != m_params.end())
        it->second = std::move(value);
    else
        m_params.emplace(std::string(name), std::move(value));
}

namespace {
enum : std::int32_t { kKeyKind = 1, kKeyLine = 2, kKeyName = 3, kKeyParams = 4 };
} // namespace

void CScriptBlock::Serialize(CSerializer& serializer) const {
    // Key 1 is never written, so saved blocks are always read back in the current form.
    serializer.Put(kKeyLine, m_line);
    serializer.Put(kKeyName, m_name);
    serializer.Put(kKeyParams, m_params);
}

void CScriptBlock::Deserialize(CSerializer& serializer) {
    serializer.Get(kKeyLine, m_line);
    serializer.Get(kKeyName, m_name);
    serializer.Get(kKeyParams, m_params);
    // Starts at -1 so that only a stored 0 turns the block into the older text-run form.
    std::int32_t kind = -1;
    serializer.Get(kKeyKind, kind);
    if (kind == 0) {
        // In the older form the name held the text, so it is moved into the data parameter before
        // the name becomes "print".
        SetParam(kPrintData, std::move(m_name));
        m_name = std::string(kPrintTag);
    }
}

} // namespace velmora
