// URL splitting and the request target it gives.
#include "net/Url.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

// Expected pieces of one URL: the scheme keeps its "://", the port is the text after the colon,
// and the target is path, query and fragment together.
struct CUrlCase {
    const char* text;
    const char* scheme;
    const char* host;
    const char* port;
    const char* target;
};

// IPv6 brackets are stripped from the host, and dot segments are resolved with ".." never climbing
// above the root. A missing path becomes "/" before any query or fragment, and a "?" after "#"
// stays part of the fragment.
TEST(Url, SplitsEveryPiece) {
    const CUrlCase cases[] = {
        {"http://example.com", "http://", "example.com", "", "/"},
        {"http://example.com/a/b?x=1&y=2#top", "http://", "example.com", "", "/a/b?x=1&y=2#top"},
        {"http://example.com:8080/path", "http://", "example.com", "8080", "/path"},
        {"http://[::1]:81/v6", "http://", "::1", "81", "/v6"},
        {"http://[2001:db8::1]/", "http://", "2001:db8::1", "", "/"},
        {"https://secure.test/p", "https://", "secure.test", "", "/p"},
        {"example.com/no/scheme", "", "example.com", "", "/no/scheme"},
        {"http://host/a/./b/../c", "http://", "host", "", "/a/c"},
        {"http://host/../../etc", "http://", "host", "", "/etc"},
        {"http://host/a/b/..", "http://", "host", "", "/a/"},
        {"http://host/dir/", "http://", "host", "", "/dir/"},
        {"http://host?q=1", "http://", "host", "", "/?q=1"},
        {"http://host#frag", "http://", "host", "", "/#frag"},
        {"http://host/p#f?notquery", "http://", "host", "", "/p#f?notquery"},
        {"", "", "", "", "/"},
    };
    for (const CUrlCase& c : cases) {
        const CUrl url(c.text);
        EXPECT_EQ(url.Scheme(), c.scheme) << c.text;
        EXPECT_EQ(url.Host(), c.host) << c.text;
        EXPECT_EQ(url.PortText(), c.port) << c.text;
        EXPECT_EQ(url.Target(), c.target) << c.text;
    }
}

// Port() is the number only when the port text is all digits and at most 65535; 65536, "8a", an
// empty port and no port all give 0.
TEST(Url, PortIsZeroUnlessAValidNumber) {
    const std::pair<const char*, unsigned> cases[] = {
        {"http://h:80/", 80}, {"http://h:65535/", 65535}, {"http://h:65536/", 0},
        {"http://h:8a/", 0},  {"http://h/", 0},           {"http://h:/", 0},
    };
    for (const auto& [text, port] : cases)
        EXPECT_EQ(CUrl(text).Port(), port) << text;
}

// FullPath stops before the query, while Query and Fragment keep their leading "?" and "#".
TEST(Url, KeepsQueryAndFragmentApart) {
    const CUrl url("http://h/p?a=1#b");
    EXPECT_EQ(url.FullPath(), "/p");
    EXPECT_EQ(url.Query(), "?a=1");
    EXPECT_EQ(url.Fragment(), "#b");
    EXPECT_TRUE(CUrl("http://[::1]/").IsBracketedHost());
}

} // namespace
} // namespace velmora
