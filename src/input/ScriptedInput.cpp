// Scripted input for tests and automation: one event per line, "FRAME EVENT ARGS", applied at the start of a frame.
#include "input/ScriptedInput.h"

#include "script/KeyIndex.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <limits>

namespace velmora {
namespace {

// The highest key index a numeric token may name: the last pad button.
constexpr int kLastScriptKey = kKeyPadButtonFirst + kPadButtonCount - 1;

// Splits on spaces and tabs only; the words are views into line, which text and compose rely on to
// find where their text begins.
std::vector<std::string_view> SplitWords(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t')
            ++i;
        if (i > start)
            words.push_back(line.substr(start, i - start));
    }
    return words;
}

// The whole token must be a decimal integer in the int range.
bool ParseInt(std::string_view token, int& outValue) {
    // A single leading + is accepted, since from_chars takes only a minus sign.
    if (!token.empty() && token.front() == '+')
        token.remove_prefix(1);
    const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), outValue);
    // Answers true on failure: an out-of-range value, trailing characters as in "12x", or nothing
    // left after the sign.
    return error != std::errc{} || end != token.data() + token.size() || token.empty();
}

// Lowers ASCII letters only and passes other bytes through, so names match case-insensitively.
std::string Lower(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    return lower;
}

struct CKeyName {
    const char* name;
    int key;
};

// Several aliases map to one key, e.g. enter and return.
constexpr CKeyName kKeyNames[] = {
    {"lbutton", kKeyLeftButton},
    {"rbutton", kKeyRightButton},
    {"mbutton", kKeyMiddleButton},
    {"enter", kKeyEnter},
    {"return", kKeyEnter},
    {"esc", kKeyEscape},
    {"escape", kKeyEscape},
    {"space", kKeySpace},
    {"shift", kKeyShift},
    {"ctrl", kKeyControl},
    {"control", kKeyControl},
    {"alt", kKeyAlt},
    {"left", kKeyLeft},
    {"up", kKeyUp},
    {"right", kKeyRight},
    {"down", kKeyDown},
    {"backspace", 8},
    {"tab", 9},
};

} // namespace

int CScriptedInput::ParseKey(std::string_view token) {
    int number = 0;
    // A numeric token is a key index when within 0..kLastScriptKey; any other number is an unknown
    // key, never a name.
    if (!ParseInt(token, number))
        return number >= 0 && number <= kLastScriptKey ? number : -1;
    const std::string name = Lower(token);
    for (const CKeyName& entry : kKeyNames) {
        if (name == entry.name)
            return entry.key;
    }
    // A single letter gives the upper-case character code, so "a" and "A" both give 'A'.
    if (name.size() == 1 && name[0] >= 'a' && name[0] <= 'z')
        return 'A' + (name[0] - 'a');
    // key0 to key9 give the code of the digit character, e.g. key5 gives '5'.
    if (name.size() == 4 && name.compare(0, 3, "key") == 0 && name[3] >= '0' && name[3] <= '9')
        return name[3];
    // f1 to f24 give 0x70 + n - 1, so f1 gives 0x70 and f24 gives 0x87; the number must parse
    // whole, so "f1x" is unknown.
    if (name.size() >= 2 && name[0] == 'f' && !ParseInt(std::string_view(name).substr(1), number) && number >= 1 &&
        number <= 24)
        return 0x70 + number - 1;
    return -1;
}

// True only when the file cannot be opened; an oversized file is still parsed, answering false
// with an error added.
bool CScriptedInput::LoadFile(const std::string& path, std::vector<std::string>& outErrors) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        outErrors.push_back(path + ": cannot open the input script");
        return true;
    }
    // Read in pieces up to the cap, so that an endless source (a device, a pipe) costs no more than the cap.
    std::string text;
    char chunk[64 * 1024];
    // Stops once the text passes the cap or a read yields nothing; the final partial chunk still
    // counts because the test uses gcount, not the stream's success.
    while (text.size() <= kMaxFileSize && file.read(chunk, sizeof chunk).gcount() > 0)
        text.append(chunk, static_cast<std::size_t>(file.gcount()));
    if (text.size() > kMaxFileSize) {
        outErrors.push_back(path + ": the input script is larger than " + std::to_string(kMaxFileSize) +
                            " bytes; only the lines before that are used");
        text.resize(kMaxFileSize);
        // The cut line is partial: drop it rather than read a different event from it.
        const std::size_t lastEnd = text.rfind('\n');
        // Keeps everything up to the last newline within the cap; with no newline nothing is
        // parsed.
        text.resize(lastEnd == std::string::npos ? 0 : lastEnd + 1);
    }
    Parse(text, path, outErrors);
    return false;
}

void CScriptedInput::Parse(std::string_view text, std::string_view sourceName, std::vector<std::string>& outErrors) {
    int lineNumber = 0;
    std::size_t position = 0;
    while (position < text.size()) {
        std::size_t end = text.find('\n', position);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(position, end - position);
        position = end + 1;
        // Every line is counted, blank and comment lines included, so errors name the file's own
        // line.
        ++lineNumber;
        // A trailing carriage return is dropped so CRLF files parse like LF files.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        const auto fail = [&](const std::string& reason) {
            outErrors.push_back(std::string(sourceName) + "(" + std::to_string(lineNumber) + "): " + reason);
        };
        if (line.size() > kMaxLineLength) {
            fail("the line is longer than " + std::to_string(kMaxLineLength) + " characters");
            continue;
        }
        const std::vector<std::string_view> words = SplitWords(line);
        // Blank lines and lines whose first word starts with # are skipped without error.
        if (words.empty() || words[0].front() == '#')
            continue;

        CEvent event;
        event.line = lineNumber;
        // The frame must be a non-negative int; a failed parse and -1 both fail here.
        if (ParseInt(words[0], event.frame) || event.frame < 0) {
            fail("the frame must be a number 0 or above: \"" + std::string(words[0]) + "\"");
            continue;
        }
        if (words.size() < 2) {
            fail("an event is missing after the frame");
            continue;
        }
        const std::string name = Lower(words[1]);
        const std::size_t argumentCount = words.size() - 2;
        // Both report the problem and answer true when the line is malformed.
        const auto badArguments = [&](std::size_t count) {
            // The count must match exactly; extra words are an error, not ignored.
            if (argumentCount == count)
                return false;
            fail("\"" + name + "\" takes " + std::to_string(count) + " argument(s), found " +
                 std::to_string(argumentCount));
            return true;
        };
        const auto badInt = [&](std::size_t word, int& outValue) {
            if (!ParseInt(words[word], outValue))
                return false;
            fail("not a number: \"" + std::string(words[word]) + "\"");
            return true;
        };

        if (name == "down" || name == "up" || name == "click") {
            if (badArguments(1))
                continue;
            event.key = ParseKey(words[2]);
            if (event.key < 0) {
                fail("unknown key \"" + std::string(words[2]) + "\"");
                continue;
            }
            // Wheel indexes are accepted only through the wheel event.
            if (event.key == kKeyWheelUp || event.key == kKeyWheelDown) {
                fail("wheel keys are sent with \"wheel up\" or \"wheel down\"");
                continue;
            }
            event.kind = name == "up" ? kKeyUp : kKeyDown;
            m_events.push_back(event);
            if (name == "click") {
                // The release goes one frame later: "10 click a" presses at frame 10 and releases
                // at frame 11.
                CEvent release = event;
                release.kind = kKeyUp;
                // The last frame there is takes both halves rather than wrapping round to a negative frame.
                if (release.frame < std::numeric_limits<int>::max())
                    ++release.frame;
                m_events.push_back(release);
            }
        } else if (name == "move") {
            // The || stops at the first failure, so each line reports at most one problem.
            if (badArguments(2) || badInt(2, event.x) || badInt(3, event.y))
                continue;
            event.kind = kMouseMove;
            m_events.push_back(event);
        } else if (name == "wheel") {
            if (badArguments(1))
                continue;
            const std::string direction = Lower(words[2]);
            if (direction != "up" && direction != "down") {
                fail("the wheel turns \"up\" or \"down\", not \"" + std::string(words[2]) + "\"");
                continue;
            }
            event.kind = kWheel;
            // One notch per event: up is +1, down is -1.
            event.key = direction == "up" ? 1 : -1;
            m_events.push_back(event);
        } else if (name == "touchdown" || name == "touchmove" || name == "touchup") {
            // The key field carries the touch id: "5 touchdown 2 100 200" puts finger 2 down at
            // (100, 200) in frame 5.
            if (badArguments(3) || badInt(2, event.key) || badInt(3, event.x) || badInt(4, event.y))
                continue;
            event.kind = name == "touchdown" ? kTouchDown : (name == "touchmove" ? kTouchMove : kTouchUp);
            m_events.push_back(event);
        } else if (name == "text" || name == "compose") {
            // The text is the rest of the line after one separator, so it may hold spaces.
            const std::size_t after = static_cast<std::size_t>(words[1].data() + words[1].size() - line.data());
            // Exactly one separator after the event name is skipped; further blanks belong to the
            // text, so "3 text  hi" commits " hi".
            std::string_view rest = line.substr(std::min(line.size(), after + 1));
            if (name == "text") {
                if (argumentCount == 0) {
                    fail("\"text\" takes the text to commit");
                    continue;
                }
                event.kind = kText;
                event.text = std::string(rest);
                m_events.push_back(event);
                continue;
            }
            event.kind = kCompose;
            // Without arguments the event carries an empty text, which ends the composition.
            if (argumentCount > 0) {
                if (argumentCount < 2) {
                    fail("\"compose\" takes a text and a cursor, or nothing to end the composition");
                    continue;
                }
                // The last word is the cursor.
                if (badInt(words.size() - 1, event.x))
                    continue;
                if (event.x < 0) {
                    fail("the cursor of \"compose\" counts characters from 0");
                    continue;
                }
                const std::string_view cursor = words.back();
                // The text runs up to the cursor word with trailing blanks trimmed: "7 compose
                // hello world 2" gives "hello world" and cursor 2.
                rest = rest.substr(0, static_cast<std::size_t>(cursor.data() - rest.data()));
                while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t'))
                    rest.remove_suffix(1);
                event.text = std::string(rest);
            }
            m_events.push_back(event);
        } else if (name == "quit") {
            if (badArguments(0))
                continue;
            event.kind = kQuit;
            m_events.push_back(event);
        } else {
            // The line is reported and skipped; parsing continues with the next one.
            fail("unknown event \"" + std::string(words[1]) + "\"");
        }
    }
    // Stable, so events of one frame keep file order, e.g. a click's press before its release on
    // the last int frame; ApplyFrame's binary search needs this order, and a later Parse re-sorts
    // appended events with earlier ones.
    std::stable_sort(m_events.begin(), m_events.end(),
                     [](const CEvent& a, const CEvent& b) { return a.frame < b.frame; });
}

void CScriptedInput::ApplyFrame(int frame, IScriptedInputTarget& target) const {
    // Finds the first event of the frame; a frame without events applies nothing.
    auto it = std::lower_bound(m_events.begin(), m_events.end(), frame,
                               [](const CEvent& event, int value) { return event.frame < value; });
    for (; it != m_events.end() && it->frame == frame; ++it) {
        switch (it->kind) {
        case kKeyDown:
        case kKeyUp:
            target.OnScriptKey(it->key, it->kind == kKeyDown);
            break;
        case kMouseMove:
            target.OnScriptMouseMove(it->x, it->y);
            break;
        case kWheel:
            // The key field holds the wheel's +1 or -1.
            target.OnScriptWheel(it->key);
            break;
        case kTouchDown:
            target.OnScriptTouch(IScriptedInputTarget::kTouchDown, it->key, it->x, it->y);
            break;
        case kTouchMove:
            target.OnScriptTouch(IScriptedInputTarget::kTouchMove, it->key, it->x, it->y);
            break;
        case kTouchUp:
            target.OnScriptTouch(IScriptedInputTarget::kTouchUp, it->key, it->x, it->y);
            break;
        case kQuit:
            target.OnScriptQuit();
            break;
        case kText:
            target.OnScriptText(it->text);
            break;
        case kCompose:
            target.OnScriptCompose(it->text, it->x);
            break;
        }
    }
}

} // namespace velmora
