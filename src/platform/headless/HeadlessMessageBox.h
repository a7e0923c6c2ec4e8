// Message boxes of the headless backend: recorded, written to the standard error stream, answered from a queue.
#pragma once

#include "platform/MessageBox.h"

#include <deque>
#include <vector>

namespace velmora {

class CHeadlessMessageBox : public IMessageBox {
public:
    MessageBoxAnswer Show(const CMessageBoxRequest& request) override;

    // Answers given to the next boxes in order; after them the default button answers.
    void QueueAnswer(MessageBoxAnswer answer) { m_answers.push_back(answer); }
    const std::vector<CMessageBoxRequest>& Shown() const { return m_shown; }
    void SetEcho(bool echo) { m_echo = echo; }

private:
    std::vector<CMessageBoxRequest> m_shown;
    std::deque<MessageBoxAnswer> m_answers;
    bool m_echo = true;
};

} // namespace velmora
