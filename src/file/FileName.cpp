// Path splitting.
#include "file/FileName.h"

namespace velmora {

CFileName::CFileName(std::string path, char separator, int charCode)
    : m_path(std::move(path)), m_separator(separator), m_charCode(charCode) {}

// Scanned by character, so the trail byte 0x5C of a Shift_JIS character is never taken for a backslash.
std::size_t CFileName::LastSeparator() const {
    return FindLastSingleByte(m_path, m_separator, m_charCode);
}

// For "a\\b\\c.txt" the last separator is at index 3, giving "a\\b"; a name with no separator
// gives an empty directory.
std::string CFileName::Directory() const {
    const std::size_t at = LastSeparator();
    return at == std::string::npos ? std::string() : m_path.substr(0, at);
}

std::string CFileName::DirectoryWithSeparator() const {
    std::string directory = Directory();
    if (!directory.empty())
        directory += m_separator;
    return directory;
}

std::string CFileName::FilePart() const {
    const std::size_t at = LastSeparator();
    return at == std::string::npos ? m_path : m_path.substr(at + 1);
}

// The dot is searched for only in the file part, so a dot in a folder name such as "v1.2\\readme"
// never cuts the stem. For "a.tar.gz" the stem is "a.tar".
std::string CFileName::Stem() const {
    const std::string file = FilePart();
    const std::size_t dot = FindLastSingleByte(file, '.', m_charCode);
    return dot == std::string::npos ? file : file.substr(0, dot);
}

// "archive." gives an empty extension, the same as a name with no dot. ".profile" gives an empty
// stem and the extension "profile".
std::string CFileName::Extension() const {
    const std::string file = FilePart();
    const std::size_t dot = FindLastSingleByte(file, '.', m_charCode);
    return dot == std::string::npos ? std::string() : file.substr(dot + 1);
}

// For "a\\b\\c.txt" this gives "a\\b\\c"; a name without a folder gives just its stem.
std::string CFileName::PathWithoutExtension() const {
    return DirectoryWithSeparator() + Stem();
}

} // namespace velmora
