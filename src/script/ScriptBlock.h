// CScriptBlock: one parsed unit of a script (tag name, ordered parameters, source line).
#pragma once

#include "file/Serializable.h"

#include <boost/container/flat_map.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace velmora {

// Names the parser gives its own blocks; the 0x0B byte cannot be written in a script.
inline constexpr std::string_view kHiddenGoto = "\x0Bgoto";
inline constexpr std::string_view kHiddenIndex = "\x0Bindex";
inline constexpr std::string_view kPrintTag = "print";
inline constexpr std::string_view kPrintData = "data";

class CScriptBlock : public ISerializable {
public:
    // Ordered by byte-wise comparison of the names. A sorted vector: blocks have few parameters, and one
    // allocation per block instead of one per parameter keeps parsing fast.
    using CParams = boost::container::flat_map<std::string, std::string, std::less<>>;

    CScriptBlock() = default;
    CScriptBlock(std::string name, CParams params, std::int32_t line)
        : m_name(std::move(name)), m_params(std::move(params)), m_line(line) {}
    ~CScriptBlock() override = default;
    CScriptBlock(const CScriptBlock&) = default;
    CScriptBlock& operator=(const CScriptBlock&) = default;
    CScriptBlock(CScriptBlock&&) noexcept = default;
    CScriptBlock& operator=(CScriptBlock&&) noexcept = default;

    const std::string& Name() const { return m_name; }
    void SetName(std::string name) { m_name = std::move(name); }
    const CParams& Params() const { return m_params; }
    CParams& Params() { return m_params; }
    // Null when the block has no such parameter.
    const std::string* FindParam(std::string_view name) const;
    // The value, or `def` when absent.
    std::string GetParam(std::string_view name, std::string_view def = {}) const;
    bool HasParam(std::string_view name) const { return FindParam(name) != nullptr; }
    void SetParam(std::string_view name, std::string value);

    // Blocks built by the Lua host name their Lua source here and carry a negative line.
    const std::string& SourceFile() const;
    void SetSourceFile(std::string file);
    std::int32_t Line() const { return m_line; }
    void SetLine(std::int32_t line) { m_line = line; }

    // Key 2 line, key 3 name, key 4 parameters; the source file is not saved. Reading also accepts the older form
    // with key 1 = 0, a text run whose text was kept in the name.
    void Serialize(CSerializer& serializer) const override;
    void Deserialize(CSerializer& serializer) override;

    // Same line, name and parameters; the source file does not count (it finds a saved position again).
    bool operator==(const CScriptBlock& other) const {
        return m_line == other.m_line && m_name == other.m_name && m_params == other.m_params;
    }

private:
    std::string m_name;
    CParams m_params;
    // Shared and usually null: only blocks built by the Lua host have one, and parsed scripts hold many blocks.
    std::shared_ptr<const std::string> m_sourceFile;
    std::int32_t m_line = 0;
};

} // namespace velmora
