// The author's checker.
#include "GameChecker.h"

#include "file/TextConvert.h"
#include "script/Velmora.h"

#include <algorithm>
#include <cstdlib>

namespace velmora::tool {

namespace {

// Tags whose file and label name a place in the scripts (event targets and the flow tags).
bool TakesScriptTarget(const std::string& tag) {
    static const std::set<std::string> kTags = {"jump", "call", "lyevent", "lytween", "link"};
    return kTags.contains(tag) || tag.starts_with("seton");
}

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
    return !value.starts_with('$');
}

// Sounds are found as named or with the extensions of the sound loaders appended.
bool SoundOpens(const CCheckFiles& files, const std::string& name) {
    if (files.opens(name))
        return true;
    for (const char* extension : {".ogg", ".OGG", ".wav", ".WAV"})
        if (files.opens(name + extension))
            return true;
    return false;
}

} // namespace

CGameChecker::CGameChecker(CVelmora& engine, CCheckFiles files, int charCode)
    : m_engine(engine), m_files(std::move(files)), m_charCode(charCode) {}

int CGameChecker::ErrorCount() const {
    return static_cast<int>(std::count_if(m_findings.begin(), m_findings.end(),
                                          [](const CCheckFinding& finding) { return finding.error; }));
}

void CGameChecker::Report(const std::string& file, int line, bool error, const std::string& engineText) {
    m_findings.push_back({ToUtf8(file, m_charCode), line, error, ToUtf8(engineText, m_charCode)});
}

const CParsedScript* CGameChecker::Script(const std::string& name, std::string* outResolved) {
    std::string resolved;
    bool fresh = false;
    const auto script = m_engine.Scripts().Load(name, resolved, fresh);
    if (outResolved)
        *outResolved = resolved;
    return script.get();
}

void CGameChecker::CollectMacros(const std::vector<std::string>& scenarios) {
    // Unknown tags call a label of the same name in "macro.iet" or in a file that macroadd names.
    std::set<std::string> macroFiles = {"macro.iet"};
    for (const std::string& name : scenarios)
        if (const CParsedScript* script = Script(name))
            for (const CScriptBlock& block : script->m_blocks)
                if (block.Name() == "macroadd" && IsLiteral(block.GetParam("file")) && block.HasParam("file"))
                    macroFiles.insert(block.GetParam("file"));
    for (const std::string& file : macroFiles)
        if (const CParsedScript* script = Script(file))
            for (const auto& [label, index] : script->m_labels)
                m_macros.insert(label);
}

void CGameChecker::Check(const std::vector<std::string>& scenarios) {
    CollectMacros(scenarios);
    for (const std::string& name : scenarios) {
        std::string resolved;
        const CParsedScript* script = Script(name, &resolved);
        if (!script) {
            Report(name, 0, true, "cannot read the scenario file");
            continue;
        }
        CheckScript(resolved.empty() ? name : resolved, *script);
    }
}

void CGameChecker::CheckScript(const std::string& name, const CParsedScript& script) {
    for (const std::string& warning : script.m_warnings) {
        // Warnings read "(" line "): " message.
        const int line = warning.starts_with('(') ? std::atoi(warning.c_str() + 1) : 0;
        const std::size_t text = warning.find("): ");
        Report(name, line, false, text == std::string::npos ? warning : warning.substr(text + 3));
    }
    for (const CScriptBlock& block : script.m_blocks)
        CheckBlock(name, block);
}

void CGameChecker::CheckBlock(const std::string& name, const CScriptBlock& block) {
    const std::string& tag = block.Name();
    if (!m_engine.IsRegistered(tag) && !m_macros.contains(tag))
        Report(name, block.Line(), true, "unknown tag or undefined macro: " + tag);
    if (TakesScriptTarget(tag) &&
        (tag == "jump" || tag == "call" || block.HasParam("file") || block.HasParam("label"))) {
        const std::string file = block.GetParam("file");
        const std::string label = block.GetParam("label");
        if (IsLiteral(file) && IsLiteral(label))
            CheckTarget(name, block, file.empty() ? name : file, label);
    }
    CheckFileParams(name, block);
}

void CGameChecker::CheckTarget(const std::string& name, const CScriptBlock& block, const std::string& file,
                               const std::string& label) {
    const CParsedScript* target = Script(file);
    if (!target) {
        Report(name, block.Line(), true, "scenario file not found: " + file);
        return;
    }
    if (!label.empty() && FindLabel(*target, label) < 0)
        Report(name, block.Line(), true, "label not found: " + file + " *" + label);
}

void CGameChecker::CheckFileParams(const std::string& name, const CScriptBlock& block) {
    for (const CFileParam& entry : kFileParams) {
        if (block.Name() != entry.tag)
            continue;
        const std::string* value = block.FindParam(entry.param);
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
                       " file cannot be opened: " + *value);
    }
}

} // namespace velmora::tool
