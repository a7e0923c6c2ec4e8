// The var tag's operations, one function each; shared between the files that implement them.
#pragma once

#include "variables/VarTag.h"

#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// Reads a parameter: absent reads as the empty string.
struct CVarArgs {
    const CVarParams& params;
    CVarTagContext& context;
    const std::string& name;

    const std::string* Find(std::string_view key) const {
        const auto it = params.find(key);
        return it == params.end() ? nullptr : &it->second;
    }
    std::string Text(std::string_view key, std::string_view fallback = {}) const {
        const std::string* value = Find(key);
        return value ? *value : std::string(fallback);
    }
    bool Flag(std::string_view key) const {
        const std::string* value = Find(key);
        return value && *value != "0";
    }
    // Stores a string result in `name`; one longer than kMaxVarStringBytes is refused with a message and the
    // variable keeps its old value.
    void SetText(std::string_view value) const;
};

// Reports the refusal of a result that would be longer than kMaxVarStringBytes; true when it is.
[[nodiscard]] bool RefuseLongText(std::size_t length, CVarTagContext& context);

using CVarOperation = void (*)(const CVarArgs& args);

// Text operations (VarTagText.cpp).
std::vector<std::string> ExplodeFields(std::string_view source, std::string_view delimiter, std::string_view escape,
                                       int charCode);
std::string CharacterReferencesToUtf8(std::string_view source);
std::string UrlEncode(std::string_view source);
std::string UrlDecode(std::string_view source);
std::string Base64Encode(std::string_view bytes);
// Empty when the key is shorter than 20 bytes.
std::string HmacSha1Base64(std::string_view message, std::string_view key);
void OpExplode(const CVarArgs& args);
void OpImplode(const CVarArgs& args);
void OpConvertEncoding(const CVarArgs& args);

// Files and time (VarTagFiles.cpp).
std::string FormatFileTime(std::string format, int year, int month, int day, int hour, int minute, int second,
                           int charCode);
// CRC-32 of a plain file's bytes in the var tag's hexadecimal form; empty when the file cannot be opened.
std::string FileCrcText(const std::string& path, bool zerox, bool caps);
void OpDate(const CVarArgs& args);
void OpUnixtime(const CVarArgs& args);
void OpFileExists(const CVarArgs& args);
void OpFileUpdateTime(const CVarArgs& args);
void OpFileCrc(const CVarArgs& args);

} // namespace velmora
