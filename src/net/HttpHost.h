// What the HTTP tags need from the engine: the message reporter, the log and the end of a request.
#pragma once

#include "net/NetLog.h"

#include <boost/container/flat_map.hpp>

#include <string>

namespace velmora {

// A tag's parameters, the same map a script block holds.
using THttpParams = boost::container::flat_map<std::string, std::string, std::less<>>;

struct CHttpTagResult {
    int code = 0;            // the HTTP status, or a negative failure code
    std::string text;        // the body up to its first zero byte, or the failure message with its two numbers
    std::string varnameCode; // the tag's varname_code (may be empty)
    std::string varnameData; // the tag's varname_data (may be empty)
};

class IHttpHost : public INetLog {
public:
    // A problem with the tag's parameters, reported at level 1 through the script message reporter.
    virtual void ReportError(const std::string& message) = 0;
    // The request ended: write the two variables, then run the tag's event handler.
    virtual void OnHttpComplete(const CHttpTagResult& result) = 0;
};

} // namespace velmora
