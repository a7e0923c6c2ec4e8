// The path of a static file the debug server may serve, and the check that a file lies inside its root.
#pragma once

#include <string>
#include <string_view>

namespace velmora {

// The file a request path names, relative to the document root: the query and fragment cut off, percent-decoded,
// "index.html" for a folder. True on failure: a ".." segment, an absolute path, a drive or alias prefix, a zero
// byte or a control byte.
[[nodiscard]] bool StaticFilePath(std::string_view requestPath, std::string& outRelative);

// True when the loose file `name` exists and, with every symbolic link resolved, lies outside the folder `root`.
// A name that is not a loose file (absent, or inside an archive) is not outside.
bool LooseFileOutsideRoot(const std::string& root, const std::string& name);

} // namespace velmora
