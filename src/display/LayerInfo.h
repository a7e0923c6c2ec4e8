// The layer-property records of the var operation get_layer_info, computed from the layer tree. The engine's
// var handler writes each entry as the variable name + "." + key, integers with set-integer and the id text
// with set-string.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace velmora {

class CVelmoraLayer;
class IDisplayObject;

using CLayerInfoValue = std::variant<long long, std::string>;
using CLayerInfo = std::vector<std::pair<std::string, CLayerInfoValue>>;

// With an id: the thirteen fields of that layer (nothing when it does not exist). Without: "size", then for every
// layer in enumeration order the key (its index, or its dotted name when style is "map") + ".id" and + ".field".
CLayerInfo GetLayerInfo(const CVelmoraLayer& root, const std::optional<std::string>& id, const std::string& style);

// The thirteen fields of one layer, keys prefixed with prefix.
void AppendLayerFields(const IDisplayObject& layer, const std::string& prefix, CLayerInfo& out);

} // namespace velmora
