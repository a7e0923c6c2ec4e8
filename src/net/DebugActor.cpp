// The debug server's routes. JSON answers are valid JSON in UTF-8; text answers name the game's character code.
#include "net/DebugActor.h"
#include "file/CharCode.h"
#include "file/VelmoraPackFile.h"
#include "net/DebugPage.h"
#include "net/Json.h"
#include "net/StaticPath.h"
#include "variables/VarTagOps.h"

namespace velmora {

namespace {

std::string Lower(std::string text) {
    // Only ASCII A–Z change case; every other byte, including those of multibyte characters, is
    // left as it is.
    for (char& c : text)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return text;
}

// The host name of a Host header value, without its port and brackets.
std::string HostName(const std::string& value) {
    if (value.starts_with("[")) {
        // For a bracketed address such as "[::1]:8080" this gives "::1"; without a closing bracket
        // it gives everything after "[".
        const std::size_t close = value.find(']');
        return close == std::string::npos ? value.substr(1) : value.substr(1, close - 1);
    }
    // For example, "localhost:8080" gives "localhost"; with no colon the whole value is returned.
    return value.substr(0, value.find(':'));
}

const char* CharsetName(int charCode) {
    // Any character code other than UTF-8 or EUC-JP is labelled Shift_JIS.
    switch (charCode) {
    case kCharCodeUtf8:
        return "utf-8";
    case kCharCodeEucJp:
        return "EUC-JP";
    default:
        return "Shift_JIS";
    }
}

std::string PositionJson(const CDebugPosition& position, int charCode) {
    // Script names go through JsonGameString to become UTF-8 JSON; the line number is a bare JSON
    // number.
    return "{\"script\":" + JsonGameString(position.script, charCode) + ",\"line\":" + std::to_string(position.line) +
           "}";
}

std::string SurfacesJson(const std::vector<CDebugSurface>& surfaces, int charCode, std::uint64_t& outTotal) {
    std::string json = "[";
    // outTotal is reset and then summed; for example, surfaces of 100 and 50 bytes give 150.
    outTotal = 0;
    for (std::size_t i = 0; i < surfaces.size(); ++i) {
        json += (i ? "," : "") + std::string("{\"file\":") + JsonGameString(surfaces[i].file, charCode) +
                ",\"bytes\":" + std::to_string(surfaces[i].bytes) + "}";
        outTotal += surfaces[i].bytes;
    }
    return json + "]";
}

void AppendLayer(std::string& json, const CDebugLayer& layer, int charCode) {
    // Properties become a JSON object in list order, with duplicate names written as they are.
    // Children recurse one call per level of depth.
    json += "{\"name\":" + JsonGameString(layer.name, charCode) + ",\"properties\":{";
    for (std::size_t i = 0; i < layer.properties.size(); ++i) {
        json += (i ? "," : "") + JsonGameString(layer.properties[i].first, charCode) + ":" +
                JsonGameString(layer.properties[i].second, charCode);
    }
    json += "},\"children\":[";
    for (std::size_t i = 0; i < layer.children.size(); ++i) {
        if (i)
            json += ',';
        AppendLayer(json, layer.children[i], charCode);
    }
    json += "]}";
}

} // namespace

std::string VariablesJson(const std::vector<std::pair<std::string, std::string>>& variables, int charCode) {
    std::string json = "{";
    for (std::size_t i = 0; i < variables.size(); ++i) {
        // Output is pretty-printed with tabs and newlines; an empty list gives "{\n}\n".
        json += i ? ",\n\t" : "\n\t";
        json += JsonGameString(variables[i].first, charCode) + ": " + JsonGameString(variables[i].second, charCode);
    }
    return json + "\n}\n";
}

std::string TraceText(const std::vector<CDebugPosition>& trace) {
    std::string text;
    for (const CDebugPosition& position : trace)
        text += position.script + "(" + std::to_string(position.line) + "): \n";
    return text;
}

std::string MemoryText(const CDebugMemory& memory) {
    std::string text;
    // Writes one line for in-use surfaces and one for cached ones, each as "file,bytes," entries
    // followed by the total, then a final line of glyph bytes. For example, one in-use surface
    // "a.png" of 100 bytes gives "a.png,100,100".
    for (const auto* list : {&memory.inUse, &memory.cached}) {
        std::uint64_t total = 0;
        for (const CDebugSurface& surface : *list) {
            text += surface.file + "," + std::to_string(surface.bytes) + ",";
            total += surface.bytes;
        }
        text += std::to_string(total) + "\n";
    }
    return text + std::to_string(memory.glyphBytes) + "\n";
}

std::string StateJson(const std::vector<CDebugPosition>& trace, const CDebugMemory& memory, int charCode) {
    std::string json = "{\"position\":";
    // The first trace entry is the current position and the rest form the call stack; an empty
    // trace gives null and [].
    json += trace.empty() ? "null" : PositionJson(trace.front(), charCode);
    json += ",\"callstack\":[";
    for (std::size_t i = 1; i < trace.size(); ++i)
        json += (i > 1 ? "," : "") + PositionJson(trace[i], charCode);
    std::uint64_t inUseTotal = 0;
    std::uint64_t cachedTotal = 0;
    json += "],\"memory\":{\"inUse\":" + SurfacesJson(memory.inUse, charCode, inUseTotal);
    json += ",\"cached\":" + SurfacesJson(memory.cached, charCode, cachedTotal);
    json += ",\"inUseBytes\":" + std::to_string(inUseTotal) + ",\"cachedBytes\":" + std::to_string(cachedTotal) +
            ",\"glyphBytes\":" + std::to_string(memory.glyphBytes) + "}}";
    return json;
}

std::string LayersJson(const CDebugLayer& root, int charCode) {
    std::string json;
    AppendLayer(json, root, charCode);
    return json;
}

std::string StaticContentType(const std::string& name) {
    // Only a dot after the last slash starts an extension, so "img.v2/logo" has none. The
    // comparison ignores case, so "A.PNG" gives image/png. An empty result means no Content-Type
    // header is sent.
    const std::size_t dot = name.rfind('.');
    const std::size_t slash = name.find_last_of("/\\");
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    const std::string extension = Lower(name.substr(dot + 1));
    if (extension == "css")
        return "text/css";
    if (extension == "jpg" || extension == "jpeg")
        return "image/jpeg";
    if (extension == "png")
        return "image/png";
    if (extension == "js")
        return "text/javascript";
    return {};
}

CDebugActor::CDebugActor(std::unique_ptr<ITcpConnection> connection, std::string peerAddress, IDebugHost& host,
                         std::string documentRoot, bool loopbackOnly)
    : CHttpActor(std::move(connection), std::move(peerAddress)), m_host(host), m_root(std::move(documentRoot)),
      m_loopbackOnly(loopbackOnly) {}

// A page on another site may make the browser send requests here: a foreign Host (a name rebound to this machine)
// or a foreign Origin on a POST (which runs Lua) is refused.
bool CDebugActor::Refused(const CHttpRequest& request) {
    // Header names are looked up in lowercase.
    const std::string* host = request.Header("host");
    bool refused = false;
    // The Host check runs only in loopback-only mode, and a request without a Host header passes
    // it.
    if (host && m_loopbackOnly) {
        const std::string name = Lower(HostName(*host));
        refused = name != "localhost" && !IsLoopbackAddress(name);
    }
    if (const std::string* origin = request.Header("origin"); origin && request.post)
        refused = refused || !host || Lower(*origin) != "http://" + Lower(*host);
    // The 403 is queued here, so callers only need to return.
    if (refused)
        RespondPlain("403 Forbidden", "403 Forbidden", false);
    return refused;
}

void CDebugActor::RespondText(std::string_view text) {
    // Game strings are sent without conversion, so the charset names the process's character code.
    Respond("200 OK", text, false,
            {{"Content-Type", std::string("text/plain; charset=") + CharsetName(GetProcessCharCode())}});
}

void CDebugActor::RespondJson(const std::string& json) {
    Respond("200 OK", json, false, {{"Content-Type", "application/json; charset=utf-8"}});
}

void CDebugActor::OnGet(const CHttpRequest& request) {
    if (Refused(request))
        return;
    const int charCode = GetProcessCharCode();
    // The query and fragment are cut off and the leading slash removed, and the first segment
    // picks the route. For example, "/var/a%20b?x" gives the route "var" and, after UrlDecode, the
    // name "a b".
    std::string path = request.path.substr(0, request.path.find_first_of("?#"));
    if (path.starts_with("/"))
        path.erase(0, 1);
    const std::size_t slash = path.find('/');
    const std::string route = path.substr(0, slash);
    if (route == "var" && slash == std::string::npos) {
        RespondJson(VariablesJson(m_host.Variables(), charCode));
    } else if (route == "var") {
        const std::optional<std::string> value = m_host.Variable(UrlDecode(path.substr(slash + 1)));
        // A missing variable is answered with the text "undefined".
        RespondText(value ? *value : "undefined");
    } else if (route == "trace") {
        RespondText(TraceText(m_host.Trace()));
    } else if (route == "memory_layer") {
        RespondText(MemoryText(m_host.Memory()));
    } else if (route == "font_cache") {
        // The font cache always goes to the same relative directory, and the answer is an empty
        // text body.
        m_host.SaveFontCache("_font_cache/");
        RespondText({});
    } else if (route == "state") {
        RespondJson(StateJson(m_host.Trace(), m_host.Memory(), charCode));
    } else if (route == "layers") {
        RespondJson(LayersJson(m_host.Layers(), charCode));
    } else {
        // The full request path, including any query, goes to ServeStatic, where StaticFilePath
        // works from it.
        ServeStatic(request.path);
    }
}

void CDebugActor::ServeStatic(const std::string& requestPath) {
    std::string relative;
    CMemory contents;
    bool found = false;
    // A file is read only when StaticFilePath returns false and a document root is set;
    // ReadWholeFile returning false also counts as found.
    if (!StaticFilePath(requestPath, relative) && !m_root.empty()) {
        std::string name = m_root;
        // A separator is added only when the root does not already end in one.
        if (!name.ends_with("/") && !name.ends_with("\\"))
            name += '/';
        name += relative;
        found = !LooseFileOutsideRoot(m_root, name) && !ReadWholeFile(name, contents);
    }
    // Without a root or a readable file, "index.html" falls back to the built-in page.
    if (!found && relative == "index.html") {
        Respond("200 OK", BuiltInDebugPage(), false, {{"Content-Type", "text/html; charset=utf-8"}});
        return;
    }
    if (!found) {
        RespondPlain("404 Not Found", "404 Not Found", false);
        return;
    }
    CHeaders headers;
    // Content-Type is set only for the extensions StaticContentType knows.
    if (const std::string type = StaticContentType(relative); !type.empty())
        headers["Content-Type"] = type;
    Respond("200 OK", contents.View(), false, headers);
}

void CDebugActor::OnPost(const CHttpRequest& request) {
    if (Refused(request))
        return;
    std::string path = request.path.substr(0, request.path.find_first_of("?#"));
    if (path.starts_with("/"))
        path.erase(0, 1);
    const std::size_t slash = path.find('/');
    // Only the "lua" route runs anything; any other POST path gets an empty text answer.
    if (path.substr(0, slash) != "lua") {
        RespondText({});
        return;
    }
    // The segment after "lua/" is URL-decoded as a function name; when it is absent or empty,
    // RunLua gets null instead of a name.
    const std::string function = slash == std::string::npos ? std::string() : UrlDecode(path.substr(slash + 1));
    RespondText(m_host.RunLua(request.body, function.empty() ? nullptr : &function));
}

} // namespace velmora
