// Compact text forms of parse results for table-driven parser tests.
#pragma once

#include "script/ParsedScript.h"

#include <algorithm>
#include <string>
#include <vector>

namespace velmora::test {

// name(key=value,...)@line with the hidden 0x0B byte shown as "~"; blocks joined by " | ".
inline std::string DumpBlocks(const std::vector<CScriptBlock>& blocks) {
    std::string out;
    for (const auto& block : blocks) {
        if (!out.empty())
            out += " | ";
        out += block.Name();
        // A block without parameters prints no parentheses, for example "l@1".
        if (!block.Params().empty()) {
            out += "(";
            bool first = true;
            // Parameters print in the order Params() iterates them. The expected strings in the
            // tests list keys sorted, as in "a(0=b,1=c,a=0,b=2)".
            for (const auto& [name, value] : block.Params()) {
                if (!first)
                    out += ",";
                first = false;
                out += name + "=" + value;
            }
            out += ")";
        }
        out += "@" + std::to_string(block.Line());
    }
    // The replacement runs once over the joined text, so 0x0B in a name, a key or a value all
    // shows as "~".
    std::replace(out.begin(), out.end(), '\x0B', '~');
    return out;
}

// name=index, sorted by name, joined by " ".
inline std::string DumpLabels(const CParsedScript::CLabels& labels) {
    std::vector<std::string> entries;
    for (const auto& [name, index] : labels)
        entries.push_back(name + "=" + std::to_string(index));
    // Sorting the joined "name=index" strings puts labels in name order, regardless of how the
    // label container orders them.
    std::sort(entries.begin(), entries.end());
    std::string out;
    for (const auto& entry : entries)
        out += (out.empty() ? "" : " ") + entry;
    return out;
}

// Warnings are joined with " | ", and an empty list gives "", so a case expecting no warnings
// compares against "".
inline std::string DumpWarnings(const std::vector<std::string>& warnings) {
    std::string out;
    for (const auto& warning : warnings)
        out += (out.empty() ? "" : " | ") + warning;
    return out;
}

} // namespace velmora::test
