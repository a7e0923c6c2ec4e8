// Window start-up message boxes.
#include "app/WindowMessages.h"

#include "platform/MessageBox.h"

namespace velmora {

// There is no window to own the box; the button answer is ignored.
void ShowWindowCreationFailure(IMessageBox& messageBox) {
    CMessageBoxRequest request;
    request.text = kWindowCreationFailedText;
    request.caption = kStartupErrorCaption;
    request.icon = MessageBoxIcon::Error;
    request.buttons = MessageBoxButtons::Ok;
    messageBox.Show(request);
}

// Caption and icon are left at the request's defaults.
void ShowDesktopTooSmall(IMessageBox& messageBox, IPlatformWindow* owner) {
    CMessageBoxRequest request;
    request.text = kDesktopTooSmallText;
    request.buttons = MessageBoxButtons::Ok;
    request.owner = owner;
    messageBox.Show(request);
}

} // namespace velmora
