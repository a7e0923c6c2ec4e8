// Where tests find outside test data and scratch space.
#pragma once

#include <filesystem>
#include <string>

namespace velmora::test {

// Outside data (for example the PNG suite) is read where it lies; a test skips when it is absent.
inline std::filesystem::path SharedTestData(const std::string& relative) {
    return std::filesystem::path(VELMORA_SHARED_TESTDATA) / relative;
}

inline std::filesystem::path SourceRoot() {
    return VELMORA_SOURCE_ROOT;
}
inline std::filesystem::path BinaryRoot() {
    return VELMORA_BINARY_ROOT;
}

} // namespace velmora::test
