// English for the engine's own messages: the log keeps each message byte for byte (scripts and Lua filters read
// them) and, for a reader whose locale is not Japanese, adds the English after it.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace velmora {

struct CMessageTranslation {
    // A message text as the sources write it (UTF-8), printf conversions included.
    std::string_view japanese;
    // The same message in English, with the same conversions in the same order.
    std::string_view english;
};

// Every message text of the engine, and the texts that look like messages but are not (punctuation the layout
// treats specially, font names), which carry no English.
std::span<const CMessageTranslation> MessageTranslations();

// The English of a log line (UTF-8): each known text in it replaced by its English, conversions filled from the
// line. Empty when the line holds no known text.
std::string TranslateLine(std::string_view line);

// True when the process's locale (LC_ALL, LC_MESSAGES, LANG, the first that is set) is Japanese.
bool LocaleIsJapanese();

} // namespace velmora
