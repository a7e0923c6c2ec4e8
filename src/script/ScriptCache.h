// The script cache: each script parsed once into its blocks and labels, kept until the cache is emptied.
#pragma once

#include "file/StringHash.h"
#include "script/ParsedScript.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace velmora {

using CCachedScript = CParsedScript;

// The block index of a label, or -1.
inline std::int32_t FindLabel(const CParsedScript& script, std::string_view label) {
    const auto it = script.m_labels.find(label);
    return it == script.m_labels.end() ? -1 : it->second;
}

class CScriptCache {
public:
    // Reads a script file's bytes; true on failure (the file cannot be opened).
    using CReader = std::function<bool(const std::string& name, std::string& outBytes)>;
    // Turns a file's bytes into blocks and labels (precompiled or parsed text).
    using CCompiler = std::function<std::shared_ptr<CCachedScript>(const std::string& name, const std::string& bytes)>;

    void SetReader(CReader reader) { m_reader = std::move(reader); }
    void SetCompiler(CCompiler compiler) { m_compiler = std::move(compiler); }

    // The cached script of that name, or of name + ".iet", without loading.
    std::shared_ptr<const CCachedScript> Find(std::string_view name) const;
    // Loads name, or failing that name + ".iet"; outName is the name the script is cached under. Null on failure.
    // outFresh tells whether it was read just now (so its warnings are reported once).
    std::shared_ptr<CCachedScript> Load(const std::string& name, std::string& outName, bool& outFresh);
    // Stores a script directly (scripts built in memory).
    void Store(const std::string& name, std::shared_ptr<CCachedScript> script);
    void Clear() { m_scripts.clear(); }
    std::size_t Size() const { return m_scripts.size(); }

private:
    std::unordered_map<std::string, std::shared_ptr<CCachedScript>, CStringHasher, std::equal_to<>> m_scripts;
    CReader m_reader;
    CCompiler m_compiler;
};

} // namespace velmora
