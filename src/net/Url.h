// CUrl: splits a URL into scheme, host, port, path (dot segments resolved), query and fragment.
#pragma once

#include "file/FileName.h"

#include <string>

namespace velmora {

class CUrl : public CFileName {
public:
    explicit CUrl(std::string_view text = {});

    // Up to and including "://"; empty when the URL has none.
    const std::string& Scheme() const { return m_scheme; }
    // Without the brackets of an IPv6 literal.
    const std::string& Host() const { return m_host; }
    // The port as written; empty when absent.
    const std::string& PortText() const { return m_port; }
    // The port as a number: 0 when absent or not a number in 1...65535.
    unsigned Port() const;
    const std::string& Query() const { return m_query; }
    const std::string& Fragment() const { return m_fragment; }
    // The path followed by the query and the fragment exactly as written; "/" in front when the path has none.
    std::string Target() const;
    // True when the host was written in brackets (an IPv6 literal).
    bool IsBracketedHost() const { return m_bracketed; }

private:
    void Parse(std::string_view text);

    std::string m_scheme;
    std::string m_host;
    std::string m_port;
    std::string m_query;
    std::string m_fragment;
    bool m_bracketed = false;
};

// "." segments dropped, ".." removes the previous segment but never climbs above the root.
std::string NormalizeUrlPath(std::string_view path);

} // namespace velmora
