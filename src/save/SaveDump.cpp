// The JSON form of save files.
#include "save/SaveDump.h"

#include "file/Serializer.h"
#include "file/TextConvert.h"
#include "save/GameRecord.h"
#include "save/GlobalRecord.h"
#include "save/RecordVisitors.h"
#include "save/SaveContainer.h"
#include "save/StreamLayout.h"

#include <cmath>
#include <cstdio>
#include <map>

namespace velmora {

namespace {

// Builds JSON text by appending to one string; the callers place commas through Next and Key, and
// nothing checks that brackets balance, so each writer must close what it opens.
class CJson {
public:
    void Raw(std::string_view text) { m_out.append(text); }
    void Bool(bool value) { m_out += value ? "true" : "false"; }
    void Int(std::int64_t value) { m_out += std::to_string(value); }
    // JSON has no NaN or infinity, so such values become null; finite values use nine significant
    // digits, enough for a float to read back to the same value, e.g. 0.1f prints as 0.100000001.
    void Float(float value) {
        if (!std::isfinite(value)) {
            m_out += "null";
            return;
        }
        char text[32];
        std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
        m_out += text;
    }
    void String(std::string_view bytes);
    // Separates the elements of an array or object.
    void Next(bool& first) {
        // The flag starts true for each array or object; the first call only clears it and later
        // calls write a comma, so three elements come out as a,b,c.
        if (!first)
            m_out += ',';
        first = false;
    }
    // Writes the separator, then the name as a JSON string and a colon; the caller must write the
    // value right after with its own writer.
    void Key(bool& first, std::string_view name) {
        Next(first);
        String(name);
        m_out += ':';
    }
    const std::string& Text() const { return m_out; }

private:
    std::string m_out;
};

// Bytes that are not valid UTF-8 are tried as Shift_JIS; ConvertText returns true when that fails,
// and only then are the raw bytes kept and marked for escaping byte by byte.
void CJson::String(std::string_view bytes) {
    static const char kHex[] = "0123456789abcdef";
    std::string text(bytes);
    bool latin1 = false;
    if (!IsValidUtf8(text)) {
        std::string converted;
        if (!ConvertText(text, ETextEncoding::ShiftJis, ETextEncoding::Utf8, converted))
            text = std::move(converted);
        else
            latin1 = true;
    }
    m_out += '"';
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            m_out += '\\';
            m_out += c;
        } else if (u < 0x20 || (latin1 && u >= 0x80)) {
            m_out += "\\u00";
            m_out += kHex[u >> 4];
            m_out += kHex[u & 15];
        } else {
            m_out += c;
        }
    }
    m_out += '"';
}

// One overload per value type of the records; containers are declared before anything uses them.
void Json(CJson& j, bool value) {
    j.Bool(value);
}
void Json(CJson& j, std::int32_t value) {
    j.Int(value);
}
void Json(CJson& j, const std::string& value) {
    j.String(value);
}
void Json(CJson& j, const CScriptBlock& block);
void Json(CJson& j, const CCaret& caret);
void Json(CJson& j, const CFontProperty& font) {
    j.String(font.ToText());
}
void Json(CJson& j, const CSavedIcon& icon);
void Json(CJson& j, const CSavedGlyph& glyph);
void Json(CJson& j, const CTextLayer::CTweenInfo& tween);
void Json(CJson& j, const CSavedTweens& tweens);
void Json(CJson& j, const CKeyHandlerMap& handlers);
void Json(CJson& j, const CVelmoraKeyConfig& config);
void Json(CJson& j, const CVelmoraVariables& variables);
void Json(CJson& j, const CBackLog& backlog);
void Json(CJson& j, const CReadTextRecord& record);
template <class T> void Json(CJson& j, const std::vector<T>& values);
template <class T> void Json(CJson& j, const std::deque<T>& values);
template <class T> void Json(CJson& j, const std::set<T>& values);
template <class T> void Json(CJson& j, const std::map<std::string, T>& values);

// Writes the elements in the container's iteration order, so a set comes out sorted and an empty
// container gives [].
template <class C> void JsonArray(CJson& j, const C& values) {
    j.Raw("[");
    bool first = true;
    for (const auto& value : values) {
        j.Next(first);
        Json(j, value);
    }
    j.Raw("]");
}
template <class T> void Json(CJson& j, const std::vector<T>& values) {
    JsonArray(j, values);
}
template <class T> void Json(CJson& j, const std::deque<T>& values) {
    JsonArray(j, values);
}
template <class T> void Json(CJson& j, const std::set<T>& values) {
    JsonArray(j, values);
}
// A std::map iterates in key order, so the object's keys come out sorted; each value goes through
// the overload matching T.
template <class T> void Json(CJson& j, const std::map<std::string, T>& values) {
    j.Raw("{");
    bool first = true;
    for (const auto& [key, value] : values) {
        j.Key(first, key);
        Json(j, value);
    }
    j.Raw("}");
}

// Parameter values are always written as JSON strings, whatever they hold, inside a nested params
// object.
void Json(CJson& j, const CScriptBlock& block) {
    j.Raw("{\"tag\":");
    j.String(block.Name());
    j.Raw(",\"line\":");
    j.Int(block.Line());
    j.Raw(",\"params\":{");
    bool first = true;
    for (const auto& [name, value] : block.Params()) {
        j.Key(first, name);
        j.String(value);
    }
    j.Raw("}}");
}

// The pending and saved-block members go through whichever overloads match their declared types.
void Json(CJson& j, const CCaret& caret) {
    j.Raw("{\"script\":");
    j.String(caret.m_script);
    j.Raw(",\"index\":");
    j.Int(caret.m_index);
    j.Raw(",\"status\":");
    j.Int(caret.m_status);
    j.Raw(",\"previousStatus\":");
    j.Int(caret.m_previousStatus);
    j.Raw(",\"pending\":");
    Json(j, caret.m_pending);
    j.Raw(",\"savedBlock\":");
    Json(j, caret.m_savedBlock);
    j.Raw("}");
}

void Json(CJson& j, const CSavedIcon& icon) {
    j.Raw("{\"enabled\":");
    j.Bool(icon.info.enabled);
    j.Raw(",\"layer\":");
    j.String(icon.info.layer);
    j.Raw("}");
}

void Json(CJson& j, const CSavedGlyph& glyph) {
    const CGlyphInfo& g = glyph.info;
    j.Raw("{\"homing\":");
    j.Bool(g.homing);
    j.Raw(",\"clickEnabled\":");
    j.Bool(g.clickEnabled);
    j.Raw(",\"pageEnabled\":");
    j.Bool(g.pageEnabled);
    j.Raw(",\"clickLayer\":");
    j.String(g.clickLayer);
    j.Raw(",\"clickOffset\":[");
    j.Int(g.clickOffset.x);
    j.Raw(",");
    j.Int(g.clickOffset.y);
    j.Raw("],\"pageLayer\":");
    j.String(g.pageLayer);
    j.Raw(",\"pageOffset\":[");
    j.Int(g.pageOffset.x);
    j.Raw(",");
    j.Int(g.pageOffset.y);
    j.Raw("]}");
}

void Json(CJson& j, const CTextLayer::CTweenInfo& t) {
    j.Raw("{\"target\":");
    j.Int(t.target);
    j.Raw(",\"entire\":");
    j.Bool(t.entire);
    j.Raw(",\"easing\":");
    j.Int(t.easing);
    j.Raw(",\"difference\":");
    j.Float(t.difference);
    j.Raw(",\"time\":");
    j.Int(t.time);
    j.Raw(",\"delay\":");
    j.Int(t.delay);
    j.Raw(",\"randomDelay\":");
    j.Bool(t.randomDelay);
    j.Raw(",\"reserved\":");
    j.Int(t.reserved);
    j.Raw(",\"outgoing\":");
    j.Bool(t.outgoing);
    j.Raw("}");
}

void Json(CJson& j, const CSavedTweens& tweens) {
    JsonArray(j, tweens.tweens);
}

// JSON object keys must be strings, so each numeric key is written through to_string, e.g. key 13
// gives "13".
void Json(CJson& j, const CKeyHandlerMap& handlers) {
    j.Raw("{");
    bool first = true;
    for (const auto& [key, block] : handlers) {
        j.Key(first, std::to_string(key));
        Json(j, block);
    }
    j.Raw("}");
}

// One object per role number, holding its key codes as an array of integers and the two wheel
// flags.
void Json(CJson& j, const CVelmoraKeyConfig& config) {
    j.Raw("{");
    bool first = true;
    for (const auto& [number, role] : config.GetRoles()) {
        j.Key(first, std::to_string(number));
        j.Raw("{\"keys\":[");
        bool firstKey = true;
        for (const int key : role.keys) {
            j.Next(firstKey);
            j.Int(key);
        }
        j.Raw("],\"wheelUp\":");
        j.Bool(role.wheelUp);
        j.Raw(",\"wheelDown\":");
        j.Bool(role.wheelDown);
        j.Raw("}");
    }
    j.Raw("}");
}

// The store's own game variables first, then one object per scope in the order Scopes returns
// them.
void Json(CJson& j, const CVelmoraVariables& variables) {
    j.Raw("{\"variables\":");
    Json(j, variables.CollectGameVariables());
    j.Raw(",\"scopes\":[");
    bool first = true;
    for (const auto& scope : variables.Scopes()) {
        j.Next(first);
        Json(j, scope->CollectGameVariables());
    }
    j.Raw("]}");
}

void Json(CJson& j, const CBackLog& backlog) {
    j.Raw("{\"pages\":[");
    // Pages are indexed from 0 below PageCount; the comma before each page after the first is
    // written inline rather than through Next.
    for (std::size_t i = 0; i < backlog.PageCount(); ++i) {
        const CBackLog::CEntry& entry = backlog.Entry(i);
        j.Raw(i ? ",{\"rect\":[" : "{\"rect\":[");
        j.Float(entry.page.left);
        j.Raw(",");
        j.Float(entry.page.top);
        j.Raw(",");
        j.Float(entry.page.right);
        j.Raw(",");
        j.Float(entry.page.bottom);
        j.Raw("],\"annotation\":");
        j.String(entry.page.annotation);
        j.Raw(",\"fonts\":");
        Json(j, entry.startFonts);
        j.Raw(",\"blocks\":");
        Json(j, entry.blocks);
        j.Raw("}");
    }
    // The four lists after the pages are written as arrays of whatever element type each one
    // holds.
    j.Raw("],\"downIn\":");
    JsonArray(j, backlog.downIn);
    j.Raw(",\"downOut\":");
    JsonArray(j, backlog.downOut);
    j.Raw(",\"upIn\":");
    JsonArray(j, backlog.upIn);
    j.Raw(",\"upOut\":");
    JsonArray(j, backlog.upOut);
    j.Raw("}");
}

void Json(CJson& j, const CReadTextRecord& record) {
    Json(j, record.scripts);
}

// Collects the JSON of every member the reader found, by key.
class CDumpVisitor {
public:
    CDumpVisitor(const CRecordReader& reader, const CStreamLayout& layout) : m_reader(reader), m_layout(layout) {}

    // Only keys the reader marked as present are kept, so a member absent from the file is not
    // shown with its default value; a key visited twice keeps the later value.
    template <class T> void Member(std::int32_t key, const char* name, const T& value) {
        if (!m_reader.IsPresent(key))
            return;
        CJson j;
        Json(j, value);
        m_members[key] = {name, j.Text()};
    }
    template <class T> void Optional(std::int32_t key, const char* name, bool present, const T& value) {
        if (present)
            Member(key, name, value);
    }
    // The display tree has no JSON form; a key the layout holds gets a name and an empty value,
    // which DumpRecord turns into size only.
    void DisplayTree(std::int32_t key) {
        if (m_layout.Find(key))
            m_members[key] = {"displayTree", std::string()};
    }
    // A null backlog records nothing, so its key is listed by size alone.
    template <class T> void Backlog(std::int32_t key, const std::shared_ptr<T>& backlog) {
        if (backlog)
            Member(key, "backlog", *backlog);
    }

    // Name and value of a member decoded; an empty value stands for a member known only by its size.
    std::map<std::int32_t, std::pair<std::string, std::string>> m_members;

private:
    const CRecordReader& m_reader;
    const CStreamLayout& m_layout;
};

// Visits the record twice: first to read it from the stream, then as a const record so the generic
// lambda hands read-only values to the dump visitor. A read error returns true before the members
// array is begun.
template <class Record, class Visit>
bool DumpRecord(CSerializer& s, const CStreamLayout& layout, Visit visit, CJson& j, CSaveError& outError) {
    Record record;
    CRecordReader reader(s);
    visit(record, reader);
    if (reader.Error()) {
        outError = reader.Error();
        return true;
    }
    CDumpVisitor dump(reader, layout);
    visit(static_cast<const Record&>(record), dump);
    // Starts with a comma because DumpSaveFile has already written the header fields.
    j.Raw(",\"members\":[");
    bool first = true;
    // Members appear in the layout's order, each with its key and size; the name only when the
    // visitor recognised it and the value only when non-empty, e.g. an unrecognised key 7 of 12
    // bytes gives {"key":7,"bytes":12}.
    for (const CStreamLayout::CMember& member : layout.RootMembers()) {
        j.Next(first);
        j.Raw("{\"key\":");
        j.Int(member.key);
        const auto found = dump.m_members.find(member.key);
        if (found != dump.m_members.end()) {
            j.Raw(",\"name\":");
            j.String(found->second.first);
        }
        j.Raw(",\"bytes\":");
        j.Int(member.size);
        if (found != dump.m_members.end() && !found->second.second.empty()) {
            j.Raw(",\"value\":");
            j.Raw(found->second.second);
        }
        j.Raw("}");
    }
    j.Raw("]");
    return false;
}

} // namespace

// Returns true on failure with outError set; outJson is assigned only on success, after the object
// has been closed.
bool DumpSaveFile(const std::uint8_t* data, std::size_t size, std::string& outJson, CSaveError& outError) {
    CSaveContainer container;
    if (DecodeSaveFile(data, size, container, outError))
        return true;
    CStreamLayout layout;
    CSerializer reader;
    // Both calls return true on failure, and either one is reported as a damaged key table.
    if (layout.Read(container.stream, container.mode) || reader.Attach(container.stream, container.mode)) {
        outError = {ESaveProblem::kBadTable};
        return true;
    }
    CJson j;
    j.Raw("{\"kind\":");
    // The kind byte is written as a one-character string, e.g. kSaveGame as "S".
    j.String(std::string(1, static_cast<char>(container.kind)));
    j.Raw(",\"version\":");
    j.Int(container.version);
    j.Raw(",\"fileSize\":");
    j.Int(static_cast<std::int64_t>(container.fileSize));
    // The compressed size and stored length are written only when storedLength is not negative.
    if (container.storedLength >= 0) {
        j.Raw(",\"compressedSize\":");
        j.Int(static_cast<std::int64_t>(container.compressedSize));
        j.Raw(",\"storedLength\":");
        j.Int(container.storedLength);
    }
    j.Raw(",\"streamSize\":");
    j.Int(static_cast<std::int64_t>(container.stream.Size()));
    j.Raw(",\"dataSize\":");
    j.Int(layout.DataEnd());
    j.Raw(",\"layout\":");
    // Any mode other than the legacy one is labelled keyed.
    j.String(container.mode == CSerializer::kModeLegacy ? "legacy" : "keyed");
    j.Raw(",\"scopes\":");
    j.Int(static_cast<std::int64_t>(layout.ScopeCount()));
    bool failed = false;
    // A kind outside these three cases leaves failed false, and the object gets no members array.
    switch (container.kind) {
    case kSaveGame:
        failed = DumpRecord<CGameRecord>(
            reader, layout, [](auto& r, auto& v) { VisitGameRecord(r, v); }, j, outError);
        break;
    case kSaveGlobal:
        failed = DumpRecord<CGlobalRecord>(
            reader, layout, [](auto& r, auto& v) { VisitGlobalRecord(r, v); }, j, outError);
        break;
    case kSaveSystem:
        failed = DumpRecord<CSystemRecord>(
            reader, layout, [](auto& r, auto& v) { VisitSystemRecord(r, v); }, j, outError);
        break;
    }
    if (failed)
        return true;
    j.Raw("}");
    outJson = j.Text();
    return false;
}

} // namespace velmora
