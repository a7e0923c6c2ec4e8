// The save files the save exchange reads and replaces, and their implementation over the save-data folder.
#pragma once

#include "file/Memory.h"

#include <cstdint>
#include <string>

namespace velmora {

class ISaveExchangeFiles {
public:
    virtual ~ISaveExchangeFiles() = default;
    // Last-write time of a save file in seconds since 1970; 0 when it cannot be found.
    virtual std::int64_t LastWriteTime(const std::string& file) = 0;
    // The whole file; true on failure.
    [[nodiscard]] virtual bool Read(const std::string& file, CMemory& out) = 0;
    // The engine name a download of `file` is written to before it replaces the file.
    virtual std::string DownloadName(const std::string& file) = 0;
    // Moves a finished download over `file`; true on failure (the download is then removed).
    [[nodiscard]] virtual bool Replace(const std::string& download, const std::string& file) = 0;
    virtual void Remove(const std::string& download) = 0;
};

// Save files named relative to one folder (the save-data folder).
class CSaveFolderFiles : public ISaveExchangeFiles {
public:
    explicit CSaveFolderFiles(std::string folder) : m_folder(std::move(folder)) {}

    std::int64_t LastWriteTime(const std::string& file) override;
    [[nodiscard]] bool Read(const std::string& file, CMemory& out) override;
    std::string DownloadName(const std::string& file) override { return Path(file) + ".download"; }
    [[nodiscard]] bool Replace(const std::string& download, const std::string& file) override;
    void Remove(const std::string& download) override;

    std::string Path(const std::string& file) const;

private:
    std::string m_folder;
};

} // namespace velmora
