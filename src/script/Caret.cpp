// The caret's wait conditions and the statuses it is saved with.
#include "script/Caret.h"

namespace velmora {

void CCaret::ClearWaitConditions()
{
    m_deadline = 0;
    m_timed = false;
    m_waitText = false;
    m_waitPageClear = false;
    m_waitSound = false;
    m_waitVideo = false;
}

std::int32_t CCaret::ResumeStatus() const
{
    if (HasWaitCondition())
        return kStatusRunning;
    return m_status <= kStatusOwnWait ? m_status : m_previousStatus;
}

std::int32_t CCaret::ResumePreviousStatus() const { return HasWaitCondition() ? m_status : m_previousStatus; }

} // namespace velmora
