// Installed fonts through fontconfig.
#include "text/InstalledFonts.h"

#include <fontconfig/fontconfig.h>

#include <cstring>
#include <map>
#include <tuple>

#include "file/TextConvert.h"

namespace velmora {

namespace {

// FcInit runs once. Its result is kept, so a failed start is never retried.
bool InitFontconfig() {
    static const bool ready = FcInit() == FcTrue;
    return ready;
}

// Returns the n-th value of `object`, or an empty string when it is absent. The text is copied out
// of the pattern's storage.
std::string StringOf(FcPattern* pattern, const char* object, int n) {
    FcChar8* value = nullptr;
    if (FcPatternGetString(pattern, object, n, &value) != FcResultMatch || !value)
        return {};
    return reinterpret_cast<const char*>(value);
}

// Walks every family name of the pattern until the index runs out, comparing without regard to
// case.
bool PatternHasFamily(FcPattern* pattern, const std::string& family) {
    for (int n = 0;; ++n) {
        FcChar8* value = nullptr;
        if (FcPatternGetString(pattern, FC_FAMILY, n, &value) != FcResultMatch)
            return false;
        if (value && FcStrCmpIgnoreCase(value, reinterpret_cast<const FcChar8*>(family.c_str())) == 0)
            return true;
    }
}

bool PatternHasJapanese(FcPattern* pattern) {
    FcLangSet* langs = nullptr;
    if (FcPatternGetLangSet(pattern, FC_LANG, 0, &langs) != FcResultMatch || !langs)
        return false;
    // Only FcLangEqual counts, so a language set that has "ja" only under another territory is not
    // taken as Japanese.
    return FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>("ja")) == FcLangEqual;
}

void FillFace(FcPattern* match, const std::string& family, CInstalledFace& out) {
    out.family = family;
    out.file = StringOf(match, FC_FILE, 0);
    int index = 0;
    // A match without FC_INDEX keeps index 0. The family comes from the caller, not from the
    // match.
    FcPatternGetInteger(match, FC_INDEX, 0, &index);
    out.index = index;
}

// Runs a fontconfig match for the family in a style, optionally asking for Japanese coverage.
FcPattern* Match(const std::string& family, bool bold, bool italic, bool japanese) {
    if (!InitFontconfig())
        return nullptr;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    if (japanese)
        FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
    FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
    // Configuration substitution runs before default substitution, as fontconfig expects for
    // pattern matching.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    return match;
}

using StyleKey = std::tuple<std::string, bool, bool, bool>;
// Keyed by family, bold, italic and whether a Japanese substitute was asked for. Failures are
// remembered too, so a miss is not matched again.
std::map<StyleKey, std::pair<bool, CInstalledFace>>& MatchMemo() {
    static std::map<StyleKey, std::pair<bool, CInstalledFace>> memo;
    return memo;
}

} // namespace

const std::set<std::string>& InstalledFamilies() {
    // The family list is built once on first use, so fonts installed later are not seen. Every
    // family name of each font is added, not only the first.
    static const std::set<std::string> families = [] {
        std::set<std::string> names;
        if (!InitFontconfig())
            return names;
        FcPattern* pattern = FcPatternCreate();
        FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
        FcFontSet* set = FcFontList(nullptr, pattern, objects);
        for (int i = 0; set && i < set->nfont; ++i) {
            for (int n = 0;; ++n) {
                std::string name = StringOf(set->fonts[i], FC_FAMILY, n);
                if (name.empty())
                    break;
                names.insert(std::move(name));
            }
        }
        if (set)
            FcFontSetDestroy(set);
        FcObjectSetDestroy(objects);
        FcPatternDestroy(pattern);
        return names;
    }();
    return families;
}

bool FindInstalledFace(const std::string& familyUtf8, bool bold, bool italic, CInstalledFace& out) {
    // Membership is an exact, case-sensitive set lookup, even though the match check further down
    // ignores case.
    if (familyUtf8.empty() || !InstalledFamilies().contains(familyUtf8))
        return true;
    const StyleKey key{familyUtf8, bold, italic, false};
    auto& memo = MatchMemo();
    if (auto it = memo.find(key); it != memo.end()) {
        out = it->second.second;
        return it->second.first;
    }
    bool failed = true;
    CInstalledFace face;
    if (FcPattern* match = Match(familyUtf8, bold, italic, false)) {
        // fontconfig falls back to another family when the listed one has no outline file; that is not this face.
        if (PatternHasFamily(match, familyUtf8)) {
            FillFace(match, familyUtf8, face);
            // A match that names no file counts as a failure.
            failed = face.file.empty();
        }
        FcPatternDestroy(match);
    }
    // Stored whether the lookup failed or not.
    memo[key] = {failed, face};
    out = face;
    return failed;
}

// Any family that covers Japanese is accepted, and its name is the match's first family. The
// requested family need not be installed, and no check against the family list is made.
bool SubstituteFace(const std::string& familyUtf8, bool bold, bool italic, CInstalledFace& out) {
    const StyleKey key{familyUtf8, bold, italic, true};
    auto& memo = MatchMemo();
    if (auto it = memo.find(key); it != memo.end()) {
        out = it->second.second;
        return it->second.first;
    }
    bool failed = true;
    CInstalledFace face;
    if (FcPattern* match = Match(familyUtf8, bold, italic, true)) {
        if (PatternHasJapanese(match)) {
            FillFace(match, StringOf(match, FC_FAMILY, 0), face);
            failed = face.file.empty();
        }
        FcPatternDestroy(match);
    }
    memo[key] = {failed, face};
    out = face;
    return failed;
}

// Lists the fonts at this file and face index. The result is true only when the first listed
// pattern covers Japanese, and false when fontconfig cannot start.
bool FaceHasJapanese(const std::string& file, int index) {
    if (!InitFontconfig())
        return false;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FILE, reinterpret_cast<const FcChar8*>(file.c_str()));
    FcPatternAddInteger(pattern, FC_INDEX, index);
    FcObjectSet* objects = FcObjectSetBuild(FC_LANG, nullptr);
    FcFontSet* set = FcFontList(nullptr, pattern, objects);
    const bool japanese = set && set->nfont > 0 && PatternHasJapanese(set->fonts[0]);
    if (set)
        FcFontSetDestroy(set);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return japanese;
}

// Keeps outline fonts in TrueType or CFF format that cover Japanese. The monospace filter accepts
// mono or dual spacing, and a font with no spacing value counts as proportional. With `vertical`
// set, only names starting with '@' are kept; otherwise only the other names.
std::vector<std::string> ListFontFaces(bool monospace, bool vertical, int charCode) {
    std::set<std::string> names;
    if (InitFontconfig()) {
        FcPattern* pattern = FcPatternCreate();
        FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
        FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_LANG, FC_FONTFORMAT, FC_SPACING, nullptr);
        FcFontSet* set = FcFontList(nullptr, pattern, objects);
        for (int i = 0; set && i < set->nfont; ++i) {
            FcPattern* font = set->fonts[i];
            const std::string format = StringOf(font, FC_FONTFORMAT, 0);
            if ((format != "TrueType" && format != "CFF") || !PatternHasJapanese(font))
                continue;
            int spacing = FC_PROPORTIONAL;
            FcPatternGetInteger(font, FC_SPACING, 0, &spacing);
            if (monospace && spacing != FC_MONO && spacing != FC_DUAL)
                continue;
            for (int n = 0;; ++n) {
                std::string name = StringOf(font, FC_FAMILY, n);
                if (name.empty())
                    break;
                // Empty names end the loop above, so name[0] always exists here.
                if ((name[0] == '@') == vertical)
                    names.insert(std::move(name));
            }
        }
        if (set)
            FcFontSetDestroy(set);
        FcObjectSetDestroy(objects);
        FcPatternDestroy(pattern);
    }
    std::vector<std::string> faces;
    // The set removes duplicates and orders names by their UTF-8 bytes. Names that convert to an
    // empty string in the target code page are dropped.
    for (const std::string& name : names) {
        std::string converted = FromUtf8(name, charCode);
        if (!converted.empty())
            faces.push_back(std::move(converted));
    }
    return faces;
}

} // namespace velmora
