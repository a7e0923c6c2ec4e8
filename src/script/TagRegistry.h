// The tag registry: every tag handler and every operation of the var tag that a subsystem answers, each with the
// place in the source where it was registered (printed by `velmora-tool tags`).
#pragma once

#include "file/StringHash.h"

#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <span>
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

// The parameter names a tag takes, declared with its registration so the engine and the checker read one list. A tag
// that passes its parameters on (to a macro, a Lua function, a native library) takes any names.
class CTagParameters {
public:
    CTagParameters(std::initializer_list<std::string_view> names) : m_names(names.begin(), names.end()) {}
    // The parameters of an event-handler target; with `handler` the whole block goes on to that tag, so then any
    // names are allowed.
    static CTagParameters Target(std::initializer_list<std::string_view> own = {}) {
        CTagParameters target(own);
        for (const char* name : {"file", "label", "call", "handler"})
            target.m_names.emplace_back(name);
        target.m_passOn = "handler";
        return target;
    }
    // A shared vocabulary and the tag's own names.
    static CTagParameters Of(std::span<const std::string_view> shared,
                             std::initializer_list<std::string_view> own = {}) {
        CTagParameters parameters(own);
        parameters.m_names.insert(parameters.m_names.end(), shared.begin(), shared.end());
        return parameters;
    }
    static CTagParameters Any() {
        CTagParameters any{};
        any.m_any = true;
        return any;
    }

    bool TakesAny() const { return m_any; }
    // The parameter that, when present, passes the block on whole (empty: none).
    const std::string& PassOn() const { return m_passOn; }
    bool Takes(std::string_view name) const;
    const std::vector<std::string>& Names() const { return m_names; }

private:
    std::vector<std::string> m_names;
    std::string m_passOn;
    bool m_any = false;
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
        // What the tag was declared to take; unset for a tag registered without a declaration.
        std::optional<CTagParameters> parameters;
    };
    struct COperation {
        CVarOperation operation;
        CSourcePlace place;
    };
    using CTags = std::unordered_map<std::string, CTag, CStringHasher, std::equal_to<>>;

    // Registering a name again replaces its handler. Register each handler next to its definition: the place
    // recorded is the line of this call.
    void Add(std::string name, CTagParameters parameters, CTagHandler handler, CCallSite where = CCallSite::Here());
    // Without a declaration the checker cannot tell a mistyped parameter; a test lists such tags.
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
