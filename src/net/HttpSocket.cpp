// The HTTP client: requests are handed to the HTTP module's transfer and advanced once per frame, never waiting.
// The response head goes through CHttpResponseHead so the client accepts exactly what it did over its own sockets.
#include "net/HttpSocket.h"

#include "net/HttpTransferModule.h"

namespace velmora {

namespace {

bool IsHttps(const std::string& scheme) {
    std::string lower = scheme;
    for (char& c : lower)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return lower == "https://";
}

// An empty scheme counts as known, and Start then connects with plain http.
bool IsKnownScheme(const std::string& scheme) {
    if (scheme.empty() || IsHttps(scheme))
        return true;
    std::string lower = scheme;
    for (char& c : lower)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return lower == "http://";
}

// A host that a URL can carry as it is; anything else would change where the transfer connects.
bool IsPlainHost(const std::string& host) {
    if (host.empty())
        return false;
    // Whitespace, control bytes and the characters that would start user info, a path, a query, a
    // fragment or an IPv6 literal are refused; brackets are added only by HostForUrl.
    for (const unsigned char c : host) {
        if (c <= 0x20 || c == 0x7F || c == '@' || c == '/' || c == '\\' || c == '[' || c == ']' || c == '?' || c == '#')
            return false;
    }
    return true;
}

std::string HostForUrl(const std::string& host) {
    // Ports travel separately, so a colon here means an IPv6 literal: "::1" becomes "[::1]".
    return host.find(':') != std::string::npos ? "[" + host + "]" : host;
}

// Control bytes and spaces would end the request line or start a header of their own, so they travel encoded.
std::string SafeTarget(const std::string& target) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(target.size());
    // Each such byte becomes a percent escape built from its two nibbles, e.g. a space (0x20)
    // gives "%20" and a line feed gives "%0A"; every other byte, non-ASCII ones included, passes
    // unchanged.
    for (const unsigned char c : target) {
        if (c <= 0x20 || c == 0x7F) {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

bool SameNameIgnoringCase(const std::string& a, const char* b) {
    // ASCII letters compare without case, and both names must end together: "host" matches "Host",
    // but "Hos" does not.
    std::size_t i = 0;
    for (; i < a.size() && b[i]; ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return i == a.size() && !b[i];
}

// A linear scan, because the map orders names byte-wise and would keep "host" and "Host" as
// different keys.
bool HasHeader(const std::map<std::string, std::string>& headers, const char* name) {
    for (const auto& [key, value] : headers) {
        if (SameNameIgnoringCase(key, name))
            return true;
    }
    return false;
}

bool HasLineBreak(const std::string& text) {
    return text.find_first_of("\r\n") != std::string::npos;
}

// The absolute form of a redirect location seen from `base`.
std::string ResolveLocation(const CUrl& base, const std::string& location) {
    // A location that names a scheme is taken whole. Otherwise the base's scheme is kept, or http
    // when it has none. "//host/x" keeps only that scheme, and "/x" also keeps the base's host and
    // port. Anything else is also put after what DirectoryWithSeparator gives.
    if (location.find("://") != std::string::npos)
        return location;
    const std::string scheme = base.Scheme().empty() ? "http://" : base.Scheme();
    if (location.starts_with("//"))
        return scheme + location.substr(2);
    std::string origin = scheme + HostForUrl(base.Host());
    if (!base.PortText().empty())
        origin += ":" + base.PortText();
    if (location.starts_with("/"))
        return origin + location;
    return origin + base.DirectoryWithSeparator() + location;
}

} // namespace

CHttpSocket::CHttpSocket() = default;

CHttpSocket::~CHttpSocket() {
    // The transfer goes first because it holds this object as its sink; closing the download then
    // removes its partly written file.
    m_transfer.reset();
    CloseDownload(true);
}

// Always answers true, so callers can return it as their own failure result; any partly written
// download file is deleted.
bool CHttpSocket::Fail(int result, int step, std::int64_t systemError, std::string detail) {
    m_transfer.reset();
    CloseDownload(true);
    m_failure = CHttpFailure{result, step, systemError, false, std::move(detail)};
    m_state = kFailed;
    return true;
}

void CHttpSocket::CloseDownload(bool remove) {
    if (!m_downloadOpen)
        return;
    m_download.reset();
    m_downloadOpen = false;
    if (remove)
        (void)RemoveFile(m_downloadName);
}

bool CHttpSocket::SendRequest(const CUrl& url, const std::string* body, std::uint64_t nowMs) {
    m_transfer.reset();
    CloseDownload(true);
    // Every per-request counter starts over here. Start, which each redirect hop reuses, leaves
    // m_received, m_delivered and m_redirects running.
    m_post = body != nullptr;
    m_requestBody = body ? *body : std::string();
    m_body.clear();
    m_delivered = 0;
    m_received = 0;
    m_redirects = 0;
    m_failure = CHttpFailure();
    m_lastProgress = nowMs;
    m_lastProgressBytes = 0;
    return Start(url, nowMs);
}

bool CHttpSocket::Start(const CUrl& url, std::uint64_t nowMs) {
    m_url = url;
    m_head.Reset();
    m_head.SetGet(!m_post);
    m_callbackStep = kStepNone;
    m_state = kRunning;
    m_lastProgress = nowMs;

    // The override replaces the URL's host both in the connection address and in the Host line.
    const std::string host = m_hostOverride.empty() ? url.Host() : m_hostOverride;
    // A port text that parses to 0 is refused rather than dropped.
    if (!IsKnownScheme(url.Scheme()) || !IsPlainHost(host) || (!url.PortText().empty() && url.Port() == 0))
        return Fail(kHttpNotStarted, kStepResolve, 0, "unsupported scheme, host or port");

    // The address holds only the scheme, host and port; the path and query go separately as the
    // target.
    std::string address = (IsHttps(url.Scheme()) ? "https://" : "http://") + HostForUrl(host);
    if (url.Port() != 0)
        address += ":" + std::to_string(url.Port());
    address += "/";

    CHttpTransferRequest request;
    request.address = std::move(address);
    request.target = SafeTarget(url.Target());
    request.userAgent = m_userAgent;
    request.caFile = m_caFile;
    request.body = m_post ? &m_requestBody : nullptr;
    // The fixed lines first, unless the script gives its own; "Accept:" and "Expect:" remove the library's extras.
    std::vector<std::string>& lines = request.headers;
    // HasHeader ignores case, so a script's "host" entry also suppresses the fixed Host line.
    if (!HasHeader(m_requestHeaders, "Host"))
        lines.push_back("Host: " + HostForUrl(host));
    if (!HasHeader(m_requestHeaders, "Connection"))
        lines.push_back("Connection: Keep-Alive");
    if (!HasHeader(m_requestHeaders, "Cache-Control"))
        lines.push_back("Cache-Control: no-cache");
    if (!HasHeader(m_requestHeaders, "Accept"))
        lines.push_back("Accept:");
    if (!HasHeader(m_requestHeaders, "Expect"))
        lines.push_back("Expect:");
    for (const auto& [name, value] : m_requestHeaders) {
        // Entries with CR or LF in the name or value, or a colon in the name, are skipped so that
        // one entry cannot add lines of its own; an empty value goes out as "Name;", which the
        // transfer sends as an empty header.
        if (name.empty() || HasLineBreak(name) || HasLineBreak(value) || name.find(':') != std::string::npos)
            continue;
        lines.push_back(value.empty() ? name + ";" : name + ": " + value);
    }

    std::string error;
    m_transfer = CreateHttpTransfer(error);
    if (!m_transfer) {
        (void)Fail(kHttpNotStarted, kStepSocket, 0, "HTTP requests cannot be made: " + error);
        // Set after Fail, because Fail rebuilds m_failure; it marks that the transport module
        // itself could not be loaded.
        m_failure.unavailable = true;
        return true;
    }
    // The transfer's Start answers true on failure, like this method.
    if (m_transfer->Start(request, *this, error))
        return Fail(kHttpNotStarted, kStepSocket, 0, std::move(error));
    return false;
}

std::size_t CHttpSocket::OnHeader(const char* data, std::size_t size) {
    // Header bytes count toward the idle timeout's progress and toward ReceivedBytes.
    m_received += size;
    // Answering 0 makes the transfer abort; the step is kept so that Finish reports it instead of
    // the transfer's account of the abort.
    if (m_head.FeedLine(std::string_view(data, size)) == CHttpResponseHead::kFailed) {
        m_callbackStep = m_head.FailureStep();
        return 0;
    }
    return size;
}

std::size_t CHttpSocket::OnBody(const char* data, std::size_t size) {
    m_received += size;
    // Redirect bodies are counted as received but are neither stored nor delivered.
    if (m_head.IsRedirect())
        return size; // the body of a redirect is not kept
    if (m_downloadName.empty()) {
        m_body.append(data, size);
        m_delivered += size;
        return size;
    }
    const bool sized = m_head.Find("content-length") != nullptr;
    // The file is created on the first body byte, and Finish creates it when no byte came; whether
    // Content-Length is present only picks the step code that a failure reports.
    if (!m_downloadOpen) {
        if (CreateFileForWriting(m_downloadName, m_download)) {
            m_callbackStep = sized ? kStepBodyOpen : kStepChunkOpen;
            return 0;
        }
        m_downloadOpen = true;
    }
    if (std::fwrite(data, 1, size, m_download.get()) != size) {
        m_callbackStep = sized ? kStepBodyWrite : kStepChunkWrite;
        return 0;
    }
    m_delivered += size;
    return size;
}

CHttpSocket::EState CHttpSocket::Poll(std::uint64_t nowMs) {
    // Nothing happens before a request starts or after it has ended.
    if (m_state != kRunning || !m_transfer)
        return m_state;
    CHttpFailure outcome;
    if (m_transfer->Poll(outcome))
        Finish(outcome, nowMs);
    else
        CheckTimeout(nowMs);
    return m_state;
}

bool CHttpSocket::CheckTimeout(std::uint64_t nowMs) {
    const std::uint64_t uploaded = m_transfer->UploadedBytes();
    // Any byte sent or received restarts the idle clock. With a 5000 ms timeout and the last
    // change at 1000 ms, the first poll at 6000 ms or later with no new bytes fails the request.
    const std::uint64_t progress = m_received + uploaded;
    if (progress != m_lastProgressBytes) {
        m_lastProgressBytes = progress;
        m_lastProgress = nowMs;
        return false;
    }
    if (m_timeoutMs == 0 || nowMs - m_lastProgress < m_timeoutMs)
        return false;
    // The step tells which phase went quiet: connecting, sending the POST body, or waiting for the
    // answer.
    if (!m_transfer->IsConnected())
        (void)Fail(kHttpSendFailed, kStepConnectTimeout);
    else if (m_post && uploaded < m_requestBody.size())
        (void)Fail(kHttpSendFailed, kStepSendTimeout);
    else
        (void)Fail(kHttpReceiveFailed, kStepReceiveTimeout);
    m_failure.timedOut = true;
    m_failure.detail = "no data for " + std::to_string(m_timeoutMs) + " ms";
    return true;
}

void CHttpSocket::Finish(const CHttpFailure& outcome, std::uint64_t nowMs) {
    if (outcome.result != 0) {
        // A refusal of ours while the answer arrived says more than the transfer's own account of the abort.
        if (m_callbackStep != kStepNone) {
            (void)Fail(kHttpReceiveFailed, m_callbackStep, 0, outcome.detail);
            return;
        }
        (void)Fail(outcome.result, outcome.step, outcome.systemError, outcome.detail);
        m_failure.timedOut = outcome.timedOut;
        return;
    }
    // The transfer reported success, but the empty line that ends the head never arrived.
    if (!m_head.IsComplete()) {
        (void)Fail(kHttpReceiveFailed, kStepClosedEarly);
        return;
    }
    // IsRedirect is false for a POST, so only GETs follow redirects; after kMaxRedirects hops, the
    // redirect answer itself completes the request.
    if (m_head.IsRedirect() && m_redirects < kMaxRedirects) {
        ++m_redirects;
        // Find cannot return null here, because IsRedirect requires a location.
        const CUrl next(ResolveLocation(m_url, *m_head.Find("location")));
        m_transfer.reset();
        m_hostOverride.clear();
        // Each hop that is followed is a GET to the location's own host, without the override.
        m_post = false;
        (void)Start(next, nowMs);
        // Start has already called Fail when it could not begin the next hop.
        if (m_state == kFailed)
            m_failure.result = kHttpReceiveFailed; // a redirect that cannot be followed fails the receiving
        return;
    }
    if (!m_downloadName.empty()) {
        // An empty body still leaves the (empty) file it names.
        if (!m_downloadOpen) {
            // CreateFileForWriting answers true on failure.
            if (CreateFileForWriting(m_downloadName, m_download)) {
                (void)Fail(kHttpReceiveFailed, kStepDownloadMissing);
                return;
            }
            m_downloadOpen = true;
        }
        if (std::fflush(m_download.get()) != 0) {
            (void)Fail(kHttpReceiveFailed, kStepBodyWrite);
            return;
        }
        // The file is kept. The name is cleared, so the next request keeps its body in memory
        // unless SetDownloadFile is called again.
        CloseDownload(false);
        m_downloadName.clear();
    }
    m_transfer.reset();
    m_state = kComplete;
}

const char* HttpFailureMessage(const CHttpFailure& failure) {
    // A timeout is reported as one whatever result it was filed under; any result other than the
    // first two reads as a receive failure.
    if (failure.timedOut)
        return kMessageTimedOut;
    switch (failure.result) {
    case kHttpNotStarted:
        return kMessageNotStarted;
    case kHttpSendFailed:
        return kMessageSendFailed;
    default:
        return kMessageReceiveFailed;
    }
}

} // namespace velmora
