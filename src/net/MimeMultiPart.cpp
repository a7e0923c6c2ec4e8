// Multipart/form-data bodies for httppost and the save upload.
#include "net/MimeMultiPart.h"

namespace velmora {

CMimeMultiPart CMimeMultiPart::Text(const std::string& name, std::string value) {
    CMimeMultiPart part;
    part.m_header = "Content-Disposition: form-data; name=\"" + name + "\"";
    part.m_text = std::move(value);
    return part;
}

CMimeMultiPart CMimeMultiPart::File(const std::string& name, const std::string& fileName, CMemory contents,
                                    const std::string& extraHeader) {
    CMimeMultiPart part;
    part.m_header = "Content-Disposition: form-data; name=\"" + name + "\"; filename=\"" + fileName + "\"";
    // The extra header gets its own CRLF-separated line, so the part still ends its headers with
    // the blank line that Body adds.
    if (!extraHeader.empty())
        part.m_header += "\r\n" + extraHeader;
    part.m_file = std::move(contents);
    part.m_isFile = true;
    return part;
}

std::string CMimeMultiPart::Boundary(const std::vector<CMimeMultiPart>& parts, std::int64_t unixSeconds) {
    std::string boundary = std::to_string(unixSeconds);
    // A candidate clashes when "--" plus it occurs in any part's header or content, since that is
    // what a reader would take as a delimiter.
    const auto clashes = [&parts](const std::string& candidate) {
        const std::string marker = "--" + candidate;
        for (const CMimeMultiPart& part : parts) {
            if (part.Content().find(marker) != std::string_view::npos ||
                part.Header().find(marker) != std::string::npos)
                return true;
        }
        return false;
    };
    // Each retry restarts from the time with a growing suffix: at 42 seconds the candidates run
    // "42", "42x0", "42x1" until one is absent from every part.
    for (int suffix = 0; clashes(boundary); ++suffix)
        boundary = std::to_string(unixSeconds) + "x" + std::to_string(suffix);
    return boundary;
}

std::string CMimeMultiPart::Body(const std::vector<CMimeMultiPart>& parts, const std::string& boundary) {
    // The size is exact: the closing line is 2 + boundary + 4 bytes, and each part adds 2 +
    // boundary + 2 before its header, 4 after it and 2 after its content.
    std::size_t size = boundary.size() + 6;
    for (const CMimeMultiPart& part : parts)
        size += boundary.size() + part.Header().size() + part.Content().size() + 10;
    std::string body;
    body.reserve(size);
    for (const CMimeMultiPart& part : parts) {
        body += "--";
        body += boundary;
        body += "\r\n";
        body += part.Header();
        body += "\r\n\r\n";
        body += part.Content();
        body += "\r\n";
    }
    body += "--";
    body += boundary;
    body += "--\r\n";
    return body;
}

} // namespace velmora
