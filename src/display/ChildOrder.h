// Stacking order of child layer names: numeric names by value, below every other name, which go by bytes.
#pragma once

#include <string>

namespace velmora {

// A name is numeric when it is only decimal digits after at most one leading minus sign (the empty name counts).
// Numeric names compare by exact integer value (so 0, 00 and the empty name are one key, and long digit runs
// cannot overflow); they stack below all other names, which compare as byte strings. Keeping the two groups
// apart keeps the order a strict weak ordering: mixing them (2 < 10 numerically, "10" < "1a" < "2" as bytes)
// would make it cyclic.
struct CChildOrder {
    bool operator()(const std::string& left, const std::string& right) const;
};

bool IsNumericLayerName(const std::string& name);

} // namespace velmora
