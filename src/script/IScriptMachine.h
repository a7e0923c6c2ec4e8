// The script machine as tags and subsystems see it: statuses and waits, the script position, blocks queued or handed
// to it, the engine clock and the random generator.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace velmora {

class CScriptBlock;

class IScriptMachine {
public:
    virtual ~IScriptMachine() = default;

    virtual std::int32_t Status() const = 0;
    // Enters the status with its side effects (the click-wait hooks, autosave, the hide and backlog events).
    virtual void SetStatus(std::int32_t status) = 0;
    // Back to the status before the last wait.
    virtual void RestoreStatus() = 0;
    // How subsystems enter their own waits (2, 4, 7, 8, 9) without the side effects of SetStatus.
    virtual void EnterWait(std::int32_t status) = 0;
    // The wait ends at the first poll after this engine-clock time.
    virtual void SetWaitDeadline(std::uint32_t time) = 0;
    // Ends the script's own wait (status 4) now, or, when a state such as the backlog or the hidden window
    // interrupted it, makes leaving that state go on running instead of returning to the wait.
    virtual void EndOwnWait() = 0;

    // The script the caret is in (empty when none).
    virtual const std::string& ScriptName() const = 0;
    // The block the machine runs next: the first queued one, else the current script's next block; null when none.
    virtual const CScriptBlock* NextBlock() const = 0;
    // Runs the block before the script's next one.
    virtual void Queue(CScriptBlock block) = 0;
    // Prepares ("$" expressions) and dispatches one block now.
    virtual void Execute(const CScriptBlock& block, bool restoring) = 0;
    // Jumps or calls where an event handler block says; true on failure.
    [[nodiscard]] virtual bool RunEventHandler(const CScriptBlock& handler) = 0;
    // A layer event (an ELayerEvent kind): run now, or when the current wait allows.
    virtual void DeliverLayerEvent(int kind, bool penetrating, const CScriptBlock& handler) = 0;

    // The engine clock of the frame, in milliseconds.
    virtual std::uint32_t Now() const = 0;
    // The engine's random generator; values 0 … 65535.
    virtual std::int32_t NextRandom() = 0;
};

} // namespace velmora
