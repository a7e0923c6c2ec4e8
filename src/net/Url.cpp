// URL splitting for the HTTP client and the save exchange.
#include "net/Url.h"

#include <vector>

namespace velmora {

CUrl::CUrl(std::string_view text) : CFileName({}, '/') {
    Parse(text);
}

// url -> [scheme "://"] authority [path] ["?" query] ["#" fragment]
// The authority also ends at "?" or "#", so "http://host?x=1" keeps "host" as its host.
void CUrl::Parse(std::string_view text) {
    std::size_t start = 0;
    if (const std::size_t scheme = text.find("://"); scheme != std::string_view::npos) {
        m_scheme = std::string(text.substr(0, scheme + 3));
        start = scheme + 3;
    }
    std::size_t end = text.find_first_of("/?#", start);
    if (end == std::string_view::npos)
        end = text.size();
    const std::string_view authority = text.substr(start, end - start);
    // "[::1]:8080" gives host "::1" and port "8080". An unclosed "[::1" keeps everything after the
    // bracket as host, with no port.
    if (!authority.empty() && authority.front() == '[') {
        const std::size_t close = authority.find(']');
        m_bracketed = true;
        if (close == std::string_view::npos) {
            m_host = std::string(authority.substr(1));
        } else {
            m_host = std::string(authority.substr(1, close - 1));
            // Text after "]" that is not ":port" is dropped.
            if (close + 1 < authority.size() && authority[close + 1] == ':')
                m_port = std::string(authority.substr(close + 2));
        }
    } else if (const std::size_t colon = authority.find(':'); colon != std::string_view::npos) {
        // The first colon splits host from port, so "host:80:90" gives port "80:90", which Port()
        // then rejects.
        m_host = std::string(authority.substr(0, colon));
        m_port = std::string(authority.substr(colon + 1));
    } else {
        m_host = std::string(authority);
    }

    // rest starts at the first "/", "?" or "#" after the authority, or is empty.
    const std::string_view rest = text.substr(end);
    const std::size_t hash = rest.find('#');
    const std::string_view beforeHash = rest.substr(0, hash);
    if (hash != std::string_view::npos)
        m_fragment = std::string(rest.substr(hash));
    // The query is searched only before "#", so a "?" inside the fragment stays there. Both keep
    // their leading sign.
    const std::size_t question = beforeHash.find('?');
    if (question != std::string_view::npos)
        m_query = std::string(beforeHash.substr(question));
    m_path = NormalizeUrlPath(beforeHash.substr(0, question));
}

unsigned CUrl::Port() const {
    // More than five digits fails here, so the sum below cannot overflow. "0" and "70000" also
    // give 0.
    if (m_port.empty() || m_port.size() > 5)
        return 0;
    unsigned value = 0;
    for (const char c : m_port) {
        if (c < '0' || c > '9')
            return 0;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    return value <= 65535 ? value : 0;
}

std::string CUrl::Target() const {
    std::string target = m_path;
    if (target.empty() || target.front() != '/')
        target.insert(target.begin(), '/');
    return target + m_query + m_fragment;
}

std::string NormalizeUrlPath(std::string_view path) {
    if (path.empty())
        return {};
    std::vector<std::string_view> segments;
    bool trailingSlash = false;
    // One leading slash is skipped; the output puts "/" before every segment anyway.
    std::size_t pos = path.front() == '/' ? 1 : 0;
    // pos passes size only after the segment ending at size. A trailing "/" therefore yields a
    // final empty segment, which is pushed and keeps "/a/b/" as "/a/b/".
    while (pos <= path.size()) {
        std::size_t next = path.find('/', pos);
        if (next == std::string_view::npos)
            next = path.size();
        const std::string_view segment = path.substr(pos, next - pos);
        const bool last = next == path.size();
        if (segment == ".") {
            trailingSlash = last;
        } else if (segment == "..") {
            if (!segments.empty())
                segments.pop_back();
            // A "." or ".." at the end means the path named a folder, so "/a/b/.." gives "/a/".
            // Surplus ".." at the root are ignored, so "/../x" gives "/x".
            trailingSlash = last;
        } else {
            segments.push_back(segment);
            trailingSlash = false;
        }
        pos = next + 1;
    }
    std::string out;
    for (const std::string_view segment : segments) {
        out += '/';
        out += segment;
    }
    // A path reduced to nothing, like "/a/..", returns "/".
    if (trailingSlash || out.empty())
        out += '/';
    return out;
}

} // namespace velmora
