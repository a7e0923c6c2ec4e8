// Markup printing and the JSON description of a laid-out text layer.
#include "text/LayoutReport.h"

#include <cstdio>

#include "file/TextConvert.h"

namespace velmora {

namespace {

// "%.9g" keeps nine significant digits, enough to read a float back exactly; 0.1f prints as
// 0.100000001.
std::string JsonNumber(float value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.9g", static_cast<double>(value));
    return buffer;
}

std::string JsonString(std::string_view utf8) {
    std::string out = "\"";
    for (unsigned char c : utf8) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
            out += buffer;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

} // namespace

// markup -> { "\n" | "[ruby text=" R "]" BASE "[/ruby]" | text }
int PrintMarkup(CTextLayer& layer, std::string_view markup) {
    static constexpr std::string_view kOpen = "[ruby text=";
    static constexpr std::string_view kClose = "[/ruby]";
    // Starts at the current character count, so empty markup returns the layer's count unchanged.
    int result = layer.CharacterCount();
    while (!markup.empty()) {
        const std::size_t feed = markup.find('\n');
        const std::size_t ruby = markup.find(kOpen);
        // The earlier of the next line feed and the next ruby tag. When neither is found both are
        // npos, which tells the branch below to print the rest and stop.
        const std::size_t next = std::min(feed, ruby);
        if (next > 0) {
            // Clamping npos to the size prints the whole remainder when no feed or tag follows.
            result = layer.PrintText(markup.substr(0, std::min(next, markup.size())));
            if (result < 0)
                return result;
            if (next == std::string_view::npos)
                break;
            markup.remove_prefix(next);
            continue;
        }
        if (markup[0] == '\n') {
            // The line feed becomes its own unit, with empty ruby.
            result = layer.AddUnit("\n", {});
            markup.remove_prefix(1);
            continue;
        }
        // The ruby text runs from the end of "[ruby text=" to the first ']'. For "[ruby
        // text=かん]漢[/ruby]", rubyText is "かん" and base is "漢", the bytes between that ']' and
        // "[/ruby]".
        const std::size_t textEnd = markup.find(']', kOpen.size());
        const std::size_t close = textEnd == std::string_view::npos ? textEnd : markup.find(kClose, textEnd);
        // This case also covers a tag with no ']' at all.
        if (close == std::string_view::npos) {
            // An unfinished ruby tag is plain text.
            result = layer.PrintText(markup);
            break;
        }
        const std::string_view rubyText = markup.substr(kOpen.size(), textEnd - kOpen.size());
        const std::string_view base = markup.substr(textEnd + 1, close - textEnd - 1);
        result = layer.AddUnit(base, rubyText);
        if (result < 0)
            return result;
        // Drops the whole tag, through the end of "[/ruby]".
        markup.remove_prefix(close + kClose.size());
    }
    return result;
}

std::string LayoutJson(CTextLayer& layer, int result) {
    layer.Layout();
    const int charCode = layer.GetCharacterCode();
    const CFontProperty& property = layer.Property();
    std::string json = "{\"lines\":[";
    bool firstLine = true;
    for (const auto& line : layer.Lines()) {
        json += firstLine ? "" : ",";
        firstLine = false;
        json += "{\"top\":" + JsonNumber(line->GetTop() - property.top) + ",\"height\":" + JsonNumber(line->height) +
                ",\"width\":" + JsonNumber(line->width) + ",\"blocks\":[";
        bool firstBlock = true;
        for (const auto& block : line->blocks) {
            json += firstBlock ? "" : ",";
            firstBlock = false;
            json += "{\"x\":" + JsonNumber(block->x) + ",\"y\":" + JsonNumber(block->y) +
                    ",\"width\":" + JsonNumber(block->width) + ",\"height\":" + JsonNumber(block->height) +
                    ",\"text\":" + JsonString(ToUtf8(block->text, charCode)) +
                    ",\"ruby\":" + JsonString(ToUtf8(block->rubyText, charCode)) + "}";
        }
        json += "]}";
    }
    return json + "],\"result\":" + std::to_string(result) + "}";
}

} // namespace velmora
