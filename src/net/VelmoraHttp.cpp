// The httpget and httppost tags' request helper.
#include "net/VelmoraHttp.h"
#include "file/CharCode.h"
#include "file/FileSystem.h"
#include "file/TextConvert.h"
#include "net/MimeMultiPart.h"
#include "net/Nat64.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace velmora {

namespace {

// The pointer points into params and is valid while params lives. It is null when the parameter is
// absent.
const std::string* Find(const THttpParams& params, const std::string& name) {
    const auto it = params.find(name);
    return it == params.end() ? nullptr : &it->second;
}

// True on failure.
bool ReadPlainFile(const std::string& name, CMemory& out) {
    // The file is read in 64 KiB chunks until fread returns 0. A read error after partial data
    // still fails, with out untouched.
    const FilePtr file = OpenForReading(name);
    if (!file)
        return true;
    std::string bytes;
    char buffer[65536];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file.get())) > 0;)
        bytes.append(buffer, n);
    if (std::ferror(file.get()))
        return true;
    out = CMemory::FromString(bytes);
    return false;
}

std::string Replace(std::string text, const std::string& value) {
    // Only the first "%s" is replaced, so repeated calls fill placeholders from left to right.
    const std::size_t at = text.find("%s");
    if (at != std::string::npos)
        text.replace(at, 2, value);
    return text;
}

} // namespace

std::string EngineMessage(const std::string& utf8) {
    const int code = GetProcessCharCode();
    if (code == kCharCodeUtf8)
        return utf8;
    const std::string converted = FromUtf8(utf8, code);
    // A conversion that yields nothing falls back to the UTF-8 text.
    return converted.empty() ? utf8 : converted;
}

std::uint64_t TimeoutParameterMs(const THttpParams& params, std::uint64_t defaultMs) {
    const std::string* text = Find(params, "timeout");
    if (!text || text->empty())
        return defaultMs;
    char* end = nullptr;
    const double seconds = std::strtod(text->c_str(), &end);
    // Rejects trailing characters ("5s"), negatives, NaN and more than 1e9 seconds. The cap also
    // keeps the product below the uint64 range.
    if (end == text->c_str() || *end != '\0' || !(seconds >= 0) || seconds > 1e9)
        return defaultMs;
    // Rounds to the nearest millisecond: "1.5" gives 1500, while "0.0004" gives 0.
    return static_cast<std::uint64_t>(seconds * 1000.0 + 0.5);
}

std::string FileLeaf(const std::string& name, int charCode) {
    std::size_t cut = FindLastSingleByte(name, '\\', charCode);
    const std::size_t slash = FindLastSingleByte(name, '/', charCode);
    // The later of the two separators wins, so "a\b/c.txt" and "a/b\c.txt" both give "c.txt". With
    // neither separator the whole name is returned.
    if (cut == std::string::npos || (slash != std::string::npos && slash > cut))
        cut = slash;
    return cut == std::string::npos ? name : name.substr(cut + 1);
}

CVelmoraHttp::CVelmoraHttp(IHttpHost& host, IClock& clock, bool offline)
    : m_host(host), m_clock(clock), m_offline(offline) {}

bool CVelmoraHttp::BeginRequest(const THttpParams& params, bool post) {
    // Only one request runs at a time, and this tag's parameters are ignored.
    if (m_socket)
        return true;
    const std::string* varCode = Find(params, "varname_code");
    const std::string* varData = Find(params, "varname_data");
    // Kept for CompleteRequest, which reports the result under these names.
    m_varnameCode = varCode ? *varCode : std::string();
    m_varnameData = varData ? *varData : std::string();

    const std::string* urlText = Find(params, "url");
    const CUrl url(urlText ? *urlText : std::string());
    m_socket = std::make_unique<CHttpSocket>();
    // Offline, the host is overridden with its Nat64Host form, while the URL itself is passed
    // unchanged.
    if (m_offline)
        m_socket->SetHostOverride(Nat64Host(url.Host()));
    m_socket->SetTimeout(TimeoutParameterMs(params, kDefaultTimeoutMs));
    if (!m_caFile.empty())
        m_socket->SetCaFile(m_caFile);

    std::map<std::string, std::string> headers;
    // Pairs are read from index 0 up to the first index missing either key or value. A repeated
    // key keeps its last value.
    for (int i = 0;; ++i) {
        const std::string* key = Find(params, "header_key" + std::to_string(i));
        const std::string* value = Find(params, "header_value" + std::to_string(i));
        if (!key || !value)
            break;
        headers[*key] = *value;
    }
    if (const std::string* file = Find(params, "filename"))
        m_socket->SetDownloadFile(*file);

    bool failed;
    if (post) {
        // The body is built first because it sets Content-Type in headers, which are then handed
        // to the socket.
        const std::string body = BuildPostBody(params, headers);
        m_socket->SetRequestHeaders(std::move(headers));
        failed = m_socket->SendRequest(url, &body, m_clock.Milliseconds());
    } else {
        m_socket->SetRequestHeaders(std::move(headers));
        failed = m_socket->SendRequest(url, nullptr, m_clock.Milliseconds());
    }
    if (failed) {
        CHttpFailure failure = m_socket->Failure();
        // Any failure at this point is reported as not started, whatever step the socket named.
        failure.result = kHttpNotStarted;
        // Reset before completing, so InFlight is already false when the host gets the result.
        m_socket.reset();
        CompleteWithFailure(failure);
    }
    // Returns false even after a failure, because the request has ended and its result was already
    // delivered.
    return false;
}

std::string CVelmoraHttp::BuildPostBody(const THttpParams& params, std::map<std::string, std::string>& headers) {
    std::string encoded;
    std::vector<CMimeMultiPart> parts;
    bool hasFile = false;
    // Fields run from index 0 to the first missing "key" index. A key with neither value nor file
    // is reported and skipped without ending the loop.
    for (int i = 0;; ++i) {
        const std::string index = std::to_string(i);
        const std::string* key = Find(params, "key" + index);
        if (!key)
            break;
        if (const std::string* value = Find(params, "value" + index)) {
            if (!encoded.empty())
                encoded += '&';
            // Keys and values are joined as given, with no percent-encoding here, e.g. "a=1&b=2".
            encoded += *key + "=" + *value;
            parts.push_back(CMimeMultiPart::Text(*key, *value));
        } else if (const std::string* file = Find(params, "file" + index)) {
            CMemory contents;
            if (ReadPlainFile(*file, contents)) {
                m_host.ReportError(
                    Replace(EngineMessage("%sパラメータで指定されたファイルが見つかりません。"), "file" + index));
                // An unreadable file is reported and left out of the form, and the other fields
                // are still sent.
                continue;
            }
            parts.push_back(CMimeMultiPart::File(*key, FileLeaf(*file, GetProcessCharCode()), contents));
            // One file part switches the whole body to multipart, text fields included.
            hasFile = true;
        } else {
            std::string message = EngineMessage("%sパラメータに対応する %sパラメータまたは %sパラメータがありません。");
            // Fills the three placeholders in order with this index's parameter names.
            for (const std::string& name : {"key" + index, "value" + index, "file" + index})
                message = Replace(message, name);
            m_host.ReportError(message);
        }
    }
    // The form's own type replaces one the script gave, whatever its letter case.
    for (auto it = headers.begin(); it != headers.end();) {
        std::string lower = it->first;
        for (char& c : lower)
            c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        // Lower-casing a copy lets "Content-Type" or "CONTENT-TYPE" from the script be erased
        // alike.
        it = lower == "content-type" ? headers.erase(it) : std::next(it);
    }
    if (!hasFile) {
        headers["Content-Type"] = "application/x-www-form-urlencoded";
        return encoded;
    }
    // The boundary is derived from the parts and the current time.
    const std::string boundary = CMimeMultiPart::Boundary(parts, static_cast<std::int64_t>(std::time(nullptr)));
    headers["Content-Type"] = "multipart/form-data; boundary=" + boundary;
    return CMimeMultiPart::Body(parts, boundary);
}

bool CVelmoraHttp::PollRequest() {
    if (!m_socket)
        return true;
    switch (m_socket->Poll(m_clock.Milliseconds())) {
    case CHttpSocket::kComplete: {
        const std::string& body = m_socket->Body();
        // The body is cut at its first zero byte, so "ok\0xyz" gives "ok".
        const std::string text = body.substr(0, body.find('\0'));
        // Read before the socket that owns these values is released.
        const int status = m_socket->StatusCode();
        m_socket.reset();
        CompleteRequest(status, text);
        break;
    }
    case CHttpSocket::kFailed: {
        const CHttpFailure failure = m_socket->Failure();
        m_socket.reset();
        CompleteWithFailure(failure);
        break;
    }
    // The request is still running, so there is nothing to report yet.
    default:
        break;
    }
    return false;
}

void CVelmoraHttp::CompleteWithFailure(const CHttpFailure& failure) {
    if (!failure.detail.empty())
        m_host.Log(failure.unavailable ? 1 : 3, "http: " + failure.detail);
    char numbers[64];
    // For example, step 2 with system error 111 appends " (2,111)".
    std::snprintf(numbers, sizeof numbers, " (%d,%lld)", failure.step, static_cast<long long>(failure.systemError));
    CompleteRequest(failure.result, EngineMessage(HttpFailureMessage(failure)) + numbers);
}

void CVelmoraHttp::CompleteRequest(int code, const std::string& text) {
    // Carries the variable names saved by BeginRequest, so the host knows where to write the code
    // and text.
    m_host.OnHttpComplete(CHttpTagResult{code, text, m_varnameCode, m_varnameData});
}

} // namespace velmora
