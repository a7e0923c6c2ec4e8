// A fresh temporary directory for one test, removed with everything in it when the test ends.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace velmora::test {

class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    std::filesystem::path operator/(const std::string& relative) const { return m_path / relative; }

    // Writes a file below the directory, creating its parent folders.
    std::filesystem::path Write(const std::string& relative, std::string_view bytes) const;
    static std::string Read(const std::filesystem::path& path);

private:
    std::filesystem::path m_path;
};

} // namespace velmora::test
