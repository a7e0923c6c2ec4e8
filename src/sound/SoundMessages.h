// The script messages of the sound tags (texts are fixed: scripts and tools match them).
#pragma once

namespace velmora::soundmsg {

inline constexpr const char* kFileNotFound = "指定されたファイルは見つからないか、非対応形式です。";

} // namespace velmora::soundmsg
