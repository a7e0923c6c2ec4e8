// Modal message boxes: a text, a caption, an icon and a set of buttons.
#pragma once

#include <string>

namespace velmora {

class IPlatformWindow;

enum class MessageBoxIcon { None, Error, Warning, Information, Question };
enum class MessageBoxButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel, AbortRetryIgnore };
enum class MessageBoxAnswer { Ok, Cancel, Yes, No, Retry, Abort, Ignore };

struct CMessageBoxRequest {
    std::string text;    // UTF-8; callers convert from the game's character code
    std::string caption; // UTF-8
    MessageBoxIcon icon = MessageBoxIcon::None;
    MessageBoxButtons buttons = MessageBoxButtons::Ok;
    IPlatformWindow* owner = nullptr; // none for start-up messages
};

class IMessageBox {
public:
    virtual ~IMessageBox() = default;
    // Blocks until answered. Without a display the request goes to the standard error stream and the default
    // button's answer is returned.
    virtual MessageBoxAnswer Show(const CMessageBoxRequest& request) = 0;
};

// The answer of the button pressed by Enter: the first one.
inline MessageBoxAnswer DefaultAnswer(MessageBoxButtons buttons) {
    switch (buttons) {
    case MessageBoxButtons::YesNo:
    case MessageBoxButtons::YesNoCancel:
        return MessageBoxAnswer::Yes;
    case MessageBoxButtons::RetryCancel:
        return MessageBoxAnswer::Retry;
    case MessageBoxButtons::AbortRetryIgnore:
        return MessageBoxAnswer::Abort;
    default:
        return MessageBoxAnswer::Ok;
    }
}

} // namespace velmora
