// The messages of the video decoders, in one place so tests and the tag speak the same words.
#pragma once

namespace velmora::video_messages {

// The layer tag's messages (the game's own words).
inline constexpr const char* kFileNotFound = "指定されたファイルは見つかりません。";
inline constexpr const char* kUnsupportedFormat = "指定されたファイルは非対応形式です。";

// Our own, for damage found after a file was accepted; each is followed by the file name.
inline constexpr const char* kMjaTruncated = "video: the file ends inside a frame record; the frames before it play: ";
inline constexpr const char* kMjaBadFrame = "video: a frame cannot be decoded and is left out: ";
inline constexpr const char* kTheoraTruncated = "video: the stream ends before its last page: ";
inline constexpr const char* kTheoraDamaged = "video: damaged video data is skipped: ";
inline constexpr const char* kTheoraMaskDropped = "video: the mask video is not used (not Theora or another size): ";
inline constexpr const char* kTheoraTooLarge = "video: the picture is too large to decode: ";
inline constexpr const char* kMovieNoDecoder = "movie: movies cannot be played, so this one is skipped: ";
inline constexpr const char* kMovieUnreadable = "movie: the file cannot be played: ";
inline constexpr const char* kMovieDamaged = "movie: damaged data is skipped: ";
inline constexpr const char* kMovieTruncated = "movie: the file ends before its stated length: ";

} // namespace velmora::video_messages
