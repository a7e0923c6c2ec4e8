// The caret's wait conditions and the statuses it is saved with.
#include "script/Caret.h"

#include "file/Serializer.h"

namespace velmora {

void CCaret::ClearWaitConditions() {
    // Only the deadline and the flags are cleared; the sound channel, the sound handle and the
    // video layer keep their values.
    m_deadline = 0;
    m_timed = false;
    m_waitText = false;
    m_waitPageClear = false;
    m_waitSound = false;
    m_waitVideo = false;
}

std::int32_t CCaret::ResumeStatus() const {
    if (HasWaitCondition())
        return kStatusRunning;
    // With nothing waited for, a status at or below kStatusOwnWait is kept, and any higher one
    // gives way to the previous status.
    return m_status <= kStatusOwnWait ? m_status : m_previousStatus;
}

std::int32_t CCaret::ResumePreviousStatus() const {
    // While a wait is pending the current status becomes the saved previous one, matching
    // ResumeStatus, which saves running in that case.
    return HasWaitCondition() ? m_status : m_previousStatus;
}

namespace {
enum : std::int32_t {
    kKeyStatus = 1,
    kKeyPreviousStatus = 2,
    kKeyScript = 3,
    kKeyIndex = 4,
    kKeyDeadline = 5,
    kKeyPending = 6,
    kKeySavedBlock = 8,
};
} // namespace

void CCaret::Serialize(CSerializer& serializer) const {
    // Statuses are stored in their resume form rather than as held, and no deadline is put,
    // although Deserialize still looks for key 5.
    serializer.Put(kKeyStatus, ResumeStatus());
    serializer.Put(kKeyPreviousStatus, ResumePreviousStatus());
    serializer.Put(kKeyScript, m_script);
    serializer.Put(kKeyIndex, m_index);
    serializer.Put(kKeyPending, m_pending);
    serializer.Put(kKeySavedBlock, m_savedBlock);
}

void CCaret::Deserialize(CSerializer& serializer) {
    serializer.Get(kKeyStatus, m_status);
    serializer.Get(kKeyPreviousStatus, m_previousStatus);
    serializer.Get(kKeyScript, m_script);
    serializer.Get(kKeyIndex, m_index);
    // The deadline passes through an int32 local that starts from the current value, so without
    // key 5 it is unchanged; a stored -1 comes back as 4294967295.
    std::int32_t deadline = static_cast<std::int32_t>(m_deadline);
    serializer.Get(kKeyDeadline, deadline);
    m_deadline = static_cast<std::uint32_t>(deadline);
    serializer.Get(kKeyPending, m_pending);
    serializer.Get(kKeySavedBlock, m_savedBlock);
}

} // namespace velmora
