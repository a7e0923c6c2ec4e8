// CHttpSocket: one HTTP(S) request and its response, driven without blocking; the bytes travel through the
// transfer of the HTTP module (HttpTransfer.h), loaded on the first request.
#pragma once

#include "file/FileSystem.h"
#include "net/HttpFailure.h"
#include "net/HttpResponseHead.h"
#include "net/HttpTransfer.h"
#include "net/Url.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace velmora {

class CHttpSocket : private IHttpTransferSink {
public:
    enum EState { kIdle, kRunning, kComplete, kFailed };
    static constexpr const char* kDefaultUserAgent = "CHttpSocket/1.0 (Windows) Velmora Framework";
    // Redirect chains longer than this are not followed further; the last redirect answer becomes the result.
    static constexpr int kMaxRedirects = 20;

    CHttpSocket();
    ~CHttpSocket() override;
    CHttpSocket(const CHttpSocket&) = delete;
    CHttpSocket& operator=(const CHttpSocket&) = delete;

    // Extra request headers, sent in byte-wise name order after the fixed ones.
    void SetRequestHeaders(std::map<std::string, std::string> headers) { m_requestHeaders = std::move(headers); }
    void SetUserAgent(std::string agent) { m_userAgent = std::move(agent); }
    // The body goes to this file (an engine name) instead of memory; empty keeps it in memory.
    void SetDownloadFile(std::string name) { m_downloadName = std::move(name); }
    // Milliseconds without any byte sent or received after which the request fails; 0 waits for ever.
    void SetTimeout(std::uint64_t ms) { m_timeoutMs = ms; }
    // Connect to this host instead of the URL's (and name it in the Host line); empty uses the URL's.
    void SetHostOverride(std::string host) { m_hostOverride = std::move(host); }
    // Certificates to trust for HTTPS instead of the system's (a PEM file); empty uses the system's.
    void SetCaFile(std::string path) { m_caFile = std::move(path); }

    // Starts a GET (no body) or a POST of `body`; true on failure, with Failure() saying why.
    [[nodiscard]] bool SendRequest(const CUrl& url, const std::string* body, std::uint64_t nowMs);
    // Does whatever work is ready without waiting; call once per frame.
    EState Poll(std::uint64_t nowMs);
    EState State() const { return m_state; }

    // After kComplete.
    int StatusCode() const { return m_head.StatusCode(); }
    const CHttpResponseHead& Head() const { return m_head; }
    // The body kept in memory (empty for a download).
    const std::string& Body() const { return m_body; }
    // Body bytes: the size of the memory body or of the downloaded file.
    std::uint64_t DeliveredLength() const { return m_delivered; }
    int Redirects() const { return m_redirects; }
    // After kFailed.
    const CHttpFailure& Failure() const { return m_failure; }
    // Header and body bytes received so far over every hop.
    std::uint64_t ReceivedBytes() const { return m_received; }

private:
    [[nodiscard]] bool Start(const CUrl& url, std::uint64_t nowMs);
    [[nodiscard]] bool Fail(int result, int step, std::int64_t systemError = 0, std::string detail = {});
    void Finish(const CHttpFailure& outcome, std::uint64_t nowMs);
    bool CheckTimeout(std::uint64_t nowMs);
    void CloseDownload(bool remove);
    std::size_t OnHeader(const char* data, std::size_t size) override;
    std::size_t OnBody(const char* data, std::size_t size) override;

    std::map<std::string, std::string> m_requestHeaders;
    std::string m_userAgent = kDefaultUserAgent;
    std::string m_downloadName;
    std::string m_hostOverride;
    std::string m_caFile;
    std::uint64_t m_timeoutMs = 0;

    std::unique_ptr<IHttpTransfer> m_transfer;
    EState m_state = kIdle;
    bool m_post = false;
    std::string m_requestBody;
    CUrl m_url;
    CHttpResponseHead m_head;
    std::string m_body;
    FilePtr m_download;
    bool m_downloadOpen = false;
    std::uint64_t m_delivered = 0;
    std::uint64_t m_received = 0;
    std::uint64_t m_lastProgress = 0;
    std::uint64_t m_lastProgressBytes = 0;
    int m_redirects = 0;
    int m_callbackStep = kStepNone; // a failure found while the answer arrived
    CHttpFailure m_failure;
};

} // namespace velmora
