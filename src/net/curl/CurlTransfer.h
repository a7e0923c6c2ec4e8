// The HTTP transfer on libcurl's multi interface: requests advance a step at a time, never waiting. Built into the
// libcurl module only, so the engine itself never links libcurl.
#pragma once

#include "net/HttpTransfer.h"

#include <curl/curl.h>

namespace velmora {

class CCurlTransfer : public IHttpTransfer {
public:
    CCurlTransfer();
    ~CCurlTransfer() override;
    CCurlTransfer(const CCurlTransfer&) = delete;
    CCurlTransfer& operator=(const CCurlTransfer&) = delete;

    [[nodiscard]] bool Start(const CHttpTransferRequest& request, IHttpTransferSink& sink,
                             std::string& outError) override;
    bool Poll(CHttpFailure& outFailure) override;
    std::uint64_t UploadedBytes() override;
    bool IsConnected() override;

private:
    static std::size_t HeaderCallback(char* data, std::size_t size, std::size_t count, void* sink);
    static std::size_t BodyCallback(char* data, std::size_t size, std::size_t count, void* sink);
    void Classify(int curlCode, CHttpFailure& outFailure);

    CURLM* m_multi = nullptr;
    CURL* m_easy = nullptr;
    curl_slist* m_headers = nullptr;
    std::string m_address;
    std::string m_target;
    std::string m_userAgent;
    std::string m_caFile;
    char m_error[CURL_ERROR_SIZE] = {};
};

} // namespace velmora
