// SDL_ShowMessageBox with the button sets of the engine.
#include "platform/sdl2/SdlMessageBox.h"

#include "platform/sdl2/SdlWindow.h"

#include <SDL.h>

#include <cstdio>
#include <vector>

namespace velmora {

namespace {

// One button: the answer it returns and its label. Its index in the list is the button id given to
// SDL.
struct CButton {
    MessageBoxAnswer answer;
    const char* label;
};

// The buttons of a set in left-to-right order, with the cancelling button last. A set not listed
// falls back to a single OK.
std::vector<CButton> ButtonsOf(MessageBoxButtons buttons) {
    switch (buttons) {
    case MessageBoxButtons::Ok:
        return {{MessageBoxAnswer::Ok, "OK"}};
    case MessageBoxButtons::OkCancel:
        return {{MessageBoxAnswer::Ok, "OK"}, {MessageBoxAnswer::Cancel, "Cancel"}};
    case MessageBoxButtons::YesNo:
        return {{MessageBoxAnswer::Yes, "Yes"}, {MessageBoxAnswer::No, "No"}};
    case MessageBoxButtons::YesNoCancel:
        return {{MessageBoxAnswer::Yes, "Yes"}, {MessageBoxAnswer::No, "No"}, {MessageBoxAnswer::Cancel, "Cancel"}};
    case MessageBoxButtons::RetryCancel:
        return {{MessageBoxAnswer::Retry, "Retry"}, {MessageBoxAnswer::Cancel, "Cancel"}};
    case MessageBoxButtons::AbortRetryIgnore:
        return {{MessageBoxAnswer::Abort, "Abort"},
                {MessageBoxAnswer::Retry, "Retry"},
                {MessageBoxAnswer::Ignore, "Ignore"}};
    }
    return {{MessageBoxAnswer::Ok, "OK"}};
}

// Question boxes use the information icon; None gives no icon flag.
Uint32 IconFlag(MessageBoxIcon icon) {
    switch (icon) {
    case MessageBoxIcon::Error:
        return SDL_MESSAGEBOX_ERROR;
    case MessageBoxIcon::Warning:
        return SDL_MESSAGEBOX_WARNING;
    case MessageBoxIcon::Information:
    case MessageBoxIcon::Question:
        return SDL_MESSAGEBOX_INFORMATION;
    case MessageBoxIcon::None:
        break;
    }
    return 0;
}

// Escape (or closing the box) answers like the last button: Cancel, No or Ignore in every set that has one.
MessageBoxAnswer EscapeAnswer(const std::vector<CButton>& buttons) {
    return buttons.back().answer;
}

} // namespace

// Builds SDL's button list from the set, finds an SDL owner window if there is one, shows the box
// and maps the pressed id back to an answer.
MessageBoxAnswer CSdlMessageBox::Show(const CMessageBoxRequest& request) {
    const std::vector<CButton> buttons = ButtonsOf(request.buttons);
    std::vector<SDL_MessageBoxButtonData> data;
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        Uint32 flags = 0;
        // Return picks the first button and Escape the last, so a one-button box gets both flags
        // on the same button.
        if (i == 0)
            flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        if (i + 1 == buttons.size())
            flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        // The button id is the index into buttons, so the id SDL reports indexes straight back
        // into that vector.
        data.push_back({flags, int(i), buttons[i].label});
    }
    // Only an SDL window can own the box; any other owner, or none, leaves it without a parent.
    SDL_Window* owner = nullptr;
    if (auto* window = dynamic_cast<CSdlWindow*>(request.owner))
        owner = window->Handle();

    SDL_MessageBoxData box{};
    box.flags = IconFlag(request.icon) | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
    box.window = owner;
    box.title = request.caption.c_str();
    box.message = request.text.c_str();
    box.numbuttons = int(data.size());
    box.buttons = data.data();
    int pressed = -1;
    // When SDL cannot show a box, the message goes to stderr as "caption: text" (just the text
    // when the caption is empty), and the set's default answer is returned.
    if (SDL_ShowMessageBox(&box, &pressed) != 0) {
        std::fprintf(stderr, "%s%s%s\n", request.caption.c_str(), request.caption.empty() ? "" : ": ",
                     request.text.c_str());
        return DefaultAnswer(request.buttons);
    }
    // A negative or out-of-range id, as for a box closed without pressing a button, counts as
    // Escape.
    if (pressed < 0 || pressed >= int(buttons.size()))
        return EscapeAnswer(buttons);
    return buttons[std::size_t(pressed)].answer;
}

} // namespace velmora
