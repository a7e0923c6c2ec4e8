// Multipart/form-data bodies.
#include "net/MimeMultiPart.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

TEST(MimeMultiPart, WritesPartsBetweenBoundaries) {
    // The second part is a file whose content holds a NUL byte, with an extra header line for the
    // part.
    const std::vector<CMimeMultiPart> parts = {
        CMimeMultiPart::Text("name", "value"),
        CMimeMultiPart::File("upload", "a.bin", CMemory::FromString(std::string("x\0y", 3)),
                             "Content-Type: application/octet-stream"),
    };
    // Each part opens with "--" and the boundary, then its headers, a blank line, the content and
    // CRLF. The body closes with "--boundary--". The explicit length of 210 keeps the NUL inside
    // the expected string.
    EXPECT_EQ(CMimeMultiPart::Body(parts, "1700000000"),
              std::string("--1700000000\r\nContent-Disposition: form-data; name=\"name\"\r\n\r\nvalue\r\n"
                          "--1700000000\r\nContent-Disposition: form-data; name=\"upload\"; filename=\"a.bin\"\r\n"
                          "Content-Type: application/octet-stream\r\n\r\nx\0y\r\n--1700000000--\r\n",
                          210));
}

TEST(MimeMultiPart, BoundaryIsTheTimeUnlessAPartContainsIt) {
    // When no part contains "--" followed by the text, the boundary is just the number given as
    // the second argument.
    EXPECT_EQ(CMimeMultiPart::Boundary({CMimeMultiPart::Text("a", "b")}, 1700000000), "1700000000");
    // The content holds both "--1700000000" and "--1700000000x0", so both the bare number and the
    // suffix x0 clash, and the boundary moves on to x1.
    const std::vector<CMimeMultiPart> clash = {CMimeMultiPart::Text("a", "--1700000000 and --1700000000x0")};
    const std::string boundary = CMimeMultiPart::Boundary(clash, 1700000000);
    EXPECT_EQ(boundary, "1700000000x1");
    // The chosen boundary, with its leading "--", appears nowhere in the content.
    EXPECT_EQ(clash[0].Content().find("--" + boundary), std::string_view::npos);
}

} // namespace
} // namespace velmora
