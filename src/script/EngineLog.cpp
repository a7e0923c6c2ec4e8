// The engine's debug log.
#include "script/EngineLog.h"

#include "file/CharCode.h"
#include "file/TextConvert.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace velmora {

CEngineLog::~CEngineLog() {
    if (m_file)
        std::fclose(m_file);
}

bool CEngineLog::OpenFile(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return true;
    if (m_file)
        std::fclose(m_file);
    m_file = file;
    return false;
}

void CEngineLog::Write(int level, std::size_t depth, std::string_view text) {
    if (!IsEnabled(level))
        return;
    // Deep recursion would put kilobytes of spaces before every line: past a readable depth the indentation stops
    // growing and the depth is written as a number instead.
    constexpr std::size_t kMaxIndentedDepth = 32;
    std::string line(std::min(depth, kMaxIndentedDepth) * 2, ' ');
    if (depth > kMaxIndentedDepth)
        line += "(" + std::to_string(depth) + ") ";
    line.append(text);
    if (m_filter && m_filter(line))
        return;
    Output(line);
}

void CEngineLog::Output(const std::string& line) {
    if (m_mode == kModeLink) {
        m_linkBuffer += line;
        m_linkBuffer += '\n';
        return;
    }
    std::string utf8 = ToUtf8(line, GetProcessCharCode());
    if (utf8.empty())
        utf8 = line; // bytes that do not convert are better shown raw than lost
    if (m_english) {
        const std::string english = TranslateLine(utf8);
        if (!english.empty())
            utf8 += "  [en] " + english;
    }
    if (m_frame >= 0 && m_level >= 3)
        utf8.insert(0, "[frame " + std::to_string(m_frame) + "] ");
    utf8 += '\n';
    std::FILE* out = m_file ? m_file : stderr;
    std::fwrite(utf8.data(), 1, utf8.size(), out);
    std::fflush(out);
}

std::string CEngineLog::TakeLinkBuffer() {
    std::string text;
    text.swap(m_linkBuffer);
    return text;
}

std::string CEngineLog::FormatV(const char* format, va_list args) {
    std::vector<char> buffer(kMaxMessage + 1);
    const int length = std::vsnprintf(buffer.data(), buffer.size(), format, args);
    if (length <= 0)
        return {};
    return std::string(buffer.data(), std::min<std::size_t>(static_cast<std::size_t>(length), kMaxMessage));
}

std::string CEngineLog::Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = FormatV(format, args);
    va_end(args);
    return text;
}

std::string CEngineLog::EngineText(const char* text) {
    if (GetProcessCharCode() != kCharCodeShiftJis)
        return text;
    // The conversion runs once per message text; the engine is single-threaded but the table is shared.
    static std::mutex mutex;
    static std::unordered_map<const char*, std::string> cache;
    std::lock_guard lock(mutex);
    auto [it, added] = cache.try_emplace(text);
    if (added) {
        it->second = Utf8ToSjis(text);
        if (it->second.empty())
            it->second = text;
    }
    return it->second;
}

} // namespace velmora
