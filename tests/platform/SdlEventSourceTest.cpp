// Translation of SDL's events into platform events; needs no display, the events are built by hand.
#include "platform/sdl2/SdlEventSource.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>

namespace velmora {
namespace {

// Builds a window event with every other field zeroed; data1 and data2 carry a position for moves
// and a size for resizes, and stay 0 for the kinds that carry neither.
SDL_Event Window(Uint8 kind, int data1 = 0, int data2 = 0) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = kind;
    event.window.data1 = data1;
    event.window.data2 = data2;
    return event;
}

// The table shows the split: a move fills only x and y, a resize or size change fills only width
// and height, and the other fields of the translated event stay 0.
TEST(SdlEventSource, WindowEventsKeepTheirSizesAndPositions) {
    struct CCase {
        SDL_Event event;
        EventType type;
        int x, y, width, height;
    };
    const CCase cases[] = {
        {Window(SDL_WINDOWEVENT_CLOSE), EventType::CloseRequest, 0, 0, 0, 0},
        {Window(SDL_WINDOWEVENT_MOVED, 10, 20), EventType::WindowMoved, 10, 20, 0, 0},
        {Window(SDL_WINDOWEVENT_RESIZED, 640, 480), EventType::WindowResized, 0, 0, 640, 480},
        {Window(SDL_WINDOWEVENT_SIZE_CHANGED, 800, 600), EventType::SizeChanged, 0, 0, 800, 600},
        {Window(SDL_WINDOWEVENT_MINIMIZED), EventType::Minimized, 0, 0, 0, 0},
        {Window(SDL_WINDOWEVENT_MAXIMIZED), EventType::Maximized, 0, 0, 0, 0},
        {Window(SDL_WINDOWEVENT_RESTORED), EventType::Restored, 0, 0, 0, 0},
        {Window(SDL_WINDOWEVENT_FOCUS_GAINED), EventType::FocusGained, 0, 0, 0, 0},
        {Window(SDL_WINDOWEVENT_FOCUS_LOST), EventType::FocusLost, 0, 0, 0, 0},
        {Window(SDL_WINDOWEVENT_EXPOSED), EventType::Exposed, 0, 0, 0, 0},
    };
    CSdlEventSource source;
    for (const CCase& c : cases) {
        const auto event = source.Translate(c.event);
        // The SDL kind number is printed so that a failing row can be told apart from the others.
        ASSERT_TRUE(event) << int(c.event.window.event);
        EXPECT_EQ(event->type, c.type);
        EXPECT_EQ(event->x, c.x);
        EXPECT_EQ(event->y, c.y);
        EXPECT_EQ(event->width, c.width);
        EXPECT_EQ(event->height, c.height);
    }
    // The pointer entering or leaving the window becomes a mouse event rather than a window event.
    EXPECT_EQ(source.Translate(Window(SDL_WINDOWEVENT_ENTER))->type, EventType::MouseEnter);
    EXPECT_EQ(source.Translate(Window(SDL_WINDOWEVENT_LEAVE))->type, EventType::MouseLeave);
    // A window kind with no platform counterpart yields an empty result.
    EXPECT_FALSE(source.Translate(Window(SDL_WINDOWEVENT_TAKE_FOCUS)));
}

TEST(SdlEventSource, KeysCarryRawCodesModifiersAndRepeat) {
    SDL_Event sdl{};
    sdl.type = SDL_KEYDOWN;
    sdl.key.keysym.scancode = SDL_SCANCODE_RETURN;
    sdl.key.keysym.sym = SDLK_RETURN;
    // Left and right variants of a modifier, and lock keys such as Num Lock, are folded into the
    // platform's side-free flags, as the expected mask shows.
    sdl.key.keysym.mod = KMOD_LALT | KMOD_RSHIFT | KMOD_NUM;
    sdl.key.repeat = 1;
    CSdlEventSource source;
    auto event = source.Translate(sdl);
    ASSERT_TRUE(event);
    EXPECT_EQ(event->type, EventType::KeyDown);
    EXPECT_EQ(event->scancode, kScancodeReturn);
    EXPECT_EQ(event->keycode, kKeycodeReturn);
    EXPECT_EQ(event->modifiers, std::uint32_t(kModAlt | kModShift | kModNum));
    EXPECT_TRUE(event->Alt());
    EXPECT_TRUE(event->repeat);

    // The same source is reused, so nothing from the previous key event may carry over: repeat
    // must drop back to false and only Ctrl may remain.
    sdl.type = SDL_KEYUP;
    sdl.key.keysym.scancode = SDL_SCANCODE_A;
    sdl.key.keysym.sym = SDLK_a;
    sdl.key.keysym.mod = KMOD_RCTRL;
    sdl.key.repeat = 0;
    event = source.Translate(sdl);
    ASSERT_TRUE(event);
    EXPECT_EQ(event->type, EventType::KeyUp);
    // For a letter, the scancode and keycode are compared with SDL's own numbers, so those pass
    // through unchanged.
    EXPECT_EQ(event->scancode, int(SDL_SCANCODE_A));
    EXPECT_EQ(event->keycode, std::int32_t(SDLK_a));
    EXPECT_EQ(event->modifiers, std::uint32_t(kModCtrl));
    EXPECT_FALSE(event->repeat);
}

// With SDL's flipped direction, both the whole-step amount and the precise amount come out
// negated, so callers need not read the direction field.
TEST(SdlEventSource, FlippedWheelIsTurnedTheRightWayRound) {
    SDL_Event sdl{};
    sdl.type = SDL_MOUSEWHEEL;
    sdl.wheel.y = 1;
    sdl.wheel.preciseY = 1.5f;
    sdl.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    CSdlEventSource source;
    auto event = source.Translate(sdl);
    ASSERT_TRUE(event);
    EXPECT_EQ(event->wheelY, 1);
    EXPECT_FLOAT_EQ(event->preciseY, 1.5f);
    sdl.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    event = source.Translate(sdl);
    ASSERT_TRUE(event);
    EXPECT_EQ(event->wheelY, -1);
    EXPECT_FLOAT_EQ(event->preciseY, -1.5f);
}

TEST(SdlEventSource, MouseTextAndTouch) {
    CSdlEventSource source;
    SDL_Event sdl{};
    sdl.type = SDL_MOUSEMOTION;
    sdl.motion.x = 5;
    sdl.motion.y = 6;
    sdl.motion.xrel = -1;
    sdl.motion.yrel = 2;
    // SDL's button state mask is passed on as the buttons field; the left-button mask is 1.
    sdl.motion.state = SDL_BUTTON_LMASK;
    auto event = source.Translate(sdl);
    ASSERT_TRUE(event);
    EXPECT_EQ(event->type, EventType::MouseMove);
    EXPECT_EQ(event->dx, -1);
    EXPECT_EQ(event->buttons, 1u);

    // Resetting to a zeroed event keeps fields from the motion event out of the button event that
    // shares the same union.
    sdl = {};
    sdl.type = SDL_MOUSEBUTTONDOWN;
    sdl.button.button = SDL_BUTTON_RIGHT;
    sdl.button.clicks = 2;
    sdl.button.x = 7;
    event = source.Translate(sdl);
    ASSERT_TRUE(event);
    EXPECT_EQ(event->type, EventType::MouseButtonDown);
    EXPECT_EQ(event->button, kMouseRight);
    EXPECT_EQ(event->clicks, 2);
    EXPECT_EQ(event->x, 7);

    sdl = {};
    sdl.type = SDL_TEXTINPUT;
    // A multi-byte UTF-8 character checks that the text is taken whole as bytes.
    std::strcpy(sdl.text.text, "あ");
    event = source.Translate(sdl);
    ASSERT_TRUE(event);
    EXPECT_EQ(event->type, EventType::TextInput);
    EXPECT_EQ(event->text, "あ");

    sdl = {};
    sdl.type = SDL_FINGERMOTION;
    sdl.tfinger.fingerId = 3;
    // Touch positions and deltas stay as SDL's normalised floats, with no scaling.
    sdl.tfinger.x = 0.25f;
    sdl.tfinger.dy = -0.5f;
    event = source.Translate(sdl);
    ASSERT_TRUE(event);
    EXPECT_EQ(event->type, EventType::FingerMove);
    EXPECT_EQ(event->fingerId, 3);
    EXPECT_FLOAT_EQ(event->fx, 0.25f);
    EXPECT_FLOAT_EQ(event->fdy, -0.5f);
}

TEST(SdlEventSource, ControllerAndJoystickInput) {
    CSdlEventSource source;
    SDL_Event sdl{};
    sdl.type = SDL_CONTROLLERBUTTONDOWN;
    sdl.cbutton.which = 4;
    sdl.cbutton.button = SDL_CONTROLLER_BUTTON_A;
    auto event = source.Translate(sdl);
    ASSERT_TRUE(event);
    EXPECT_EQ(event->type, EventType::ControllerButtonDown);
    EXPECT_EQ(event->device, 4);
    // Events from SDL's game-controller layer are marked mapped, unlike the raw joystick events
    // below.
    EXPECT_TRUE(event->mapped);

    // A device that is not a mapped controller reports in raw joystick numbering.
    sdl = {};
    sdl.type = SDL_JOYAXISMOTION;
    sdl.jaxis.which = 9;
    sdl.jaxis.axis = 1;
    // The most negative axis value arrives unchanged in value, so that field is neither clamped
    // nor scaled.
    sdl.jaxis.value = -32768;
    event = source.Translate(sdl);
    ASSERT_TRUE(event);
    EXPECT_EQ(event->type, EventType::ControllerAxis);
    EXPECT_EQ(event->axis, 1);
    EXPECT_EQ(event->value, -32768);
    EXPECT_FALSE(event->mapped);

    sdl = {};
    sdl.type = SDL_JOYHATMOTION;
    sdl.jhat.which = 9;
    sdl.jhat.hat = 0;
    sdl.jhat.value = SDL_HAT_RIGHTUP;
    event = source.Translate(sdl);
    ASSERT_TRUE(event);
    EXPECT_EQ(event->type, EventType::ControllerHat);
    // The hat value is SDL's direction bitmask as it stands; right-up is the right and up bits
    // together, 3.
    EXPECT_EQ(event->value, 3);

    sdl = {};
    sdl.type = SDL_JOYDEVICEREMOVED;
    sdl.jdevice.which = 9; // never opened
    // A removal notice for this device produces no event.
    EXPECT_FALSE(source.Translate(sdl));
}

TEST(SdlEventSource, QuitAndUnknownEvents) {
    CSdlEventSource source;
    SDL_Event sdl{};
    sdl.type = SDL_QUIT;
    auto event = source.Translate(sdl);
    ASSERT_TRUE(event);
    EXPECT_EQ(event->type, EventType::Quit);
    sdl.type = SDL_CLIPBOARDUPDATE;
    // An event kind the source does not handle, here a clipboard update, gives an empty result.
    EXPECT_FALSE(source.Translate(sdl));
}

} // namespace
// Besides SDL's own numbers, the translated events carry fields in the input layer's numbering,
// checked here for a key, a mouse button, an axis and a hat.
TEST(SdlEventSource, InputEventsCarryTheInputLayersCodes) {
    CSdlEventSource source;
    SDL_Event sdl{};
    sdl.type = SDL_KEYDOWN;
    sdl.key.keysym.scancode = SDL_SCANCODE_LALT;
    sdl.key.keysym.sym = SDLK_LALT;
    EXPECT_EQ(source.Translate(sdl)->virtualKey, 0xA4);

    sdl = SDL_Event{};
    sdl.type = SDL_MOUSEBUTTONDOWN;
    sdl.button.button = SDL_BUTTON_RIGHT;
    // The right button is 2 in this numbering, whereas SDL numbers it 3.
    EXPECT_EQ(source.Translate(sdl)->virtualKey, 2);

    sdl = SDL_Event{};
    sdl.type = SDL_JOYAXISMOTION;
    sdl.jaxis.which = 9; // no controller mapping: the raw axis order
    sdl.jaxis.axis = 3;
    sdl.jaxis.value = -32768;
    auto event = source.Translate(sdl);
    EXPECT_EQ(event->padAxis, 3);
    // padAxisValue is rescaled so that SDL's full negative deflection of -32768 reads -1000, while
    // value keeps the raw number.
    EXPECT_EQ(event->padAxisValue, -1000);

    sdl = SDL_Event{};
    sdl.type = SDL_JOYHATMOTION;
    sdl.jhat.which = 9;
    sdl.jhat.value = SDL_HAT_RIGHTDOWN;
    event = source.Translate(sdl);
    // A hat move sets hatChanged and turns SDL's direction bits into the single number hatAngle.
    EXPECT_TRUE(event->hatChanged);
    EXPECT_EQ(event->hatAngle, 13500);
}

TEST(SdlEventSource, MouseEventsMadeFromTouchesAreDropped) {
    CSdlEventSource source;
    SDL_Event sdl{};
    sdl.type = SDL_MOUSEMOTION;
    // SDL gives mouse events made from touches this device id; they are dropped, and the touch
    // itself still arrives as finger events.
    sdl.motion.which = SDL_TOUCH_MOUSEID;
    EXPECT_FALSE(source.Translate(sdl));
    sdl.motion.which = 0;
    EXPECT_TRUE(source.Translate(sdl));
    sdl = SDL_Event{};
    sdl.type = SDL_MOUSEBUTTONDOWN;
    sdl.button.which = SDL_TOUCH_MOUSEID;
    sdl.button.button = SDL_BUTTON_LEFT;
    EXPECT_FALSE(source.Translate(sdl));
}

TEST(SdlEventSource, PostedEventsComeOutOfTheQueueInOrder) {
    // Post and Poll go through SDL's real event queue, so the events subsystem must be running; no
    // video is needed.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    {
        CSdlEventSource source;
        // Pumping and then flushing every event type empties whatever the system had already
        // queued, so the polls below see only the posted events.
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        CPlatformEvent key;
        key.type = EventType::KeyDown;
        key.virtualKey = 13;
        CPlatformEvent move;
        move.type = EventType::MouseMove;
        move.x = 7;
        // Post returns false when it succeeds.
        ASSERT_FALSE(source.Post(key));
        ASSERT_FALSE(source.Post(move));
        // Events come back in posting order with their fields intact, so a platform event survives
        // the trip through the SDL queue.
        auto first = source.Poll();
        auto second = source.Poll();
        ASSERT_TRUE(first && second);
        EXPECT_EQ(first->type, EventType::KeyDown);
        EXPECT_EQ(first->virtualKey, 13);
        EXPECT_EQ(second->type, EventType::MouseMove);
        EXPECT_EQ(second->x, 7);
        EXPECT_FALSE(source.Poll());
    }
    // The inner scope destroys the source before the subsystem is shut down.
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

} // namespace velmora
