// The var tag: assigns a string, or runs one of its named operations, writing results into script variables.
#pragma once

#include <boost/container/flat_map.hpp>

#include <cstdint>
#include <functional>
#include <string>

namespace velmora {

class CDynamicVariables;
class CVelmoraVariables;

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
    // The operations that query subsystems (window, layers, sounds, fonts, ...): called with the operation name; the
    // engine hands it to the subsystem that answers it, or reports that none does.
    std::function<void(const std::string& operation)> unavailable;
};

// Runs the tag with the given (prepared) parameters.
void RunVarTag(const CVarParams& params, CVarTagContext& context);

} // namespace velmora
