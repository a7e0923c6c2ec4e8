// Recording message box.
#include "platform/headless/HeadlessMessageBox.h"

#include <cstdio>

namespace velmora {

MessageBoxAnswer CHeadlessMessageBox::Show(const CMessageBoxRequest& request) {
    // Every request is kept, even when echo is off.
    m_shown.push_back(request);
    if (m_echo)
        std::fprintf(stderr, "%s%s%s\n", request.caption.c_str(), request.caption.empty() ? "" : ": ",
                     request.text.c_str());
    // Queued answers are used first in, first out, one per box; when none remain, DefaultAnswer
    // chooses from the request's buttons.
    if (m_answers.empty())
        return DefaultAnswer(request.buttons);
    const MessageBoxAnswer answer = m_answers.front();
    m_answers.pop_front();
    return answer;
}

} // namespace velmora
