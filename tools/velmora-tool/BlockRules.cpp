// The checker's rules for one block's parameters.
#include "BlockRules.h"

#include "display/Easing.h"
#include "script/ScriptBlock.h"
#include "script/TagRegistry.h"
#include "variables/VelmoraVariables.h"

#include <algorithm>
#include <set>
#include <string_view>

namespace velmora::tool {

namespace {

// Edits (insert, delete, replace, swap of neighbours) that turn a into b.
std::size_t EditDistance(std::string_view a, std::string_view b) {
    // d[i][j] is the number of edits between the first i characters of a and the first j of b; row
    // 0 and column 0 count pure insertions or deletions.
    std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    for (std::size_t i = 0; i <= a.size(); ++i)
        d[i][0] = i;
    for (std::size_t j = 0; j <= b.size(); ++j)
        d[0][j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        for (std::size_t j = 1; j <= b.size(); ++j) {
            // This takes the cheapest of a deletion, an insertion, or a match or replacement
            // (which costs 0 when the characters are equal).
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] != b[j - 1])});
            // Two neighbouring characters swapped count as one edit, so "aplha" is 1 from "alpha"
            // rather than 2.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    }
    return d[a.size()][b.size()];
}

// The closest of the names within two edits, or empty.
std::string Nearest(std::string_view word, const std::vector<std::string>& names) {
    std::string best;
    // Starting at 3 lets only distances 0 to 2 win. Because the comparison is strict, a tie keeps
    // the name that comes earlier in names.
    std::size_t bestDistance = 3;
    for (const std::string& name : names) {
        const std::size_t distance = EditDistance(word, name);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = name;
        }
    }
    return best;
}

// Joins with ", " and gives an empty string for an empty list.
std::string Listed(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names)
        text += (text.empty() ? "" : ", ") + name;
    return text;
}

std::vector<std::string> EaseNames() {
    // "none" is listed first, ahead of every EaseName from 0 to kEaseCount - 1.
    std::vector<std::string> names = {"none"}; // an older spelling of linear
    for (int ease = 0; ease < kEaseCount; ++ease)
        names.emplace_back(EaseName(ease));
    return names;
}

enum class ESet { Ease, LayerProperty, TextProperty, LayerMode, Switch };

// One rule: the parameter param of the tag tag must take a value from set.
struct CValueRule {
    const char* tag;
    const char* param;
    ESet set;
};

// Keep in step with the handlers: what each reads by name, and the parameters read as on/off switches (only "0"
// and "1" mean the same to every handler: some read "true" as on, some as off).
constexpr CValueRule kValueRules[] = {
    {"lytween", "ease", ESet::Ease},
    {"scetween", "ease", ESet::Ease},
    {"lytween", "param", ESet::LayerProperty},
    {"scetween", "param", ESet::TextProperty},
    {"lyprop", "layermode", ESet::LayerMode},
    {"font", "layermode", ESet::LayerMode},
    {"fontdefault", "layermode", ESet::LayerMode},
    {"lyprop", "visible", ESet::Switch},
    {"lyprop", "reversex", ESet::Switch},
    {"lyprop", "reversey", ESet::Switch},
    {"lyprop", "negative", ESet::Switch},
    {"lyprop", "grayscale", ESet::Switch},
    {"lyprop", "draggable", ESet::Switch},
    {"lyprop", "intermediate_render", ESet::Switch},
    {"font", "visible", ESet::Switch},
    {"font", "vertical", ESet::Switch},
    {"font", "hung", ESet::Switch},
    {"font", "anchorcenter", ESet::Switch},
    {"font", "stack", ESet::Switch},
    {"chgmsg", "stack", ESet::Switch},
    {"chgmsg", "layered", ESet::Switch},
    {"lytween", "yoyo", ESet::Switch},
    {"lytween", "sync", ESet::Switch},
    {"lytween", "delete", ESet::Switch},
    {"skip", "allow", ESet::Switch},
    {"hide", "allow", ESet::Switch},
    {"automode", "allow", ESet::Switch},
    {"rclick", "allow", ESet::Switch},
    {"rt", "omitblankline", ESet::Switch},
    {"rp", "backlog", ESet::Switch},
    {"indent", "nest", ESet::Switch},
    {"alreadyread", "mode", ESet::Switch},
};

const std::vector<std::string>& SetOf(ESet set) {
    // Function-local statics are built on the first call and shared by later ones, so EaseNames
    // runs only once.
    static const std::vector<std::string> kEases = EaseNames();
    static const std::vector<std::string> kLayer = {"left", "top", "alpha", "xscale", "yscale", "rotate"};
    static const std::vector<std::string> kText = {"left",        "top",          "alpha",        "xscale",
                                                   "yscale",      "rotate",       "entireleft",   "entiretop",
                                                   "entirealpha", "entirexscale", "entireyscale", "entirerotate"};
    static const std::vector<std::string> kModes = {"normal", "add", "multiply", "screen"};
    static const std::vector<std::string> kSwitch = {"0", "1"};
    switch (set) {
    case ESet::Ease:
        return kEases;
    case ESet::LayerProperty:
        return kLayer;
    case ESet::TextProperty:
        return kText;
    case ESet::LayerMode:
        return kModes;
    case ESet::Switch:
        return kSwitch;
    }
    // Reached only for a value outside the five enumerators.
    return kSwitch;
}

// Names the parser gives its own parameters start with a control byte; authors cannot write them.
bool IsHidden(std::string_view name) {
    // A control byte is any first byte below 0x20; an empty name is not hidden.
    return !name.empty() && static_cast<unsigned char>(name[0]) < 0x20;
}

} // namespace

std::vector<CBlockFinding> CheckParameterNames(const CScriptBlock& block, const CTagParameters& declared) {
    std::vector<CBlockFinding> findings;
    // No check is made when the tag accepts any name, or when the block carries the tag's pass-on
    // parameter, whose presence lets the other parameters through.
    if (declared.TakesAny() || (!declared.PassOn().empty() && block.HasParam(declared.PassOn())))
        return findings;
    // Each undeclared parameter gives its own error: a near name to suggest if one is within two
    // edits, otherwise the full list, or a note that the tag takes none.
    for (const auto& [name, value] : block.Params()) {
        if (IsHidden(name) || declared.Takes(name))
            continue;
        const std::string nearest = Nearest(name, declared.Names());
        std::string message = "unknown parameter '" + name + "' of " + block.Name() + ": ";
        if (!nearest.empty())
            message += "did you mean '" + nearest + "'?";
        else if (declared.Names().empty())
            message += "it takes no parameters";
        else
            message += "it takes " + Listed(declared.Names());
        findings.push_back({true, message});
    }
    return findings;
}

std::vector<CBlockFinding> CheckParameterValues(const CScriptBlock& block) {
    std::vector<CBlockFinding> findings;
    // One block can match several rules; lyprop, for example, is checked against its layer mode
    // and all its switches in a single pass.
    for (const CValueRule& rule : kValueRules) {
        if (block.Name() != rule.tag)
            continue;
        const std::string* value = block.FindParam(rule.param);
        // An absent parameter passes, and so does a value starting with '$': that is an
        // expression, left to CheckExpressions.
        if (!value || value->starts_with('$'))
            continue;
        const std::vector<std::string>& set = SetOf(rule.set);
        // The match is exact and case-sensitive, so "Add" does not match "add".
        if (std::find(set.begin(), set.end(), *value) != set.end())
            continue;
        // A switch outside "0"/"1" is only a warning, because it is still read as a number:
        // visible=true on lyprop gives "visible=true of lyprop is read as a number: write 0 or 1".
        if (rule.set == ESet::Switch) {
            findings.push_back({false, std::string(rule.param) + "=" + *value + " of " + block.Name() +
                                           " is read as a number: write 0 or 1"});
            continue;
        }
        // For other sets an unknown value is an error that suggests the nearest value within two
        // edits, or lists the whole set.
        const std::string nearest = Nearest(*value, set);
        findings.push_back(
            {true, "unknown value " + std::string(rule.param) + "=" + *value + " of " + block.Name() + ": " +
                       (nearest.empty() ? "use one of " + Listed(set) : "did you mean '" + nearest + "'?")});
    }
    return findings;
}

std::vector<CBlockFinding> CheckExpressions(const CScriptBlock& block, int charCode) {
    std::vector<CBlockFinding> findings;
    // A fresh variable set per call, used only to parse. It is given the script's character code,
    // and a single quote as a string quote.
    CVelmoraVariables scratch;
    scratch.SetCharCode(charCode);
    scratch.AddQuoteChar('\'');
    for (const auto& [name, value] : block.Params()) {
        if (!value.starts_with('$') || IsHidden(name))
            continue;
        // Every leading '$' is stripped: "$$a+1" is checked as "a+1", and a lone "$" gives an
        // empty expression.
        const std::size_t start = value.find_first_not_of('$');
        const std::string_view expression =
            start == std::string::npos ? std::string_view() : std::string_view(value).substr(start);
        // CheckSyntax reports a parse failure as true.
        if (scratch.CheckSyntax(expression))
            findings.push_back({true, "the expression of " + name + " does not parse: " + value +
                                          " (look for a doubled operator, a missing operand or parenthesis)"});
    }
    return findings;
}

} // namespace velmora::tool
