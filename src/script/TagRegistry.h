// The tag registry: every tag handler and every operation of the var tag that a subsystem answers, each with the
// place in the source where it was registered (printed by `velmora-tool tags`).
#pragma once

#include "file/StringHash.h"

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace velmora {

class CScriptBlock;

// Where a call was written: Here() as a default argument takes the caller's file and line. (Both compilers evaluate
// __builtin_FILE and __builtin_LINE at the call; std::source_location needs a newer clang than CI's.)
struct CCallSite {
    const char* file;
    int line;
    static constexpr CCallSite Here(const char* file = __builtin_FILE(), int line = __builtin_LINE()) {
        return {file, line};
    }
};

class CTagRegistry {
public:
    // A tag handler receives the prepared block and whether recorded blocks are being replayed after a load.
    using CTagHandler = std::function<void(const CScriptBlock& block, bool restoring)>;
    // A var operation receives the prepared block and the variable name to write under.
    using CVarOperation = std::function<void(const CScriptBlock& block, const std::string& name)>;

    // Where a registration was made: the source file from the repository root ("src/…") and its line.
    struct CSourcePlace {
        std::string file;
        int line = 0;
    };
    struct CTag {
        CTagHandler handler;
        CSourcePlace place;
        // The names of the tag's parameters, for tools that check scripts; empty until it is filled in.
        std::vector<std::string> parameters;
    };
    struct COperation {
        CVarOperation operation;
        CSourcePlace place;
    };
    using CTags = std::unordered_map<std::string, CTag, CStringHasher, std::equal_to<>>;

    // Registering a name again replaces its handler. Register each handler next to its definition: the place
    // recorded is the line of this call.
    void Add(std::string name, CTagHandler handler, CCallSite where = CCallSite::Here());
    void AddVarOperation(std::string name, CVarOperation operation, CCallSite where = CCallSite::Here());

    const CTag* Find(std::string_view name) const;
    bool Contains(std::string_view name) const { return Find(name) != nullptr; }
    // Null when no subsystem answers the name.
    const COperation* FindVarOperation(const std::string& name) const;

    const CTags& Tags() const { return m_tags; }
    const std::map<std::string, COperation>& VarOperations() const { return m_operations; }

    // The registration's file as seen from the repository root, whatever path the compiler was given.
    static CSourcePlace PlaceOf(const char* file, int line);

private:
    CTags m_tags;
    std::map<std::string, COperation> m_operations;
};

} // namespace velmora
