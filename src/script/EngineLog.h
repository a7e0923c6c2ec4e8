// The engine's debug log: mode and level gating, call-depth indentation, the log filter, console or file output.
#pragma once

#include "script/MessageTranslation.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

namespace velmora {

class CEngineLog {
public:
    // Longest formatted message, in bytes.
    static constexpr std::size_t kMaxMessage = 10240;

    // Debug modes.
    enum EMode : int { kModeOff = 0, kModeConsole = 1, kModeLink = 2 };

    CEngineLog() = default;
    ~CEngineLog();
    CEngineLog(const CEngineLog&) = delete;
    CEngineLog& operator=(const CEngineLog&) = delete;

    int Mode() const { return m_mode; }
    int Level() const { return m_level; }
    void SetMode(int mode) { m_mode = mode; }
    void SetLevel(int level) { m_level = level; }
    bool IsEnabled(int level) const { return m_mode != kModeOff && level <= m_level; }

    // Console output goes to this file (UTF-8) instead of the standard error stream; true on failure.
    [[nodiscard]] bool OpenFile(const std::string& path);

    // A filter receives every line and answers true to suppress it (the Lua host's log filter, which deals with its
    // own failures).
    using CFilter = std::function<bool(const std::string& line)>;
    void SetFilter(CFilter filter) { m_filter = std::move(filter); }
    bool HasFilter() const { return static_cast<bool>(m_filter); }

    // Writes a finished line (in the game's character code) indented by two spaces per call-stack entry.
    void Write(int level, std::size_t depth, std::string_view text);

    // The frame the lines belong to; at level 3 and above (the trace) each line written out starts with
    // "[frame N] ", after any filter has seen it as it stands. Negative: no frames are counted.
    void SetFrame(std::int64_t frame) { m_frame = frame; }

    // Whether lines written out carry the English of the engine's messages after them (by default when the
    // process's locale is not Japanese); the line itself, and what filters and the debugger link see, stay as is.
    void SetEnglish(bool english) { m_english = english; }

    // A finished line straight to the output of the debug mode (the console, or the debugger link's buffer), past
    // the level and the filter: debug output that its caller gated already.
    void WriteConsole(std::string_view line) { Output(std::string(line)); }

    // Text collected for the debugger link in mode 2 since the last call.
    std::string TakeLinkBuffer();

    // printf into a string, at most kMaxMessage bytes. The engine's own format strings are UTF-8 in the source and
    // are brought to the game's character code first, so a line never mixes codes.
    static std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
    static std::string FormatV(const char* format, va_list args);
    static std::string EngineText(const char* text);

private:
    void Output(const std::string& line);

    int m_mode = kModeOff;
    int m_level = 0;
    std::FILE* m_file = nullptr;
    CFilter m_filter;
    std::string m_linkBuffer;
    std::int64_t m_frame = -1;
    bool m_english = !LocaleIsJapanese();
};

} // namespace velmora
