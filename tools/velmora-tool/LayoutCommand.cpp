// velmora-tool layout: lays text out in a text layer as a message layer does and prints the lines and blocks.
#include "Command.h"

#include <cstdio>
#include <cstdlib>

#include "file/CharCode.h"
#include "file/TextConvert.h"
#include "text/FontRenderer.h"
#include "text/LayoutReport.h"
#include "text/TextLayer.h"

namespace velmora::tool {

// RunLayout is declared here, ahead of the anonymous namespace, and is defined after the helpers
// below.
int RunLayout(const TArguments& arguments);

namespace {

// The characters of a text, each as its own string.
std::vector<std::string> Characters(const std::string& text, int charCode) {
    // CharLength gives the byte length of the character at pos in the chosen code, so a multibyte
    // character stays whole. For example, a two-byte Shift_JIS character becomes one two-byte
    // string.
    std::vector<std::string> out;
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t length = CharLength(text, pos, charCode);
        out.push_back(text.substr(pos, length));
        pos += length;
    }
    return out;
}

// Lets a line break be typed on a command line: only backslash followed by n becomes a newline.
// Any other backslash is kept, so "a\nb" becomes a, newline, b, while "a\tb" is copied unchanged.
std::string Unescape(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            out += '\n';
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

} // namespace

// layout [--charset sjis|utf8] [--face FACE] [--size N] [--width W] [--height H] [--align A] [--hung 0|1]
//        [--indent PAIRS] [--wordparts CHARS] TEXT
int RunLayout(const TArguments& arguments) {
    COptions options;
    std::string error;
    // ParseOptions returns true on failure, with the reason in error.
    if (ParseOptions(
            arguments,
            {"--charset", "--face", "--size", "--width", "--height", "--align", "--hung", "--indent", "--wordparts"},
            options, error))
        return Fail(error);
    if (options.positional.size() != 1)
        return Fail("layout takes one TEXT");
    int charCode = kCharCodeUtf8;
    std::map<std::string, std::string> parameters;
    std::string indent, wordParts;
    // Every option except --charset, --indent and --wordparts goes into parameters under its name
    // without the leading dashes. For example, --width 400 becomes "width" = "400", which
    // Property().Apply reads below.
    for (const auto& [name, value] : options.values) {
        if (name == "--charset") {
            if (value != "sjis" && value != "utf8")
                return Fail("--charset is sjis or utf8");
            charCode = value == "sjis" ? kCharCodeShiftJis : kCharCodeUtf8;
        } else if (name == "--indent") {
            indent = value;
        } else if (name == "--wordparts") {
            wordParts = value;
        } else {
            parameters[name.substr(2)] = value;
        }
    }
    // Arguments arrive in UTF-8; the layer works in the chosen character code.
    auto convert = [&](const std::string& utf8) { return FromUtf8(utf8, charCode); };
    SetProcessCharCode(charCode);
    // Values are converted in place, so Apply sees them in the layer's character code rather than
    // in UTF-8.
    for (auto& [name, value] : parameters)
        value = convert(value);
    auto renderer = std::make_shared<CFontRenderer>(CFontRenderer::MakeDefaultFonts(), nullptr);
    CTextLayer layer(renderer, nullptr);
    layer.Property().Apply(parameters);
    // The face given is also used for ruby text, overriding whatever Apply set for it.
    if (parameters.contains("face"))
        layer.Property().rubyface = parameters["face"];
    if (!indent.empty()) {
        const auto characters = Characters(convert(indent), charCode);
        // An odd count is rejected before pairing, so the loop below never meets a lone opening
        // character. For example, four characters A B C D give the pairs A→B and C→D.
        if (characters.size() % 2 != 0)
            return Fail("--indent takes pairs of opening and closing characters");
        std::map<std::string, std::string> pairs;
        // If an opening character appears twice, the later pair replaces the earlier one in the
        // map.
        for (std::size_t i = 0; i + 1 < characters.size(); i += 2)
            pairs[characters[i]] = characters[i + 1];
        layer.SetIndent(pairs, 0, false);
    }
    if (!wordParts.empty()) {
        const auto characters = Characters(convert(wordParts), charCode);
        // The set drops repeated characters, so "aab" gives the same word parts as "ab".
        layer.SetWordParts(std::set<std::string>(characters.begin(), characters.end()));
    }
    const std::string text = convert(Unescape(options.positional[0]));
    // FromUtf8 gave nothing for a non-empty argument, which is taken to mean the text has
    // characters the chosen code cannot hold.
    if (text.empty() && !options.positional[0].empty())
        return Fail("TEXT cannot be written in the chosen character set");
    const int result = PrintMarkup(layer, text);
    std::printf("%s\n", LayoutJson(layer, result).c_str());
    // The exit code is 0 whatever PrintMarkup returned; its result is reported inside the JSON
    // instead.
    return 0;
}

} // namespace velmora::tool
