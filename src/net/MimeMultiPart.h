// CMimeMultiPart: one part of a multipart/form-data body, and the writer of the whole body.
#pragma once

#include "file/Memory.h"

#include <cstdint>
#include <string>
#include <vector>

namespace velmora {

class CMimeMultiPart {
public:
    // A text field: Content-Disposition: form-data; name="NAME".
    static CMimeMultiPart Text(const std::string& name, std::string value);
    // A file field: ...; name="NAME"; filename="FILENAME", followed by `extraHeader` lines when given.
    static CMimeMultiPart File(const std::string& name, const std::string& fileName, CMemory contents,
                               const std::string& extraHeader = {});

    const std::string& Header() const { return m_header; }
    std::string_view Content() const { return m_isFile ? m_file.View() : std::string_view(m_text); }

    // The boundary for a body built at `unixSeconds`: the time in decimal, lengthened until no part contains it,
    // so a file that happens to hold the same digits cannot cut its own body short.
    static std::string Boundary(const std::vector<CMimeMultiPart>& parts, std::int64_t unixSeconds);
    // "--" boundary CRLF header CRLF CRLF content CRLF for each part, then "--" boundary "--" CRLF.
    static std::string Body(const std::vector<CMimeMultiPart>& parts, const std::string& boundary);

private:
    std::string m_header;
    std::string m_text;
    CMemory m_file;
    bool m_isFile = false;
};

} // namespace velmora
