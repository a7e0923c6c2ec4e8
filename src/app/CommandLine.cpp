// Command-line parsing.
#include "app/CommandLine.h"

namespace velmora {

// Positional values are keyed by their ordinal as a string, counted from 0 across the whole line,
// so options between them do not shift the numbers.
CommandLineMap ParseCommandLine(std::string_view line, const CCommandLineSyntax& syntax) {
    CommandLineMap map;
    int positional = 0;
    std::size_t pos = 0;
    auto skipSpaces = [&] {
        while (pos < line.size() && line[pos] == ' ')
            ++pos;
    };
    auto isPrefix = [&](std::size_t at) {
        return at < line.size() && syntax.optionPrefixes.find(line[at]) != std::string::npos;
    };

    skipSpaces();
    while (pos < line.size()) {
        std::string key;
        if (isPrefix(pos)) {
            const std::size_t start = ++pos;
            while (pos < line.size() && line[pos] != ' ')
                ++pos;
            key.assign(line.substr(start, pos - start));
            skipSpaces();
            // An option gets an empty value when the line ends, the next word is another option,
            // or its name is a switch; with the engine syntax, "-fsr game.dat" gives fsr = "" and
            // 0 = "game.dat".
            if (pos >= line.size() || isPrefix(pos) || syntax.switches.count(key)) {
                map[key] = std::string();
                continue;
            }
        } else {
            key = std::to_string(positional++);
        }

        std::string value;
        // Reading line[pos] is in range here: an option with nothing after it continued above, and
        // a positional starts where the loop saw a byte.
        const char quote = line[pos];
        if (quote == '"' || quote == '\'') {
            const std::size_t start = ++pos;
            while (pos < line.size() && line[pos] != quote)
                ++pos;
            value.assign(line.substr(start, pos - start));
            // An unclosed quote takes the rest of the line as the value.
            if (pos < line.size())
                ++pos; // the closing quote
        } else {
            const std::size_t start = pos;
            while (pos < line.size() && line[pos] != ' ')
                ++pos;
            value.assign(line.substr(start, pos - start));
        }
        // A repeated key keeps its last value.
        map[key] = value;
        skipSpaces();
    }
    return map;
}

CCommandLineSyntax EngineCommandLineSyntax() {
    CCommandLineSyntax syntax;
    syntax.optionPrefixes = "-";
    syntax.switches = {"fsr", "headless", "watch"};
    return syntax;
}

std::string JoinArguments(const std::vector<std::string>& words) {
    std::string line;
    for (const std::string& word : words) {
        if (!line.empty())
            line.push_back(' ');
        // An empty word is quoted too, so it comes back from the parser as an empty positional
        // value.
        const bool needsQuotes = word.empty() || word.find(' ') != std::string::npos;
        if (!needsQuotes) {
            line += word;
            continue;
        }
        const char quote = word.find('"') == std::string::npos ? '"' : '\'';
        line.push_back(quote);
        line += word;
        line.push_back(quote);
    }
    return line;
}

} // namespace velmora
