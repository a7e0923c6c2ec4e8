// One HTTP exchange as the transport library carries it. CHttpSocket builds the request and judges the answer; the
// transfer only moves the bytes. It lives in a module loaded on the first request (HttpTransferModule.h).
#pragma once

#include "net/HttpFailure.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace velmora {

struct CHttpTransferRequest {
    std::string address;              // "http://host:port/" or "https://host/": where to connect
    std::string target;               // the request target, sent as it is
    std::vector<std::string> headers; // "Name: value" lines; "Name:" drops one the library adds, "Name;" sends it empty
    std::string userAgent;
    std::string caFile;                // certificates to trust for HTTPS; empty: the system's
    const std::string* body = nullptr; // a POST of these bytes when set; they must outlive the transfer
};

// Receives the answer while the transfer is polled.
class IHttpTransferSink {
public:
    virtual ~IHttpTransferSink() = default;
    // One header line as it arrives, with its line end; the size to go on, 0 to abort the exchange.
    virtual std::size_t OnHeader(const char* data, std::size_t size) = 0;
    // Body bytes as they arrive (every hop's); the size to go on, 0 to abort.
    virtual std::size_t OnBody(const char* data, std::size_t size) = 0;
};

class IHttpTransfer {
public:
    virtual ~IHttpTransfer() = default;
    // Starts the exchange; true on failure, with the reason in outError. The sink must outlive the transfer.
    [[nodiscard]] virtual bool Start(const CHttpTransferRequest& request, IHttpTransferSink& sink,
                                     std::string& outError) = 0;
    // Does whatever work is ready without waiting. True once the exchange has ended: outFailure.result is then 0
    // when the answer arrived whole, else the failure as a request reports it.
    virtual bool Poll(CHttpFailure& outFailure) = 0;
    // Request body bytes sent so far.
    virtual std::uint64_t UploadedBytes() = 0;
    // A connection to the server has been made.
    virtual bool IsConnected() = 0;
};

} // namespace velmora
