// Splits a path into folder, stem and extension.
#pragma once

#include "file/CharCode.h"

#include <string>

namespace velmora {

class CFileName {
public:
    explicit CFileName(std::string path = {}, char separator = '\\', int charCode = GetProcessCharCode());
    virtual ~CFileName() = default;

    void SetPath(std::string path) { m_path = std::move(path); }
    const std::string& FullPath() const { return m_path; }
    char Separator() const { return m_separator; }
    // Text before the last separator; empty when there is none.
    std::string Directory() const;
    // The directory plus one separator; empty when the directory is empty.
    std::string DirectoryWithSeparator() const;
    // The file part cut at its last ".".
    std::string Stem() const;
    // Text after the last "." of the file part; empty when there is none.
    std::string Extension() const;
    // DirectoryWithSeparator() + Stem().
    std::string PathWithoutExtension() const;

protected:
    std::string FilePart() const;
    std::size_t LastSeparator() const;

    std::string m_path;
    char m_separator;
    int m_charCode;
};

} // namespace velmora
