// The libcurl module's export: the engine opens it on its first HTTP request.
#include "net/curl/CurlTransfer.h"

#include <new>

extern "C" __attribute__((visibility("default"))) velmora::IHttpTransfer* velmora_create_http_transfer() {
    return new (std::nothrow) velmora::CCurlTransfer();
}
