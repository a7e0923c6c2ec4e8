// The var tag's operations on files and time: file_exists, file_update_time, file_crc, date, unixtime.
#include "file/CharCode.h"
#include "file/DynamicVariables.h"
#include "file/FileSystem.h"
#include "file/TextConvert.h"
#include "variables/VarTagOps.h"
#include "variables/VelmoraVariables.h"

#include <zlib.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <vector>

namespace velmora {

namespace {

// Read buffer size for FileCrcText: 1 MiB per fread.
constexpr std::size_t kChunk = 1048576;

// A file name of the game's character code as the system takes it.
std::string SystemPath(const std::string& name) {
    // Converts the name from the process character code to UTF-8 for the file-system calls.
    return ToUtf8(name, GetProcessCharCode());
}

// Replaces every occurrence of `token` that starts on a character boundary.
std::string ReplaceAll(const std::string& text, std::string_view token, const std::string& value, int charCode) {
    std::string out;
    std::size_t pos = 0;
    while (pos < text.size()) {
        if (text.compare(pos, token.size(), token) == 0) {
            out += value;
            pos += token.size();
            continue;
        }
        // Unmatched text advances by a whole character from CharLength, so a token never matches
        // inside a multibyte character's trailing bytes. A matched token is skipped past, and the
        // inserted value is not rescanned.
        const std::size_t length = CharLength(text, pos, charCode);
        out.append(text, pos, length);
        pos += length;
    }
    return out;
}

bool Contains(const std::string& text, std::string_view token, int charCode) {
    // Steps character by character like ReplaceAll, so the two agree on what counts as an
    // occurrence.
    for (std::size_t pos = 0; pos < text.size(); pos += CharLength(text, pos, charCode)) {
        if (text.compare(pos, token.size(), token) == 0)
            return true;
    }
    return false;
}

std::string TwoDigits(int value) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02d", value);
    return buffer;
}

bool LocalTime(std::time_t when, std::tm& out) {
    // True when localtime_r fails; out must not be read then.
    return localtime_r(&when, &out) == nullptr;
}

} // namespace

std::string FormatFileTime(std::string format, int year, int month, int day, int hour, int minute, int second,
                           int charCode) {
    // yyyy prints four digits. Without it, yy gives year % 100 zero-padded, so a year ending in 05
    // prints 05. A lone y is left as written.
    if (Contains(format, "yyyy", charCode)) {
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "%04d", year);
        format = ReplaceAll(format, "yyyy", buffer, charCode);
    } else {
        format = ReplaceAll(format, "yy", TwoDigits(year % 100), charCode);
    }
    const struct {
        std::string_view twoLetters;
        std::string_view oneLetter;
        int value;
    } fields[] = {{"MM", "M", month}, {"dd", "d", day}, {"hh", "h", hour}, {"mm", "m", minute}, {"ss", "s", second}};
    // If the two-letter form occurs anywhere, only it is replaced and single letters stay literal.
    // Otherwise every single letter becomes the unpadded number, even inside literal words. Values
    // are digits, so later passes never hit them, and case keeps MM (month) apart from mm
    // (minute). Hour 9 and minute 5 with hh:m give 09:5.
    for (const auto& field : fields) {
        if (Contains(format, field.twoLetters, charCode))
            format = ReplaceAll(format, field.twoLetters, TwoDigits(field.value), charCode);
        else
            format = ReplaceAll(format, field.oneLetter, std::to_string(field.value), charCode);
    }
    return format;
}

std::string FileCrcText(const std::string& path, bool zerox, bool caps) {
    std::int64_t modified = 0;
    // A true result from RegularFileWriteTime ends with an empty text before the file is opened;
    // the time itself is unused.
    if (RegularFileWriteTime(path, modified))
        return {};
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!file)
        return {};
    std::vector<unsigned char> buffer(kChunk);
    // crc32 with a null buffer returns zlib's initial value. Each chunk then extends it until
    // fread returns 0.
    uLong crc = crc32(0L, Z_NULL, 0);
    for (;;) {
        const std::size_t read = std::fread(buffer.data(), 1, buffer.size(), file.get());
        if (read == 0)
            break;
        crc = crc32(crc, buffer.data(), static_cast<uInt>(read));
    }
    char text[16];
    // There is no zero padding: a CRC of 0xABCD prints abcd, or 0xABCD with both zerox and caps.
    std::snprintf(text, sizeof text, zerox ? (caps ? "0x%X" : "0x%x") : (caps ? "%X" : "%x"),
                  static_cast<unsigned>(crc));
    return text;
}

void OpDate(const CVarArgs& args) {
    std::tm now{};
    // On a localtime failure no field is written. tm_year counts from 1900 and tm_mon from 0,
    // hence the offsets.
    if (LocalTime(std::time(nullptr), now))
        return;
    CVelmoraVariables& variables = args.context.variables;
    variables.SetInteger(args.name + ".year", now.tm_year + 1900);
    variables.SetInteger(args.name + ".month", now.tm_mon + 1);
    variables.SetInteger(args.name + ".day", now.tm_mday);
    variables.SetInteger(args.name + ".hour", now.tm_hour);
    variables.SetInteger(args.name + ".minute", now.tm_min);
    variables.SetInteger(args.name + ".second", now.tm_sec);
}

void OpUnixtime(const CVarArgs& args) {
    args.context.variables.SetInteger(args.name, static_cast<std::int32_t>(std::time(nullptr)));
}

void OpFileExists(const CVarArgs& args) {
    const std::string file = args.Text("file");
    bool exists = false;
    // Without a fileOpens callback every file reads as absent (0).
    if (args.context.fileOpens) {
        if (args.Flag("save")) {
            // The test runs inside the save folder, then the game folder is current again.
            std::error_code error;
            std::filesystem::current_path(SystemPath(args.context.settings.GetString("SaveDataPath")), error);
            // If changing to the save folder fails, the file counts as absent and fileOpens is not
            // called.
            exists = !error && args.context.fileOpens(file);
            // Afterwards the working directory is the game folder, not whatever it was before the
            // call.
            std::filesystem::current_path(SystemPath(args.context.settings.GetString("GameDataPath")), error);
        } else {
            exists = args.context.fileOpens(file);
        }
    }
    args.context.variables.SetInteger(args.name, exists ? 1 : 0);
}

void OpFileUpdateTime(const CVarArgs& args) {
    // Relative names are looked up in the save folder.
    std::filesystem::path path(SystemPath(args.Text("file")));
    if (path.is_relative())
        path = std::filesystem::path(SystemPath(args.context.settings.GetString("SaveDataPath"))) / path;
    std::int64_t modified = 0;
    std::tm when{};
    // An empty name, a failed write-time lookup or a failed local-time conversion all store the
    // noexist parameter, which is the empty string when absent.
    if (args.Text("file").empty() || RegularFileWriteTime(path.string(), modified) ||
        LocalTime(static_cast<std::time_t>(modified), when)) {
        args.context.variables.SetString(args.name, args.Text("noexist"));
        return;
    }
    std::string format = args.Text("format");
    // An empty or absent format gets the default. The process character code decides how
    // FormatFileTime steps through it.
    if (format.empty())
        format = "yyyy/MM/dd hh:mm:ss";
    args.context.variables.SetString(args.name,
                                     FormatFileTime(format, when.tm_year + 1900, when.tm_mon + 1, when.tm_mday,
                                                    when.tm_hour, when.tm_min, when.tm_sec, GetProcessCharCode()));
}

void OpFileCrc(const CVarArgs& args) {
    const std::string file = args.Text("file");
    // An empty name stores the empty string without touching the file system. Otherwise the file
    // is opened with fopen through OsPath, not through context.fileOpens.
    const std::string crc =
        file.empty() ? std::string() : FileCrcText(OsPath(file), args.Flag("zerox"), args.Flag("caps"));
    args.context.variables.SetString(args.name, crc);
}

} // namespace velmora
