// A scratch game folder made the current directory, with the pack state reset around each test.
#pragma once

#include "file/PackFile.h"
#include "file/PackWriter.h"
#include "support/ScratchDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

namespace velmora::test {

class PackFixture : public ::testing::Test {
protected:
    void SetUp() override {
        m_previous = std::filesystem::current_path();
        std::filesystem::current_path(m_dir.Path());
        CPackFile::ResetState();
    }
    void TearDown() override {
        CPackFile::ResetState();
        std::filesystem::current_path(m_previous);
    }

    // Writes an archive below the scratch folder.
    void WriteArchive(const std::string& path, const std::map<std::string, std::string>& entries, int version = 8,
                      const TPackKey& key = kDefaultPackIndexKey) const {
        m_dir.Write(path, Build(entries, version, key).View());
    }

    static CMemory Build(const std::map<std::string, std::string>& entries, int version = 8,
                         const TPackKey& key = kDefaultPackIndexKey, std::size_t start = 0) {
        CPackWriter writer(version, key);
        for (const auto& [name, bytes] : entries)
            writer.Add(name, CMemory::FromString(bytes));
        return writer.Build(start);
    }

    // The whole content of `name` read through a pack file, or "<missing>".
    static std::string ReadAll(CPackFile& file, const std::string& name) {
        if (file.Open(name))
            return "<missing>";
        std::string out(static_cast<std::size_t>(std::max<std::int64_t>(file.Size(), 0)), '\0');
        out.resize(file.Read(out.data(), out.size()));
        return out;
    }
    static std::string ReadAll(const std::string& name) {
        CPackFile file;
        return ReadAll(file, name);
    }

    ScratchDir m_dir;
    std::filesystem::path m_previous;
};

// Bytes 0..n-1 of a pattern that does not repeat with the key's period.
inline std::string Pattern(std::size_t n, int seed = 0) {
    std::string out(n, '\0');
    for (std::size_t i = 0; i < n; ++i)
        out[i] = static_cast<char>((i * 131 + static_cast<std::size_t>(seed) * 7 + i / 3) & 0xff);
    return out;
}

} // namespace velmora::test
