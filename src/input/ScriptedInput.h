// Scripted input for tests and automation: one event per line, "FRAME EVENT ARGS", applied at the start of a frame.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// Receives the events of a frame; the headless backend feeds the input objects directly, the SDL backend pushes
// the matching events into SDL's queue. Points are client pixels.
class IScriptedInputTarget {
public:
    enum ETouchPhase { kTouchDown, kTouchMove, kTouchUp };

    virtual ~IScriptedInputTarget() = default;
    virtual void OnScriptKey(int key, bool down) = 0;
    virtual void OnScriptMouseMove(int x, int y) = 0;
    virtual void OnScriptWheel(int notches) = 0; // +1 up, -1 down
    virtual void OnScriptTouch(ETouchPhase phase, int id, int x, int y) = 0;
    virtual void OnScriptQuit() = 0;
    // Committed text, and the composition in progress (empty: it ended) with its cursor in characters, as the
    // system's input method reports them. Targets without text entry ignore them.
    virtual void OnScriptText(const std::string& utf8) { (void)utf8; }
    virtual void OnScriptCompose(const std::string& utf8, int cursor) { (void)utf8, (void)cursor; }
};

// line  -> FRAME event
// event -> 'down' KEY | 'up' KEY | 'click' KEY | 'move' X Y | 'wheel' ('up'|'down')
//        | ('touchdown'|'touchmove'|'touchup') ID X Y | 'quit'
//        | 'text' TEXT | 'compose' [TEXT CURSOR]
// TEXT is the rest of the line (UTF-8, spaces kept); for compose the last word is the cursor.
// KEY is a key index 0..287 (0..255 virtual keys, 256..287 pad buttons) or a key name (enter, esc, space, shift,
// ctrl, alt, up, down, left, right, lbutton, rbutton, mbutton, a..z, 0..9 as names "key0".."key9", f1..f24).
// Blank lines and lines starting with '#' are skipped; a malformed line is reported and skipped.
class CScriptedInput {
public:
    enum EKind { kKeyDown, kKeyUp, kMouseMove, kWheel, kTouchDown, kTouchMove, kTouchUp, kQuit, kText, kCompose };

    class CEvent {
    public:
        int frame = 0;
        EKind kind = kQuit;
        int key = 0; // key index, wheel notches or touch id
        int x = 0;
        int y = 0;
        int line = 0;
        std::string text; // text and compose
    };

    // Beyond these an input file is no hand-written script: the rest of the file, or the line, is reported and
    // skipped.
    static constexpr std::size_t kMaxFileSize = 16 * 1024 * 1024;
    static constexpr std::size_t kMaxLineLength = 4096;

    // True when the file cannot be read; malformed lines only add messages.
    [[nodiscard]] bool LoadFile(const std::string& path, std::vector<std::string>& outErrors);
    // Adds the events of a text; messages read "name(line): reason".
    void Parse(std::string_view text, std::string_view sourceName, std::vector<std::string>& outErrors);

    // Every event of the frame, in the order of the lines.
    void ApplyFrame(int frame, IScriptedInputTarget& target) const;
    const std::vector<CEvent>& GetEvents() const { return m_events; }
    int GetLastFrame() const { return m_events.empty() ? -1 : m_events.back().frame; }

    // Key index of a key token, -1 when it names no key.
    static int ParseKey(std::string_view token);

private:
    std::vector<CEvent> m_events; // sorted by frame, stable
};

} // namespace velmora
