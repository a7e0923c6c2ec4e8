// -dumpstate: the engine's state as JSON.
#include "app/StateDump.h"

#include "display/LayerInfo.h"
#include "display/VelmoraLayer.h"
#include "file/AtomicFile.h"
#include "file/CharCode.h"
#include "net/Json.h"
#include "script/Velmora.h"

#include <map>
#include <variant>

namespace velmora {

namespace {

// Strings are quoted through JsonGameString with the process character code. Any other value is
// written as its integer.
std::string JsonValue(const CVariant& value, int charCode) {
    return value.IsString() ? JsonGameString(value.AsString(), charCode) : std::to_string(value.AsInteger());
}

// Paths and fields land in std::map, so both come out in byte order.
std::string LayersJson(const CVelmoraLayer& root, int charCode) {
    // The "map" records read "PATH.FIELD"; a layer's path is everything before the last dot.
    std::map<std::string, std::map<std::string, std::string>> layers;
    for (const auto& [key, value] : GetLayerInfo(root, std::nullopt, "map")) {
        // rfind keeps dots inside a path. For example, "a.b.x" gives the path "a.b" and the field
        // "x".
        const std::size_t dot = key.rfind('.');
        if (dot == std::string::npos)
            continue; // the count
        const std::string text = std::holds_alternative<long long>(value)
                                     ? std::to_string(std::get<long long>(value))
                                     : JsonGameString(std::get<std::string>(value), charCode);
        layers[key.substr(0, dot)][key.substr(dot + 1)] = text;
    }
    std::string json = "{";
    for (const auto& [path, fields] : layers) {
        // json is just "{" before the first entry, so a size above 1 means an entry needs a comma
        // first.
        json += (json.size() > 1 ? ",\n    " : "\n    ") + JsonGameString(path, charCode) + ": {";
        bool first = true;
        for (const auto& [field, text] : fields) {
            json += (first ? "" : ", ") + JsonString(field) + ": " + text;
            first = false;
        }
        json += "}";
    }
    // An empty tree gives "{}". Otherwise the closing brace is indented to match the outer object.
    return json + (layers.empty() ? "}" : "\n  }");
}

} // namespace

std::string StateDumpText(CVelmora& engine, const CVelmoraLayer* root, std::int64_t frame) {
    const int charCode = GetProcessCharCode();
    // The table is copied into a std::map so that the variable names are written in byte order.
    const std::map<std::string, CVariant> variables(engine.Variables().Table().begin(),
                                                    engine.Variables().Table().end());
    std::string json = "{\n  \"frame\": " + std::to_string(frame) +
                       ",\n  \"script\": " + JsonGameString(engine.Caret().m_script, charCode) +
                       ",\n  \"variables\": {";
    bool first = true;
    for (const auto& [name, value] : variables) {
        json += (first ? "\n    " : ",\n    ") + JsonGameString(name, charCode) + ": " + JsonValue(value, charCode);
        first = false;
    }
    json += variables.empty() ? "}" : "\n  }";
    // A null root gives an empty "layers" object.
    json += ",\n  \"layers\": " + (root ? LayersJson(*root, charCode) : std::string("{}")) + "\n}\n";
    return json;
}

bool WriteStateDump(CVelmora& engine, const CVelmoraLayer* root, std::int64_t frame, const std::string& file) {
    const std::string text = StateDumpText(engine, root, frame);
    std::string error;
    // This returns true on failure, like WriteFileAtomically. Its error text is not kept.
    return WriteFileAtomically(file, text.data(), text.size(), error);
}

} // namespace velmora
