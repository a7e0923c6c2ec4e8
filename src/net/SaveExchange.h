// CSaveExchange: keeps one save file in step with the copy on a save server (the unison tag), to completion.
#pragma once

#include "net/HttpHost.h"
#include "net/HttpSocket.h"
#include "net/NetLog.h"
#include "net/SaveExchangeFiles.h"
#include "platform/Clock.h"

namespace velmora {

class CSaveExchange {
public:
    enum EOutcome { kNothing, kDownloaded, kUploaded };

    CSaveExchange(ISaveExchangeFiles& files, IClock& clock, INetLog* log)
        : m_files(files), m_clock(clock), m_log(log) {}

    // Runs the exchange the tag's parameters describe (server, appname, id, pass, file, timeout), waiting for each
    // answer. True on failure, with the message to report and store in s.result (game character code).
    [[nodiscard]] bool Run(const THttpParams& params, std::string& outMessage);
    // What the last successful Run did.
    EOutcome Outcome() const { return m_outcome; }
    void SetCaFile(std::string path) { m_caFile = std::move(path); }

private:
    // Sends and waits; true on failure (outStarted tells whether the request got out at all).
    [[nodiscard]] bool Exchange(CHttpSocket& socket, const std::string& url, const std::string* body, const char* stage,
                                bool& outStarted);
    void Log(int level, const std::string& text);

    ISaveExchangeFiles& m_files;
    IClock& m_clock;
    INetLog* m_log;
    std::string m_caFile;
    std::uint64_t m_timeoutMs = 0;
    EOutcome m_outcome = kNothing;
};

// The pieces of a server answer split at "," (never inside a multibyte character).
std::vector<std::string> SplitAnswer(std::string_view answer, int charCode);

} // namespace velmora
