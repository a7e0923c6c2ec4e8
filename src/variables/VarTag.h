// The var tag: assigns a string, or runs one of its named operations, writing results into script variables.
#pragma once

#include <boost/container/flat_map.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace velmora {

class CDynamicVariables;
class CVelmoraVariables;

// The longest string a var result may hold: far beyond any text a game shows, and short of the sizes at which a
// script doubling a string would exhaust memory.
inline constexpr std::size_t kMaxVarStringBytes = std::size_t(64) << 20;
inline constexpr const char* kVarStringTooLong = "文字列が長すぎるため、代入しませんでした（64MiBまで）。";

// The tag block's parameter map (keep the same type as CScriptBlock::CParams, so blocks pass without a copy).
using CVarParams = boost::container::flat_map<std::string, std::string, std::less<>>;

// What the operations need from the engine around them.
struct CVarTagContext {
    CVelmoraVariables& variables;
    const CDynamicVariables& settings;
    // The engine's script message report at level 1 with the tag's block.
    std::function<void(const char* message)> report;
    // The engine's random generator, 0 … 65535.
    std::function<std::int32_t()> random;
    // Whether a file opens through the engine's file access (aliases, loose files, archives).
    std::function<bool(const std::string& file)> fileOpens;
    // Every operation this tag does not have itself (window, layers, sounds, fonts, ...): called with its name; the
    // engine hands it to the subsystem that registered it. An unknown name does nothing.
    std::function<void(const std::string& operation)> subsystem;
};

// Runs the tag with the given (prepared) parameters.
void RunVarTag(const CVarParams& params, CVarTagContext& context);

// The operations of the tag itself, in dispatch order, with the place in the source where each is listed.
struct CVarTagOperation {
    std::string name;
    const char* file; // as the compiler was given it
    int line;
};
std::vector<CVarTagOperation> VarTagOperations();

} // namespace velmora
