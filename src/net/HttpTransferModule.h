// Where HTTP requests get their transport: the libcurl module, opened on the first request.
#pragma once

#include "net/HttpTransfer.h"

#include <memory>
#include <string>

namespace velmora {

// The module's file and the factory it exports (extern "C", returning a new IHttpTransfer).
inline constexpr const char* kHttpModuleFile = "velmora-curl.so";
inline constexpr const char* kHttpModuleEntry = "velmora_create_http_transfer";

// A new transfer, or null with the reason in outError when the module or the libraries it needs are missing.
std::unique_ptr<IHttpTransfer> CreateHttpTransfer(std::string& outError);

} // namespace velmora
