// The save exchange: ask the server for its copy's time, then download, upload or leave the file alone.
#include "net/SaveExchange.h"
#include "file/CharCode.h"
#include "net/MimeMultiPart.h"
#include "net/VelmoraHttp.h"
#include "variables/VarTagOps.h"

#include <cstdlib>
#include <ctime>

namespace velmora {

namespace {

constexpr const char* kConnectFailed = "サーバへの接続に失敗しました";
constexpr const char* kExchangeFailed = "サーバとの通信中に問題が発生しました";
constexpr const char* kBadInfo = "情報取得中にサーバが不正な応答を返しました";
constexpr const char* kCannotOpen = "指定されたファイルが開けません";
constexpr const char* kBadUpload = "アップロード中にサーバが不正な応答を返しました";

// Progress is written this often while the exchange waits.
constexpr std::uint64_t kProgressEveryMs = 1000;

// A missing parameter reads as empty, so the query still carries every field.
std::string Param(const THttpParams& params, const char* name) {
    const auto it = params.find(std::string_view(name));
    return it == params.end() ? std::string() : it->second;
}

// Always true, so failure paths can return its result directly.
bool Fail(std::string& outMessage, const char* utf8) {
    outMessage = EngineMessage(utf8);
    return true;
}

} // namespace

std::vector<std::string> SplitAnswer(std::string_view answer, int charCode) {
    // Starts with one empty piece, so the result is never empty and callers may read [0]: "" gives
    // {""}, "OK,123" gives {"OK", "123"}.
    std::vector<std::string> pieces(1);
    for (std::size_t i = 0; i < answer.size();) {
        const std::size_t length = CharLength(answer, i, charCode);
        // Only a one-byte character is tested against ',', so a comma byte inside a multibyte
        // character of the game's code never splits.
        if (length == 1 && answer[i] == ',')
            pieces.emplace_back();
        else
            pieces.back().append(answer.substr(i, length));
        i += length;
    }
    return pieces;
}

void CSaveExchange::Log(int level, const std::string& text) {
    if (m_log)
        m_log->Log(level, text);
}

bool CSaveExchange::Exchange(CHttpSocket& socket, const std::string& url, const std::string* body, const char* stage,
                             bool& outStarted) {
    // Cleared first: a request that fails to go out reports not started.
    outStarted = false;
    socket.SetTimeout(m_timeoutMs);
    if (!m_caFile.empty())
        socket.SetCaFile(m_caFile);
    const std::uint64_t start = m_clock.Milliseconds();
    Log(3, EngineMessage("unison: ") + stage);
    if (socket.SendRequest(CUrl(url), body, start)) {
        Log(1, EngineMessage("unison: ") + stage + ": " + socket.Failure().detail);
        return true;
    }
    // The loop ends only when the socket reports completion or failure; the time-out given to the
    // socket is what limits it.
    std::uint64_t nextProgress = start + kProgressEveryMs;
    for (;;) {
        const std::uint64_t now = m_clock.Milliseconds();
        const CHttpSocket::EState state = socket.Poll(now);
        if (state == CHttpSocket::kComplete) {
            outStarted = true;
            return false;
        }
        if (state == CHttpSocket::kFailed) {
            const CHttpFailure& failure = socket.Failure();
            // A failure after the request started is reported as an exchange problem, before it as
            // a connection failure.
            outStarted = failure.result != kHttpNotStarted;
            Log(1, EngineMessage("unison: ") + stage + ": " + failure.detail);
            return true;
        }
        // Progress is written about once a second, counted from the request's start: a
        // seven-second wait logs at 1 s through 7 s.
        if (now >= nextProgress) {
            nextProgress = now + kProgressEveryMs;
            Log(3, EngineMessage("unison: ") + stage + " " + std::to_string((now - start) / 1000) + " s, " +
                       std::to_string(socket.ReceivedBytes()) + " bytes");
        }
        m_clock.Sleep(1);
    }
}

bool CSaveExchange::Run(const THttpParams& params, std::string& outMessage) {
    outMessage.clear();
    // Reset so that a failed Run leaves the outcome as nothing.
    m_outcome = kNothing;
    // The timeout comes from the tag, defaulting to the HTTP tags' default.
    m_timeoutMs = TimeoutParameterMs(params, CVelmoraHttp::kDefaultTimeoutMs);
    const int charCode = GetProcessCharCode();
    const std::string server = Param(params, "server");
    const std::string appname = Param(params, "appname");
    const std::string id = Param(params, "id");
    const std::string pass = Param(params, "pass");
    const std::string file = Param(params, "file");
    // The query and the upload's filename field carry only the leaf of the path.
    const std::string leaf = FileLeaf(file, charCode);
    const std::string query = "&appname=" + UrlEncode(appname) + "&id=" + UrlEncode(id) + "&pass=" + UrlEncode(pass) +
                              "&filename=" + UrlEncode(leaf);

    bool started = false;
    CHttpSocket info;
    if (Exchange(info, server + "?mode=info" + query, nullptr, "info", started))
        return Fail(outMessage, started ? kExchangeFailed : kConnectFailed);
    const std::vector<std::string> answer = SplitAnswer(info.Body(), charCode);
    // An "NG" answer carries the server's own message, reported as it stands.
    if (answer[0] == "NG" && answer.size() > 1) {
        outMessage = answer[1];
        return true;
    }
    if (answer[0] != "OK" || answer.size() < 2)
        return Fail(outMessage, kBadInfo);
    // A time that is not a number reads as 0.
    const std::int64_t serverTime = std::strtoll(answer[1].c_str(), nullptr, 10);
    const std::int64_t localTime = m_files.LastWriteTime(file);

    // Older here than on the server downloads, equal does nothing, newer uploads.
    if (localTime < serverTime) {
        // Into a file of its own first, so an error page or a broken transfer never replaces the player's save.
        const std::string download = m_files.DownloadName(file);
        CHttpSocket socket;
        socket.SetDownloadFile(download);
        if (Exchange(socket, server + "?mode=down" + query, nullptr, "download", started))
            return Fail(outMessage, started ? kExchangeFailed : kConnectFailed);
        // A transfer that completed with a status other than 200 still counts as failed; its
        // download is removed before reporting.
        if (socket.StatusCode() != 200) {
            m_files.Remove(download);
            Log(1, EngineMessage("unison: download answered ") + std::to_string(socket.StatusCode()));
            return Fail(outMessage, kExchangeFailed);
        }
        // The save is replaced only now, after the transfer completed with 200.
        if (m_files.Replace(download, file))
            return Fail(outMessage, kCannotOpen);
        m_outcome = kDownloaded;
        return false;
    }
    if (localTime == serverTime)
        return false;

    CMemory contents;
    if (m_files.Read(file, contents))
        return Fail(outMessage, kCannotOpen);
    std::vector<CMimeMultiPart> parts;
    parts.push_back(CMimeMultiPart::Text("mode", "up"));
    parts.push_back(CMimeMultiPart::Text("appname", appname));
    parts.push_back(CMimeMultiPart::Text("id", id));
    parts.push_back(CMimeMultiPart::Text("pass", pass));
    parts.push_back(CMimeMultiPart::Text("filename", leaf));
    parts.push_back(CMimeMultiPart::Text("filetime", std::to_string(localTime)));
    // The contents go out as raw bytes, with the Content-Type line added below the disposition.
    parts.push_back(CMimeMultiPart::File("file", file, contents, "Content-Type: application/octet-stream"));
    // The boundary is built after every part is known, since it must not occur in any of them.
    const std::string boundary = CMimeMultiPart::Boundary(parts, static_cast<std::int64_t>(std::time(nullptr)));
    const std::string body = CMimeMultiPart::Body(parts, boundary);
    CHttpSocket upload;
    // The request's Content-Type must carry the same boundary the body was written with.
    upload.SetRequestHeaders({{"Content-Type", "multipart/form-data; boundary=" + boundary}});
    if (Exchange(upload, server, &body, "upload", started))
        return Fail(outMessage, started ? kExchangeFailed : kConnectFailed);
    const std::vector<std::string> result = SplitAnswer(upload.Body(), charCode);
    if (result[0] == "NG" && result.size() > 1) {
        outMessage = result[1];
        return true;
    }
    // Unlike the info answer, an upload needs only "OK" in front; anything after it is ignored.
    if (result[0] != "OK")
        return Fail(outMessage, kBadUpload);
    m_outcome = kUploaded;
    return false;
}

} // namespace velmora
