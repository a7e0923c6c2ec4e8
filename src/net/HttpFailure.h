// Result codes, failure steps and messages of an HTTP request, shared by the client, the tags and the save exchange.
#pragma once

#include <cstdint>
#include <string>

namespace velmora {

// Negative result codes handed to scripts.
enum EHttpResult : int { kHttpNotStarted = -1, kHttpSendFailed = -2, kHttpReceiveFailed = -3 };

// Where a request failed; scripts see the number in the result text, so keep the values.
enum EHttpStep : int {
    kStepNone = 0,
    kStepResolve = 115,
    kStepSocket = 158,
    kStepConnectTimeout = 183,
    kStepConnect = 209,
    kStepSendTimeout = 230,
    kStepSendStalled = 248,
    kStepWritable = 277,
    kStepAsyncConnect = 298,
    kStepSend = 326,
    kStepNotConnected = 367,
    kStepReceiveTimeout = 383,
    kStepReadable = 414,
    kStepReceive = 456,
    kStepClosedEarly = 164,
    kStepStatusLine = 234,
    kStepEmptyHeaderName = 254,
    kStepHeaderLine = 268,
    kStepTransferEncoding = 322,
    kStepNoLength = 332,
    kStepBodyOpen = 352,
    kStepBodyWrite = 367,
    kStepChunkOpen = 425,
    kStepChunkWrite = 440,
    kStepDownloadMissing = 521,
};

struct CHttpFailure {
    int result = 0; // one of EHttpResult
    int step = kStepNone;
    std::int64_t systemError = 0;
    bool timedOut = false;
    std::string detail;       // the library's explanation, for the log
    bool unavailable = false; // no request can be made: the HTTP module is missing (worth more than a trace line)
};

// The message scripts receive for a failure (UTF-8).
inline constexpr const char* kMessageNotStarted = "ドメインが見つからないか、不正なURLです";
inline constexpr const char* kMessageSendFailed = "サーバとの通信に失敗しました";
inline constexpr const char* kMessageReceiveFailed = "サーバからの受信に失敗しました";
inline constexpr const char* kMessageTimedOut = "サーバからの応答がタイムアウトしました";

// The message for a failure: the time-out message when it timed out, else the one of its result code.
const char* HttpFailureMessage(const CHttpFailure& failure);

} // namespace velmora
