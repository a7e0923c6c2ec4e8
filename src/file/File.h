// The file interface every loader reads through; this base class reads an operating-system file.
#pragma once

#include "file/FileSystem.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace velmora {

class CFile {
public:
    enum EOrigin : int { kSeekSet = 0, kSeekCurrent = 1, kSeekEnd = 2 };

    CFile();
    virtual ~CFile() = default;

    // Keep the virtual operations in this order; subclasses add theirs after Name().
    // A new object of the same class; with copyState it shares this one's stream, name and character code.
    virtual std::shared_ptr<CFile> Clone(bool copyState) const;
    virtual int GetCharCode() const { return m_charCode; }
    virtual void SetCharCode(int charCode) { m_charCode = charCode; }
    // Closes any open stream and opens `name` for binary reading; true on failure.
    [[nodiscard]] virtual bool Open(const std::string& name);
    // Bytes read; 0 when closed.
    virtual std::size_t Read(void* buffer, std::size_t length);
    // 0 on success, -1 when closed or on error.
    virtual int Seek(std::int64_t offset, int origin);
    // -1 when closed.
    virtual std::int64_t Tell();
    // -1 when the position cannot be read; the position is kept.
    virtual std::int64_t Size();
    // 0 on success, -1 when not open; clears the name.
    virtual int Close();
    virtual const std::string& Name() const { return m_name; }

    bool IsOpen() const { return m_stream != nullptr; }
    // The open stream, for holders that keep it beyond this object (null when closed).
    const FilePtr& Stream() const { return m_stream; }

protected:
    void CopyStateFrom(const CFile& other);

    int m_charCode;
    FilePtr m_stream;
    std::string m_name;
};

} // namespace velmora
