// The English of the engine's messages: every Japanese text of the sources has its entry, and log lines read in
// English with the values they carry.
#include "script/MessageTranslation.h"
#include "support/TestData.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace velmora {
namespace {

// A code point from the kana, kanji or full-width blocks: what marks a text as Japanese.
bool HasJapanese(const std::string& utf8) {
    // Stopping three bytes before the end keeps utf8[i + 1] in range, so a text under three bytes
    // never counts; lead bytes 0xE3 to 0xE9 start the three-byte UTF-8 forms of U+3000 to U+9FFF,
    // and 0xEF followed by 0xBC or 0xBD those of U+FF00 to U+FF7F.
    for (std::size_t i = 0; i + 2 < utf8.size(); ++i) {
        const auto b0 = static_cast<unsigned char>(utf8[i]);
        if (b0 >= 0xE3 && b0 <= 0xE9)
            return true; // U+3000..U+9FFF
        if (b0 == 0xEF &&
            (static_cast<unsigned char>(utf8[i + 1]) == 0xBC || static_cast<unsigned char>(utf8[i + 1]) == 0xBD))
            return true; // U+FF00..U+FF7F
    }
    return false;
}

// Every string literal of a C++ source, escapes resolved ("\n", "\"", "\\"); comments and character literals are
// skipped.
std::vector<std::string> StringLiterals(const std::string& source) {
    std::vector<std::string> literals;
    for (std::size_t i = 0; i < source.size(); ++i) {
        const char c = source[i];
        // For //, i moves to the newline and the loop's ++i steps past it; a line comment with no
        // newline after it ends the scan.
        if (c == '/' && i + 1 < source.size() && source[i + 1] == '/') {
            i = source.find('\n', i);
            if (i == std::string::npos)
                break;
        } else if (c == '/' && i + 1 < source.size() && source[i + 1] == '*') {
            i = source.find("*/", i + 2);
            if (i == std::string::npos)
                break;
            ++i;
        } else if (c == '\'') {
            for (++i; i < source.size() && source[i] != '\''; ++i)
                if (source[i] == '\\')
                    ++i;
        } else if (c == '"') {
            std::string literal;
            for (++i; i < source.size() && source[i] != '"'; ++i) {
                if (source[i] == '\\' && i + 1 < source.size()) {
                    ++i;
                    literal.push_back(source[i] == 'n' ? '\n' : source[i]);
                } else {
                    literal.push_back(source[i]);
                }
            }
            literals.push_back(std::move(literal));
        }
    }
    return literals;
}

TEST(MessageTranslation, EveryJapaneseTextOfTheSourcesHasAnEntry) {
    // A literal counts as missing when its exact text is not among these Japanese entries.
    std::set<std::string> known;
    for (const CMessageTranslation& entry : MessageTranslations())
        known.emplace(entry.japanese);
    std::vector<std::string> missing;
    std::size_t found = 0;
    // Every .cpp and .h file under the src folder of the source root, read as raw bytes.
    for (const auto& file : std::filesystem::recursive_directory_iterator(test::SourceRoot() / "src")) {
        const std::string extension = file.path().extension().string();
        if (extension != ".cpp" && extension != ".h")
            continue;
        std::ifstream in(file.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        for (const std::string& literal : StringLiterals(text.str())) {
            if (!HasJapanese(literal))
                continue;
            ++found;
            if (!known.contains(literal))
                missing.push_back(file.path().filename().string() + ": \"" + literal + "\"");
        }
    }
    EXPECT_GT(found, 100u); // the scan itself works: the engine has well over a hundred such texts
    for (const std::string& text : missing)
        ADD_FAILURE() << "no English for " << text;
}

TEST(MessageTranslation, EveryEntryHasTheConversionsOfItsJapanese) {
    // "%s", "%d", "%zu", "%lu" ... in order.
    auto conversions = [](std::string_view text) {
        std::string found;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] != '%')
                continue;
            std::size_t end = i + 1;
            while (end < text.size() && (text[end] == 'z' || text[end] == 'l'))
                ++end;
            found += std::string(text.substr(i, end + 1 - i)) + " ";
            i = end;
        }
        return found;
    };
    // Entries with no English are left out; for the rest, the conversions must match in kind and
    // order, so the English can be formatted with the same arguments as the Japanese.
    for (const CMessageTranslation& entry : MessageTranslations()) {
        if (entry.english.empty())
            continue;
        EXPECT_EQ(conversions(entry.english), conversions(entry.japanese)) << entry.japanese;
    }
}

// One line given to TranslateLine, and the text it should return.
struct TranslateCase {
    const char* line;
    const char* english; // empty: nothing to translate
};

TEST(MessageTranslation, LinesReadInEnglishWithTheirValues) {
    // The cases keep what comes before the message, such as "main.iet(2): " or a two-space indent,
    // carry the values found in the Japanese into the English, and expect an empty result for a
    // line with no Japanese text and for an empty line.
    const TranslateCase cases[] = {
        {"main.iet(2): [foo] 未知のタグ、または未定義のマクロです。",
         "main.iet(2): [foo] unknown tag or undefined macro"},
        {"  メッセージレイヤーが msg2 に変更されました。", "  the message layer is now msg2"},
        {"呼び出しの入れ子が深すぎるため、a.iet の *b は呼び出せません。",
         "calls are nested too deeply: cannot call a.iet of *b"},
        {"1フレームで 5000 個のブロックを待機なしで実行したため、このフレームを終了します。",
         "5000 blocks ran in one frame without a wait; the frame ends here"},
        {"main.iet(4): title.iet を読み込めませんでした。", "main.iet(4): cannot read title.iet"},
        {"セーブデータ save1.dat を読み込めません: 種類 X は不明です",
         "cannot read the save save1.dat: kind X is unknown"},
        {"main.iet(1): hello", ""},
        {"", ""},
    };
    for (const TranslateCase& c : cases)
        EXPECT_EQ(TranslateLine(c.line), c.english) << c.line;
}

} // namespace
} // namespace velmora
