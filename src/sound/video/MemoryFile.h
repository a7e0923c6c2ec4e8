// A file read from memory: a named set of byte blocks shared by every clone, so a decoder that looks for a
// companion file (a mask video) finds it as it would on disk. Used by tests, fuzzers and the tools.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "file/File.h"
#include "file/Memory.h"

namespace velmora {

class CMemoryFile : public CFile {
public:
    using CFiles = std::map<std::string, CMemory>;

    explicit CMemoryFile(std::shared_ptr<const CFiles> files) : m_files(std::move(files)) {}
    // One file, already open under `name`.
    CMemoryFile(const std::string& name, CMemory bytes);

    std::shared_ptr<CFile> Clone(bool copyState) const override;
    [[nodiscard]] bool Open(const std::string& name) override;
    std::size_t Read(void* buffer, std::size_t length) override;
    // Any position from 0 on is accepted; reads beyond the end return nothing.
    int Seek(std::int64_t offset, int origin) override;
    std::int64_t Tell() override { return m_open ? m_position : -1; }
    std::int64_t Size() override { return m_open ? std::int64_t(m_bytes.Size()) : -1; }
    int Close() override;

private:
    std::shared_ptr<const CFiles> m_files;
    CMemory m_bytes;
    std::int64_t m_position = 0;
    bool m_open = false;
};

} // namespace velmora
