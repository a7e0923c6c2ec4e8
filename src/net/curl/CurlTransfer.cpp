// Moving an HTTP exchange with libcurl and naming its failures as requests report them.
#include "net/curl/CurlTransfer.h"

#include <mutex>

namespace velmora {

namespace {

void InitialiseCurl() {
    static std::once_flag once;
    // call_once runs the global init a single time per process, even when transfers start on
    // several threads.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

} // namespace

CCurlTransfer::CCurlTransfer() {
    InitialiseCurl();
}

CCurlTransfer::~CCurlTransfer() {
    // The easy handle leaves the multi handle before either is freed.
    if (m_multi && m_easy)
        curl_multi_remove_handle(m_multi, m_easy);
    if (m_easy)
        curl_easy_cleanup(m_easy);
    if (m_multi)
        curl_multi_cleanup(m_multi);
    curl_slist_free_all(m_headers);
}

bool CCurlTransfer::Start(const CHttpTransferRequest& request, IHttpTransferSink& sink, std::string& outError) {
    // Each object runs one transfer, so a second Start fails without touching the first.
    if (m_multi || m_easy) {
        outError = "the transfer was started before";
        return true;
    }
    m_multi = curl_multi_init();
    m_easy = curl_easy_init();
    // Failures from here on leave the handles set, so a later Start fails too. The destructor
    // frees them.
    if (!m_multi || !m_easy) {
        outError = "libcurl could not start";
        return true;
    }
    for (const std::string& line : request.headers) {
        curl_slist* longer = curl_slist_append(m_headers, line.c_str());
        // On failure m_headers keeps the lines appended so far, and the destructor frees them.
        if (!longer) {
            outError = "out of memory";
            return true;
        }
        m_headers = longer;
    }
    // libcurl keeps pointers to the strings it is given.
    m_address = request.address;
    m_target = request.target;
    m_userAgent = request.userAgent;
    m_caFile = request.caFile;

    CURL* easy = m_easy;
    // libcurl writes its message for a failure into m_error, which Classify prefers over the
    // generic text.
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, m_error);
    curl_easy_setopt(easy, CURLOPT_URL, m_address.c_str());
    // The target is sent in the request line as given, not derived from the URL.
    curl_easy_setopt(easy, CURLOPT_REQUEST_TARGET, m_target.c_str());
    // Only HTTP and HTTPS are allowed.
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
    curl_easy_setopt(easy, CURLOPT_USERAGENT, m_userAgent.c_str());
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, m_headers);
    // Redirects are not followed, so a 3xx response reaches the sink like any other.
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    // No signals are used for timeouts, so other threads of the process are not interrupted.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_TCP_NODELAY, 1L);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &CCurlTransfer::HeaderCallback);
    // Both callbacks receive the sink. A return other than the byte count given makes libcurl
    // abort the transfer.
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &sink);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &CCurlTransfer::BodyCallback);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &sink);
    if (!m_caFile.empty())
        curl_easy_setopt(easy, CURLOPT_CAINFO, m_caFile.c_str());
    if (request.body) {
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        // The size is given explicitly, so the body is sent whole even if it holds zero bytes.
        // libcurl reads the data from request.body without copying it, so the body must stay alive
        // until the transfer ends.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body->size()));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.body->data());
    }
    if (curl_multi_add_handle(m_multi, easy) != CURLM_OK) {
        outError = "libcurl refused the request";
        return true;
    }
    return false;
}

std::size_t CCurlTransfer::HeaderCallback(char* data, std::size_t size, std::size_t count, void* sink) {
    // size times count is the chunk's byte count, and the sink's return decides whether libcurl
    // goes on.
    return static_cast<IHttpTransferSink*>(sink)->OnHeader(data, size * count);
}

std::size_t CCurlTransfer::BodyCallback(char* data, std::size_t size, std::size_t count, void* sink) {
    return static_cast<IHttpTransferSink*>(sink)->OnBody(data, size * count);
}

bool CCurlTransfer::Poll(CHttpFailure& outFailure) {
    // Nothing has started, so there is nothing to report.
    if (!m_multi || !m_easy)
        return false;
    int running = 0;
    // One non-blocking step, so the frame is not held while waiting for the network.
    curl_multi_perform(m_multi, &running);
    int left = 0;
    // Only a finished-transfer message ends the poll. outFailure is reset, so a success leaves a
    // default failure.
    while (CURLMsg* message = curl_multi_info_read(m_multi, &left)) {
        if (message->msg != CURLMSG_DONE)
            continue;
        outFailure = CHttpFailure();
        if (message->data.result != CURLE_OK)
            Classify(message->data.result, outFailure);
        return true;
    }
    return false;
}

std::uint64_t CCurlTransfer::UploadedBytes() {
    curl_off_t uploaded = 0;
    if (m_easy)
        curl_easy_getinfo(m_easy, CURLINFO_SIZE_UPLOAD_T, &uploaded);
    // A negative value becomes 0.
    return uploaded > 0 ? static_cast<std::uint64_t>(uploaded) : 0;
}

bool CCurlTransfer::IsConnected() {
    curl_off_t connected = 0;
    if (m_easy)
        curl_easy_getinfo(m_easy, CURLINFO_CONNECT_TIME_T, &connected);
    // The connect time is nonzero once a connection has been made.
    return connected != 0;
}

void CCurlTransfer::Classify(int curlCode, CHttpFailure& outFailure) {
    // How each failure reaches scripts; the system error is the socket's unless the row says otherwise.
    enum ESystemError { kSocketError, kNoError, kCurlCode };
    struct CRow {
        CURLcode code;
        int result;
        int step;
        ESystemError systemError;
    };
    static constexpr CRow kRows[] = {
        {CURLE_UNSUPPORTED_PROTOCOL, kHttpNotStarted, kStepResolve, kSocketError},
        {CURLE_URL_MALFORMAT, kHttpNotStarted, kStepResolve, kSocketError},
        {CURLE_COULDNT_RESOLVE_HOST, kHttpNotStarted, kStepResolve, kSocketError},
        {CURLE_COULDNT_RESOLVE_PROXY, kHttpNotStarted, kStepResolve, kSocketError},
        {CURLE_COULDNT_CONNECT, kHttpNotStarted, kStepConnect, kSocketError},
        {CURLE_SEND_ERROR, kHttpSendFailed, kStepSend, kSocketError},
        {CURLE_OPERATION_TIMEDOUT, kHttpReceiveFailed, kStepReceiveTimeout, kNoError},
        {CURLE_GOT_NOTHING, kHttpReceiveFailed, kStepClosedEarly, kNoError},
        {CURLE_PARTIAL_FILE, kHttpReceiveFailed, kStepClosedEarly, kNoError},
        // The secure channel could not be set up: the request never got out.
        {CURLE_SSL_CONNECT_ERROR, kHttpSendFailed, kStepAsyncConnect, kCurlCode},
        {CURLE_PEER_FAILED_VERIFICATION, kHttpSendFailed, kStepAsyncConnect, kCurlCode},
        {CURLE_SSL_CERTPROBLEM, kHttpSendFailed, kStepAsyncConnect, kCurlCode},
        {CURLE_SSL_CIPHER, kHttpSendFailed, kStepAsyncConnect, kCurlCode},
        {CURLE_SSL_CACERT_BADFILE, kHttpSendFailed, kStepAsyncConnect, kCurlCode},
    };
    // An unlisted code, e.g. CURLE_RECV_ERROR, falls back to a receive failure with the socket's
    // error.
    CRow row{CURLE_OK, kHttpReceiveFailed, kStepReceive, kSocketError};
    // Every row is compared, and the codes are distinct, so at most one matches.
    for (const CRow& candidate : kRows) {
        if (candidate.code == curlCode)
            row = candidate;
    }
    long osError = 0;
    // The connection's last OS error, used by rows that take the socket's error.
    curl_easy_getinfo(m_easy, CURLINFO_OS_ERRNO, &osError);
    outFailure.result = row.result;
    outFailure.step = row.step;
    // CURLE_COULDNT_CONNECT gives the OS errno, CURLE_SSL_CONNECT_ERROR gives its own libcurl
    // code, and a timeout gives 0.
    outFailure.systemError = row.systemError == kSocketError ? osError : row.systemError == kCurlCode ? curlCode : 0;
    outFailure.timedOut = curlCode == CURLE_OPERATION_TIMEDOUT;
    // m_error is non-empty only when libcurl wrote a message; otherwise libcurl's generic text for
    // the code is used.
    outFailure.detail = m_error[0] ? m_error : curl_easy_strerror(static_cast<CURLcode>(curlCode));
}

} // namespace velmora
