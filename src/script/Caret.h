// The script machine's position and wait state: script name, block index, status, wait conditions, pending queue.
#pragma once

#include "file/Serializable.h"
#include "script/ScriptBlock.h"
#include "script/Status.h"

#include <cstdint>
#include <deque>
#include <string>

namespace velmora {

class CCaret : public ISerializable {
public:
    CCaret() = default;
    // A caret made for a jump: position only, running, nothing waited for, nothing pending.
    CCaret(std::string script, std::int32_t index) : m_script(std::move(script)), m_index(index) {}

    bool HasWaitCondition() const { return m_timed || m_waitText || m_waitPageClear || m_waitSound || m_waitVideo; }
    // The deadline, the four wait-condition flags and the video flag.
    void ClearWaitConditions();

    std::string m_script;
    std::int32_t m_index = 0;
    std::uint32_t m_deadline = 0; // engine-clock milliseconds; 0 = none
    bool m_timed = false;
    bool m_waitText = false;
    bool m_waitPageClear = false;
    bool m_waitSound = false;
    std::string m_soundChannel;
    std::int32_t m_soundHandle = 0;
    bool m_waitVideo = false;
    std::string m_videoLayer;
    std::deque<CScriptBlock> m_pending;
    CScriptBlock m_savedBlock;
    std::int32_t m_status = kStatusRunning;
    std::int32_t m_previousStatus = kStatusRunning;

    // The status a saved caret resumes in: waits on text, sound, video or a deadline resume running.
    std::int32_t ResumeStatus() const;
    std::int32_t ResumePreviousStatus() const;

    // The saved form keeps the position, the pending queue, the saved block and the statuses to resume in; the
    // wait conditions are not kept.
    void Serialize(CSerializer& serializer) const override;
    void Deserialize(CSerializer& serializer) override;
};

} // namespace velmora
