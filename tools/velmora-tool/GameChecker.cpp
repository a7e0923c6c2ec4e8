// The author's checker.
#include "GameChecker.h"

#include "BlockRules.h"
#include "CharsetCheck.h"
#include "LuaCheck.h"
#include "OverflowCheck.h"

#include "display/ChildOrder.h"
#include "file/TextConvert.h"
#include "script/TagParams.h"
#include "script/TagRegistry.h"
#include "script/Velmora.h"

#include <algorithm>
#include <cstdlib>

namespace velmora::tool {

namespace {

// Tags whose file and label name a place in the scripts (event targets and the flow tags).
bool TakesScriptTarget(const std::string& tag) {
    // Every tag whose name starts with "seton" also counts, in addition to the five listed.
    static const std::set<std::string> kTags = {"jump", "call", "lyevent", "lytween", "link"};
    return kTags.contains(tag) || tag.starts_with("seton");
}

// Chooses which lookup CheckFileParams uses: the image loaders, the sound extensions, or the
// script loader.
enum class EFileKind { Image, Sound, Script };

struct CFileParam {
    const char* tag;
    const char* param;
    EFileKind kind;
};

// Parameters that name a file the tag reads. Files a tag writes (lysave, savess, save) are not here.
constexpr CFileParam kFileParams[] = {
    {"lyc", "file", EFileKind::Image},       {"lyc", "mask", EFileKind::Image},
    {"anime", "file", EFileKind::Image},     {"anime", "mask", EFileKind::Image},
    {"lyedit", "file", EFileKind::Image},    {"trans", "rule", EFileKind::Image},
    {"avoid", "file", EFileKind::Image},     {"splay", "file", EFileKind::Sound},
    {"sfadein", "file", EFileKind::Sound},   {"sxfade", "file", EFileKind::Sound},
    {"seplay", "file", EFileKind::Sound},    {"sefadein", "file", EFileKind::Sound},
    {"macroadd", "file", EFileKind::Script}, {"rclick", "file", EFileKind::Script},
};

// A value computed when the tag runs cannot be checked beforehand.
bool IsLiteral(const std::string& value) {
    // A value starting with '$' is computed at run time, such as "$pic"; every check that calls
    // this skips such values.
    return !value.starts_with('$');
}

// Sounds are found as named or with the extensions of the sound loaders appended.
bool SoundOpens(const CCheckFiles& files, const std::string& name) {
    // The exact name is tried first, then the four extensions in both cases, so "bgm01" is found
    // as "bgm01.ogg".
    if (files.opens(name))
        return true;
    for (const char* extension : {".ogg", ".OGG", ".wav", ".WAV"})
        if (files.opens(name + extension))
            return true;
    return false;
}

// Tags that open a span a later tag closes, in the same file as the author writes them.
struct CPairRule {
    const char* open;
    const char* close;
    bool nests; // font and chgmsg keep a stack; a second ruby or link before the close is itself a mistake
};
// CheckPairs walks these rules one at a time, each over the whole script.
constexpr CPairRule kPairRules[] = {
    {"font", "/font", true},
    {"chgmsg", "/chgmsg", true},
    {"ruby", "/ruby", false},
    {"link", "/link", false},
};

} // namespace

// The page overflow check takes the game's character code; the file callbacks are moved in.
CGameChecker::CGameChecker(CVelmora& engine, CCheckFiles files, int charCode)
    : m_pages(std::make_unique<COverflowCheck>(charCode)), m_engine(engine), m_files(std::move(files)),
      m_charCode(charCode) {}

CGameChecker::~CGameChecker() = default;

int CGameChecker::ErrorCount() const {
    // Counts only errors; warnings are in the findings but are not counted.
    return static_cast<int>(std::count_if(m_findings.begin(), m_findings.end(),
                                          [](const CCheckFinding& finding) { return finding.error; }));
}

void CGameChecker::Report(const std::string& file, int line, bool error, const std::string& engineText) {
    // Bytes that do not convert are shown as they are rather than lost: the author must see which file it was.
    auto readable = [this](const std::string& text) {
        // An empty conversion is taken as failure and the original bytes are kept; an empty input
        // is returned unchanged either way.
        std::string utf8 = ToUtf8(text, m_charCode);
        return utf8.empty() ? text : utf8;
    };
    m_findings.push_back({readable(file), line, error, readable(engineText)});
}

const CParsedScript* CGameChecker::Script(const std::string& name, std::string* outResolved) {
    std::string resolved;
    bool fresh = false;
    // The loader's fresh flag is not used; the resolved name is copied out only when the caller
    // asks for it.
    const auto script = m_engine.Scripts().Load(name, resolved, fresh);
    if (outResolved)
        *outResolved = resolved;
    return script.get();
}

void CGameChecker::CollectMacros(const std::vector<std::string>& scenarios) {
    // Unknown tags call a label of the same name in "macro.iet" or in a file that macroadd names.
    std::set<std::string> macroFiles = {"macro.iet"};
    // macro.iet is always included, along with each literal file that a macroadd names in any
    // scenario; the set drops duplicates.
    for (const std::string& name : scenarios)
        if (const CParsedScript* script = Script(name))
            for (const CScriptBlock& block : script->m_blocks)
                if (block.Name() == "macroadd" && IsLiteral(block.GetParam("file")) && block.HasParam("file"))
                    macroFiles.insert(block.GetParam("file"));
    for (const std::string& file : macroFiles)
        if (const CParsedScript* script = Script(file))
            for (const auto& [label, index] : script->m_labels)
                m_macros[label] = file;
}

void CGameChecker::Check(const std::vector<std::string>& scenarios) {
    // Macros are collected first so CheckBlock can tell a macro call from an unknown tag, and
    // every scenario goes through ApplyDefaults before any of them is checked.
    CollectMacros(scenarios);
    for (const std::string& name : scenarios)
        if (const CParsedScript* script = Script(name))
            m_pages->ApplyDefaults(*script);
    for (const std::string& name : scenarios) {
        std::string resolved;
        const CParsedScript* script = Script(name, &resolved);
        if (!script) {
            Report(name, 0, true, "cannot read the scenario file");
            continue;
        }
        // Findings use the resolved name when the loader gives one, and the name as passed
        // otherwise.
        const std::string& file = resolved.empty() ? name : resolved;
        std::string bytes;
        // ReadFile returns false on success; the encoding and dropped-space checks run only on
        // bytes that were read, and their findings are warnings.
        if (!m_engine.ReadFile(file, bytes)) {
            if (const auto finding = CheckScriptEncoding(bytes, m_charCode))
                Report(file, finding->line, false, finding->message);
            for (const CCharsetFinding& finding : CheckDroppedSpaces(bytes))
                Report(file, finding.line, false, finding.message);
        }
        CheckScript(file, *script);
    }
}

void CGameChecker::CheckScript(const std::string& name, const CParsedScript& script) {
    for (const std::string& warning : script.m_warnings) {
        // Warnings read "(" line "): " message.
        const int line = warning.starts_with('(') ? std::atoi(warning.c_str() + 1) : 0;
        const std::size_t text = warning.find("): ");
        Report(name, line, false, text == std::string::npos ? warning : warning.substr(text + 3));
    }
    // Within a file, findings come in this order: parser warnings, each block's findings, unpaired
    // spans, stacking, then page overflow.
    for (const CScriptBlock& block : script.m_blocks)
        CheckBlock(name, block);
    CheckPairs(name, script);
    CheckStacking(name, script);
    for (const COverflowFinding& finding : m_pages->Check(script))
        Report(name, finding.line, false, finding.message);
}

void CGameChecker::CheckStacking(const std::string& name, const CParsedScript& script) {
    struct CMade {
        std::string name;
        int line;
        bool coversScreen;
    };
    std::map<std::string, std::vector<CMade>> siblings; // parent path -> the layers made under it, in order
    auto split = [](const std::string& id, std::string& outParent, std::string& outName) {
        // The id is split at its last dot, so "menu.bg.base" gives parent "menu.bg" and name
        // "base"; an id without a dot has the empty parent.
        const std::size_t dot = id.rfind('.');
        outParent = dot == std::string::npos ? std::string() : id.substr(0, dot);
        outName = dot == std::string::npos ? id : id.substr(dot + 1);
    };
    for (const CScriptBlock& block : script.m_blocks) {
        const std::string* id = block.FindParam("id");
        // Only lyc and lydel with a literal id affect the record of siblings.
        if (!id || !IsLiteral(*id) || (block.Name() != "lyc" && block.Name() != "lydel"))
            continue;
        std::string parent, layer;
        split(*id, parent, layer);
        std::vector<CMade>& made = siblings[parent];
        // Remaking or deleting a layer drops its earlier record, so a covering layer that is
        // deleted no longer causes reports.
        std::erase_if(made, [&](const CMade& entry) { return entry.name == layer; });
        if (block.Name() == "lydel")
            continue;
        int width = ParamInt(block, "width"), height = ParamInt(block, "height");
        const std::string file = block.GetParam("file");
        // With a literal image and a size callback, the image's size replaces the width and height
        // parameters; when the size cannot be read, both become 0, so the layer never counts as
        // covering.
        if (!file.empty() && IsLiteral(file) && m_files.imageSize && m_files.imageSize(file, width, height))
            width = height = 0;
        // CChildOrder returning true means the new name sorts before the earlier one and so stacks
        // under it; each such covering sibling gets its own report.
        for (const CMade& earlier : made)
            if (earlier.coversScreen && CChildOrder()(layer, earlier.name))
                Report(name, block.Line(), false,
                       "layer " + layer + " is made after " + earlier.name + " (line " + std::to_string(earlier.line) +
                           "), which covers the screen, but stacks under it: siblings stack by name, so give it a "
                           "name that sorts after " +
                           earlier.name);
        // A layer covers the screen only when the screen size is known and both sides reach it: on
        // a 1280x720 screen a 1280x720 layer covers, but 1280x700 does not.
        const bool covers = m_files.screenWidth > 0 && width >= m_files.screenWidth && height >= m_files.screenHeight;
        made.push_back({layer, block.Line(), covers});
    }
}

void CGameChecker::CheckPairs(const std::string& name, const CParsedScript& script) {
    // Branches may close a span on each of their ways, so what is unpaired is a warning, not an error.
    for (const CPairRule& rule : kPairRules) {
        // font and chgmsg also set things for good (a font for the rest of the page, the message layer to use): in a
        // file that never closes them they are settings, not spans.
        const bool closes = std::any_of(script.m_blocks.begin(), script.m_blocks.end(),
                                        [&](const CScriptBlock& block) { return block.Name() == rule.close; });
        // A font or chgmsg that the file never closes is not checked, even where it is opened
        // several times.
        if (rule.nests && !closes)
            continue;
        // Used as a stack: a close pairs with the most recent open.
        std::vector<int> open; // the lines of the spans still open
        for (const CScriptBlock& block : script.m_blocks) {
            if (block.Name() == rule.open) {
                // Without stacking nothing is pushed; a font that places the window sets up a layer.
                const std::string* stack = block.FindParam("stack");
                // For nesting rules only, stack=0 or any placing parameter means nothing is
                // pushed, so a later close does not pair with this tag.
                if (rule.nests && ((stack && *stack == "0") || block.HasParam("left") || block.HasParam("top") ||
                                   block.HasParam("width") || block.HasParam("height")))
                    continue;
                // For ruby and link, a second open is reported and not pushed, so the next close
                // pairs with the first open.
                if (!rule.nests && !open.empty())
                    Report(name, block.Line(), false,
                           std::string(rule.open) + " opened again before [" + rule.close +
                               "] closed the one of line " + std::to_string(open.back()));
                else
                    open.push_back(block.Line());
            } else if (block.Name() == rule.close) {
                // A close with nothing open is reported at the close; otherwise it removes the
                // latest open.
                if (open.empty())
                    Report(name, block.Line(), false,
                           std::string("[") + rule.close + "] without an open [" + rule.open + "] in this file");
                else
                    open.pop_back();
            }
        }
        // Whatever is still open at the end of the file is reported at its opening line, in
        // opening order.
        for (const int line : open)
            Report(name, line, false,
                   std::string("[") + rule.open + "] is not closed by [" + rule.close + "] in this file");
    }
}

void CGameChecker::CheckBlock(const std::string& name, const CScriptBlock& block) {
    const std::string& tag = block.Name();
    // A tag that is neither registered nor a collected macro is an error; the checks below still
    // run for it.
    if (!m_engine.IsRegistered(tag) && !m_macros.contains(tag))
        Report(name, block.Line(), true, "unknown tag or undefined macro: " + tag);
    const CTagRegistry::CTag* entry = m_engine.Tags().Find(tag);
    std::vector<CBlockFinding> findings;
    // Parameter names are checked only when the registry entry lists its parameters; values and
    // expressions are checked for every block.
    if (entry && entry->parameters)
        findings = CheckParameterNames(block, *entry->parameters);
    for (const std::vector<CBlockFinding>& more : {CheckParameterValues(block), CheckExpressions(block, m_charCode)})
        findings.insert(findings.end(), more.begin(), more.end());
    for (const CBlockFinding& finding : findings)
        Report(name, block.Line(), finding.error, finding.message);
    // jump and call are always checked; the other target tags only when they have a file or a
    // label, so a link with neither is skipped.
    if (TakesScriptTarget(tag) &&
        (tag == "jump" || tag == "call" || block.HasParam("file") || block.HasParam("label"))) {
        const std::string file = block.GetParam("file");
        const std::string label = block.GetParam("label");
        // An empty file means the current scenario, so [jump label=x] looks for label x in the
        // same file.
        if (IsLiteral(file) && IsLiteral(label))
            CheckTarget(name, block, file.empty() ? name : file, label);
    }
    CheckFileParams(name, block);
    // The embedded chunk is checked with the block's line as its first line.
    if (tag == "lua")
        CheckLuaChunk(name, block.GetParam("script"), block.Line());
    // A registered tag hides a macro of the same name, so its body is not searched.
    if (!entry && m_macros.contains(tag))
        CheckMacroFiles(name, block);
}

void CGameChecker::CheckLuaChunk(const std::string& file, const std::string& source, int firstLine) {
    if (const std::optional<CLuaSyntaxError> error = CheckLuaSyntax(source, firstLine))
        Report(file, error->line, true, "Lua: " + error->message);
    // Includes are followed even when the chunk itself has a syntax error.
    CheckLuaIncludes(file, source, firstLine);
}

void CGameChecker::CheckLuaIncludes(const std::string& file, const std::string& source, int firstLine) {
    for (const CLuaInclude& included : LuaIncludes(source)) {
        // A name that is already in the set is skipped, so each included file is checked once per
        // run and includes that loop back (A includes B, B includes A) end.
        if (!m_luaFiles.insert(included.name).second)
            continue;
        std::string bytes;
        if (m_engine.ReadFile(included.name, bytes)) {
            Report(file, firstLine + included.line - 1, true, "Lua file not found: " + included.name);
            continue;
        }
        CheckLuaChunk(included.name, bytes, 1);
    }
}

void CGameChecker::CheckMacroFiles(const std::string& name, const CScriptBlock& call) {
    // The macro's parameters are its local variables: a body block naming a file by "$parameter" names the file
    // the call passes literally.
    const std::string& file = m_macros.at(call.Name());
    const CParsedScript* script = Script(file);
    // A macro file that does not load, or that lacks the label, ends the check without a report.
    const int start = script ? FindLabel(*script, call.Name()) : -1;
    if (start < 0)
        return;
    // The walk starts at the index FindLabel returns and stops at the first return block or the
    // end of the file.
    for (std::size_t i = static_cast<std::size_t>(start); i < script->m_blocks.size(); ++i) {
        const CScriptBlock& body = script->m_blocks[i];
        if (body.Name() == "return")
            break;
        CScriptBlock passed = body;
        bool substituted = false;
        for (const auto& [param, value] : body.Params()) {
            // Values not starting with '$', and those starting with "$$", are left as they are.
            if (!value.starts_with('$') || value.starts_with("$$"))
                continue;
            // The name after '$' is looked up among the call's parameters, so body [lyc file=$pic]
            // with call [mymacro pic=bg01] is checked as [lyc file=bg01].
            const std::string* given = call.FindParam(std::string_view(value).substr(1));
            if (given && IsLiteral(*given)) {
                passed.SetParam(param, *given);
                substituted = true;
            }
        }
        // Only blocks that took at least one literal value from the call are checked here.
        if (!substituted)
            continue;
        // The copy takes the call's line, so the finding points at the call in the calling file.
        passed.SetLine(call.Line());
        CheckFileParams(name, passed, " (passed to the macro " + call.Name() + ")");
    }
}

void CGameChecker::CheckTarget(const std::string& name, const CScriptBlock& block, const std::string& file,
                               const std::string& label) {
    const CParsedScript* target = Script(file);
    if (!target) {
        Report(name, block.Line(), true, "scenario file not found: " + file);
        return;
    }
    // The label is checked only when one is given; an empty label asks only that the file loads.
    if (!label.empty() && FindLabel(*target, label) < 0)
        Report(name, block.Line(), true, "label not found: " + file + " *" + label);
}

void CGameChecker::CheckFileParams(const std::string& name, const CScriptBlock& block, const std::string& context) {
    // A tag may have several entries, such as lyc with file and mask, and each is checked.
    for (const CFileParam& entry : kFileParams) {
        if (block.Name() != entry.tag)
            continue;
        const std::string* value = block.FindParam(entry.param);
        // A missing, empty or computed value is skipped.
        if (!value || value->empty() || !IsLiteral(*value))
            continue;
        bool found = false;
        switch (entry.kind) {
        case EFileKind::Image:
            found = m_files.imageLoads(*value);
            break;
        case EFileKind::Sound:
            found = SoundOpens(m_files, *value);
            break;
        case EFileKind::Script:
            found = Script(*value) != nullptr;
            break;
        }
        if (!found)
            Report(name, block.Line(), true,
                   std::string(entry.kind == EFileKind::Image   ? "image"
                               : entry.kind == EFileKind::Sound ? "sound"
                                                                : "scenario") +
                       " file cannot be opened: " + *value + context);
    }
}

} // namespace velmora::tool
