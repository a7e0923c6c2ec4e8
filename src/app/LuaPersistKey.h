// The key that signs Lua functions in persisted strings, kept per installation in the save folder, so strings a
// game saved yesterday still bring their functions back today, and strings made elsewhere do not.
#pragma once

#include <string>

namespace velmora {

inline constexpr const char* kLuaPersistKeyFile = "luapersist.key";
inline constexpr std::size_t kLuaPersistKeySize = 32;

// The key in `folder`, made (random, readable by the owner only) when the file is missing or not a key. True on
// failure with outError: the caller keeps the key the host chose for this run.
[[nodiscard]] bool LoadLuaPersistKey(const std::string& folder, std::string& outKey, std::string& outError);

} // namespace velmora
