// The fonts installed in the system, as fontconfig lists them: the family set, face lookup, substitution for
// faces the system does not have, and the face list of the `get_font` query.
#pragma once

#include <set>
#include <string>
#include <vector>

namespace velmora {

struct CInstalledFace {
    std::string family; // UTF-8
    std::string file;
    int index = 0;
};

// Every family name fontconfig lists (all names of every installed face), UTF-8; read once per process.
const std::set<std::string>& InstalledFamilies();

// The installed file of a listed family in the wanted style; true when the family is not installed.
[[nodiscard]] bool FindInstalledFace(const std::string& familyUtf8, bool bold, bool italic, CInstalledFace& out);
// The face fontconfig substitutes for a family the system lacks, restricted to faces that cover Japanese;
// true when no Japanese-capable face is installed at all.
[[nodiscard]] bool SubstituteFace(const std::string& familyUtf8, bool bold, bool italic, CInstalledFace& out);

// True when the file's face covers Japanese (fontconfig language "ja").
bool FaceHasJapanese(const std::string& file, int index);

// Face names for the `get_font` query: installed families that cover Japanese and are TrueType or OpenType outline
// fonts (and fixed-pitch with `monospace`: monospaced or dual-width, as CJK fonts with half-width Latin are); names
// beginning with "@" are the vertical variants and are listed only with `vertical`. Sorted byte-wise in UTF-8, then
// converted to `charCode`.
std::vector<std::string> ListFontFaces(bool monospace, bool vertical, int charCode);

} // namespace velmora
