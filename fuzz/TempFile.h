// A file on disk holding the fuzz input, for the readers that open files by name.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace velmora::fuzz {

class CTempFile {
public:
    // The file is made once per process, under the system's temporary folder, with the given suffix.
    explicit CTempFile(const char* suffix) {
        const char* folder = std::getenv("TMPDIR");
        m_path = std::string(folder && *folder ? folder : "/tmp") + "/velmora-fuzz-XXXXXX" + suffix;
        const int fd = ::mkstemps(m_path.data(), static_cast<int>(std::string(suffix).size()));
        if (fd < 0)
            std::abort();
        ::close(fd);
    }
    ~CTempFile() { std::remove(m_path.c_str()); }
    CTempFile(const CTempFile&) = delete;
    CTempFile& operator=(const CTempFile&) = delete;

    // Replaces the file's contents with the bytes.
    void Write(const std::uint8_t* data, std::size_t size) const {
        std::FILE* file = std::fopen(m_path.c_str(), "wb");
        if (!file)
            std::abort();
        if (size && std::fwrite(data, 1, size, file) != size)
            std::abort();
        std::fclose(file);
    }
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

} // namespace velmora::fuzz
