// The HTTP client on libcurl: requests are added to a multi handle and advanced once per frame, never waiting.
// The response head goes through CHttpResponseHead so the client accepts exactly what it did over its own sockets.
#include "net/HttpSocket.h"

#include <curl/curl.h>

#include <mutex>

namespace velmora {

namespace {

void InitialiseCurl() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool IsHttps(const std::string& scheme) {
    std::string lower = scheme;
    for (char& c : lower)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return lower == "https://";
}

bool IsKnownScheme(const std::string& scheme) {
    if (scheme.empty() || IsHttps(scheme))
        return true;
    std::string lower = scheme;
    for (char& c : lower)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return lower == "http://";
}

// A host that a URL can carry as it is; anything else would change where libcurl connects.
bool IsPlainHost(const std::string& host) {
    if (host.empty())
        return false;
    for (const unsigned char c : host) {
        if (c <= 0x20 || c == 0x7F || c == '@' || c == '/' || c == '\\' || c == '[' || c == ']' || c == '?' || c == '#')
            return false;
    }
    return true;
}

std::string HostForUrl(const std::string& host) {
    return host.find(':') != std::string::npos ? "[" + host + "]" : host;
}

// Control bytes and spaces would end the request line or start a header of their own, so they travel encoded.
std::string SafeTarget(const std::string& target) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(target.size());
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
    std::size_t i = 0;
    for (; i < a.size() && b[i]; ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return i == a.size() && !b[i];
}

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

struct CHttpSocket::CCurl {
    CURLM* multi = nullptr;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    char error[CURL_ERROR_SIZE] = {};

    ~CCurl() {
        if (multi && easy)
            curl_multi_remove_handle(multi, easy);
        if (easy)
            curl_easy_cleanup(easy);
        if (multi)
            curl_multi_cleanup(multi);
        curl_slist_free_all(headers);
    }
};

CHttpSocket::CHttpSocket() {
    InitialiseCurl();
}

CHttpSocket::~CHttpSocket() {
    delete m_curl;
    CloseDownload(true);
}

bool CHttpSocket::Fail(int result, int step, std::int64_t systemError, std::string detail) {
    delete m_curl;
    m_curl = nullptr;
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
    delete m_curl;
    m_curl = nullptr;
    CloseDownload(true);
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

    const std::string host = m_hostOverride.empty() ? url.Host() : m_hostOverride;
    if (!IsKnownScheme(url.Scheme()) || !IsPlainHost(host) || (!url.PortText().empty() && url.Port() == 0))
        return Fail(kHttpNotStarted, kStepResolve, 0, "unsupported scheme, host or port");

    std::string address = (IsHttps(url.Scheme()) ? "https://" : "http://") + HostForUrl(host);
    if (url.Port() != 0)
        address += ":" + std::to_string(url.Port());
    address += "/";

    m_curl = new CCurl;
    m_curl->multi = curl_multi_init();
    m_curl->easy = curl_easy_init();
    if (!m_curl->multi || !m_curl->easy)
        return Fail(kHttpNotStarted, kStepSocket, 0, "libcurl could not start");

    // The fixed lines first, unless the script gives its own; "Accept:" and "Expect:" remove libcurl's extras.
    curl_slist*& list = m_curl->headers;
    const auto add = [&list](const std::string& line) { list = curl_slist_append(list, line.c_str()); };
    if (!HasHeader(m_requestHeaders, "Host"))
        add("Host: " + HostForUrl(host));
    if (!HasHeader(m_requestHeaders, "Connection"))
        add("Connection: Keep-Alive");
    if (!HasHeader(m_requestHeaders, "Cache-Control"))
        add("Cache-Control: no-cache");
    if (!HasHeader(m_requestHeaders, "Accept"))
        add("Accept:");
    if (!HasHeader(m_requestHeaders, "Expect"))
        add("Expect:");
    for (const auto& [name, value] : m_requestHeaders) {
        if (name.empty() || HasLineBreak(name) || HasLineBreak(value) || name.find(':') != std::string::npos)
            continue;
        add(value.empty() ? name + ";" : name + ": " + value);
    }

    CURL* easy = m_curl->easy;
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, m_curl->error);
    curl_easy_setopt(easy, CURLOPT_URL, address.c_str());
    curl_easy_setopt(easy, CURLOPT_REQUEST_TARGET, SafeTarget(url.Target()).c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
    curl_easy_setopt(easy, CURLOPT_USERAGENT, m_userAgent.c_str());
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, list);
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_TCP_NODELAY, 1L);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &CHttpSocket::HeaderCallback);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &CHttpSocket::BodyCallback);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    if (!m_caFile.empty())
        curl_easy_setopt(easy, CURLOPT_CAINFO, m_caFile.c_str());
    if (m_post) {
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(m_requestBody.size()));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, m_requestBody.data());
    }
    if (curl_multi_add_handle(m_curl->multi, easy) != CURLM_OK)
        return Fail(kHttpNotStarted, kStepSocket, 0, "libcurl refused the request");
    return false;
}

std::size_t CHttpSocket::HeaderCallback(char* data, std::size_t size, std::size_t count, void* self) {
    return static_cast<CHttpSocket*>(self)->OnHeader(data, size * count);
}

std::size_t CHttpSocket::BodyCallback(char* data, std::size_t size, std::size_t count, void* self) {
    return static_cast<CHttpSocket*>(self)->OnBody(data, size * count);
}

std::size_t CHttpSocket::OnHeader(const char* data, std::size_t size) {
    m_received += size;
    if (m_head.FeedLine(std::string_view(data, size)) == CHttpResponseHead::kFailed) {
        m_callbackStep = m_head.FailureStep();
        return 0;
    }
    return size;
}

std::size_t CHttpSocket::OnBody(const char* data, std::size_t size) {
    m_received += size;
    if (m_head.IsRedirect())
        return size; // the body of a redirect is not kept
    if (m_downloadName.empty()) {
        m_body.append(data, size);
        m_delivered += size;
        return size;
    }
    const bool sized = m_head.Find("content-length") != nullptr;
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
    if (m_state != kRunning || !m_curl)
        return m_state;
    int running = 0;
    curl_multi_perform(m_curl->multi, &running);
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(m_curl->multi, &left)) {
        if (message->msg == CURLMSG_DONE) {
            Finish(message->data.result, nowMs);
            return m_state;
        }
    }
    if (CheckTimeout(nowMs))
        return m_state;
    return m_state;
}

bool CHttpSocket::CheckTimeout(std::uint64_t nowMs) {
    curl_off_t uploaded = 0;
    curl_easy_getinfo(m_curl->easy, CURLINFO_SIZE_UPLOAD_T, &uploaded);
    const std::uint64_t progress = m_received + static_cast<std::uint64_t>(uploaded);
    if (progress != m_lastProgressBytes) {
        m_lastProgressBytes = progress;
        m_lastProgress = nowMs;
        return false;
    }
    if (m_timeoutMs == 0 || nowMs - m_lastProgress < m_timeoutMs)
        return false;
    curl_off_t connected = 0;
    curl_easy_getinfo(m_curl->easy, CURLINFO_CONNECT_TIME_T, &connected);
    if (connected == 0)
        (void)Fail(kHttpSendFailed, kStepConnectTimeout);
    else if (m_post && static_cast<std::uint64_t>(uploaded) < m_requestBody.size())
        (void)Fail(kHttpSendFailed, kStepSendTimeout);
    else
        (void)Fail(kHttpReceiveFailed, kStepReceiveTimeout);
    m_failure.timedOut = true;
    m_failure.detail = "no data for " + std::to_string(m_timeoutMs) + " ms";
    return true;
}

void CHttpSocket::Finish(int curlCode, std::uint64_t nowMs) {
    if (curlCode != CURLE_OK) {
        FailFromCurl(curlCode);
        return;
    }
    if (!m_head.IsComplete()) {
        (void)Fail(kHttpReceiveFailed, kStepClosedEarly);
        return;
    }
    if (m_head.IsRedirect() && m_redirects < kMaxRedirects) {
        ++m_redirects;
        const CUrl next(ResolveLocation(m_url, *m_head.Find("location")));
        delete m_curl;
        m_curl = nullptr;
        m_hostOverride.clear();
        m_post = false;
        (void)Start(next, nowMs);
        if (m_state == kFailed)
            m_failure.result = kHttpReceiveFailed; // a redirect that cannot be followed fails the receiving
        return;
    }
    if (!m_downloadName.empty()) {
        // An empty body still leaves the (empty) file it names.
        if (!m_downloadOpen) {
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
        CloseDownload(false);
        m_downloadName.clear();
    }
    delete m_curl;
    m_curl = nullptr;
    m_state = kComplete;
}

void CHttpSocket::FailFromCurl(int curlCode) {
    long osError = 0;
    curl_easy_getinfo(m_curl->easy, CURLINFO_OS_ERRNO, &osError);
    std::string detail = m_curl->error[0] ? m_curl->error : curl_easy_strerror(static_cast<CURLcode>(curlCode));
    if (m_callbackStep != kStepNone) {
        (void)Fail(kHttpReceiveFailed, m_callbackStep, 0, std::move(detail));
        return;
    }
    switch (curlCode) {
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        (void)Fail(kHttpNotStarted, kStepResolve, osError, std::move(detail));
        return;
    case CURLE_COULDNT_CONNECT:
        (void)Fail(kHttpNotStarted, kStepConnect, osError, std::move(detail));
        return;
    case CURLE_SEND_ERROR:
        (void)Fail(kHttpSendFailed, kStepSend, osError, std::move(detail));
        return;
    case CURLE_OPERATION_TIMEDOUT:
        (void)Fail(kHttpReceiveFailed, kStepReceiveTimeout, 0, std::move(detail));
        m_failure.timedOut = true;
        return;
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
        (void)Fail(kHttpReceiveFailed, kStepClosedEarly, 0, std::move(detail));
        return;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
        // The secure channel could not be set up: the request never got out.
        (void)Fail(kHttpSendFailed, kStepAsyncConnect, curlCode, std::move(detail));
        return;
    default:
        (void)Fail(kHttpReceiveFailed, kStepReceive, osError, std::move(detail));
        return;
    }
}

const char* HttpFailureMessage(const CHttpFailure& failure) {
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
