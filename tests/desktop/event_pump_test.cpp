/*
 * Feeds hand-made SDL events straight into an EventPump and reads the outcome from the Input it
 * fills and from the counters and lists its handlers write to, so no window or real device takes
 * part. The helpers at the top build one event each, and the fixture wires a fresh pump and Input
 * together for each test. Presses and touch phases are read after input.begin_frame(), so a test
 * hands over events, begins a frame and then checks. Pad axes and the handlers' counts are also
 * read with no frame begun in between.
 */
#include "desktop/event_pump.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "platform/keys.h"

namespace ondrivel {
namespace {

// A key at a position of the keyboard; `sym` is what the layout prints on it.
SDL_Event key(SDL_Scancode position, bool down, bool repeat = false, SDL_Keycode sym = 0) {
    // Zeroing the whole event first means that a field no helper sets reads as 0 and not as
    // leftover memory.
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = position;
    // A `sym` of 0 is SDL's unknown key, so it serves here as "not given" and the current layout's
    // own key is filled in.
    e.key.keysym.sym = sym ? sym : SDL_GetKeyFromScancode(position);
    e.key.repeat = repeat ? 1 : 0;
    return e;
}

// `which` tells a real mouse (0 here) from the mouse events SDL makes up out of touches, which
// carry SDL_TOUCH_MOUSEID. The position is in window points with y growing downwards, as SDL
// reports it.
SDL_Event mouse_button(bool down, int x, int y, Uint32 which = 0, Uint8 button = SDL_BUTTON_LEFT) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.which = which;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    return e;
}

SDL_Event mouse_move(int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.which = which;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

// `x` and `y` are fractions of the window from its top left corner, not points: 0.25 across a
// window 800 wide is 200.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

SDL_Event pad_button(Uint8 button, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.button = button;
    return e;
}

// SDL's range is lopsided, -32768 to 32767, and a stick pushed up gives a negative value.
SDL_Event pad_axis(Uint8 axis, Sint16 value) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.axis = axis;
    e.caxis.value = value;
    return e;
}

SDL_Event window_event(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
}

class EventPumpTest : public ::testing::Test {
  protected:
    // The handlers stand in for the desktop app: they only count or record. The two in the middle
    // that take a key or a pad button also answer whether they kept the press.
    EventPumpTest()
        : pump(input,
               EventPump::Handlers{[this] { ++quits; }, [this](bool p) { pauses.push_back(p); },
                                   [this] { ++fullscreens; },
                                   [this](Key k) {
                                       // False leaves the press to the game; true, below, means it
                                       // was used up and must not reach Input.
                                       if (!capture) return false;
                                       captured.push_back("key " + std::string(key_name(k)));
                                       return true;
                                   },
                                   [this](PadButton b) {
                                       if (!capture) return false;
                                       captured.push_back("pad " + std::string(pad_button_name(b)));
                                       return true;
                                   },
                                   [this] { ++overlays; }}) {
        // Points and pixels are the same here, a scale of 1, so a test about high-DPI windows sets
        // its own sizes.
        pump.set_window_size(Vec2(800, 600), Vec2(800, 600));
    }
    // Null means that no touch with this id exists in the current frame, which the tests use both
    // for a touch that has gone and for an id never given out.
    const Touch* touch(int id) const {
        for (const Touch& t : input.touches())
            if (t.id == id) return &t;
        return nullptr;
    }
    Input input;
    int quits = 0, fullscreens = 0, overlays = 0;
    std::vector<bool> pauses;
    // Plays the part of a key rebinding in wait: while true, the two capture handlers keep each
    // press they are offered.
    bool capture = false;
    std::vector<std::string> captured;
    // Taps the key at `position`; the keys it fed, as the game saw them.
    std::vector<Key> tap(SDL_Scancode position, SDL_Keycode sym = 0) {
        // Press and release go in separate frames, so that the press can be read by itself before
        // the release changes anything.
        pump.handle(key(position, true, false, sym));
        input.begin_frame();
        // A copy, because the list is returned after the next begin_frame() has moved Input on.
        std::vector<Key> down = input.keys_down();
        pump.handle(key(position, false, false, sym));
        input.begin_frame();
        // The release must not show up as a fresh press.
        EXPECT_TRUE(input.keys_down().empty());
        return down;
    }
    // Taps a pad button; whether the game saw it.
    bool tap_pad(Uint8 button) {
        pump.handle(pad_button(button, true));
        input.begin_frame();
        const bool seen = input.pad_pressed();
        pump.handle(pad_button(button, false));
        input.begin_frame();
        return seen;
    }
    // Declared last because members are built in order: `input` and all that the handlers touch
    // must exist before the pump, and must outlive it.
    EventPump pump;
};

TEST_F(EventPumpTest, KeysComeByPlaceRepeatsAreIgnoredAndF11TogglesFullscreen) {
    pump.handle(key(SDL_SCANCODE_ESCAPE, true));
    pump.handle(key(SDL_SCANCODE_G, true));
    input.begin_frame();
    EXPECT_TRUE(input.back_pressed());
    EXPECT_TRUE(input.key_down(Key::G));
    // The repeat must leave the key held without making it go down a second time, or holding a key
    // would fire its action over and over.
    pump.handle(key(SDL_SCANCODE_G, true, true));  // auto-repeat while held
    input.begin_frame();
    EXPECT_FALSE(input.key_down(Key::G));
    EXPECT_TRUE(input.key_held(Key::G));
    pump.handle(key(SDL_SCANCODE_G, false));
    // Down and up arrive before any frame begins, yet the toggle still counts once: the pump calls
    // the handler for the event itself and does not wait for a frame.
    pump.handle(key(SDL_SCANCODE_F11, true));
    pump.handle(key(SDL_SCANCODE_F11, false));
    input.begin_frame();
    EXPECT_FALSE(input.key_held(Key::G));
    EXPECT_EQ(fullscreens, 1);
    EXPECT_FALSE(input.key_held(Key::F11));
    pump.handle(key(SDL_SCANCODE_F3, true));
    pump.handle(key(SDL_SCANCODE_F3, false));
    input.begin_frame();
    EXPECT_EQ(overlays, 1);  // the frame-rate overlay, not a game key
    EXPECT_FALSE(input.key_held(Key::F3));
    EXPECT_EQ(fullscreens, 1);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    pump.handle(quit);
    EXPECT_EQ(quits, 1);
}

TEST_F(EventPumpTest, MouseIsTouchZeroInPixelsFromTheBottomLeft) {
    // A high-DPI window: 800x600 points, 1600x1200 pixels.
    pump.set_window_size(Vec2(800, 600), Vec2(1600, 1200));
    // Points are doubled into pixels and y is turned over: (100, 100) becomes (200, 200) from the
    // top, and 1200 - 200 = 1000 from the bottom.
    pump.handle(mouse_move(100, 100));
    input.begin_frame();
    EXPECT_EQ(input.touch_count(), 0);  // hovering is not touching
    EXPECT_TRUE(input.pointer_present());
    EXPECT_EQ(input.pointer_position(), Vec2(200, 1000));

    pump.handle(mouse_button(true, 100, 100));
    input.begin_frame();
    ASSERT_NE(touch(0), nullptr);
    EXPECT_EQ(touch(0)->phase, TouchPhase::Began);
    EXPECT_EQ(touch(0)->position, Vec2(200, 1000));

    // (110, 90) is (220, 1020) in pixels from the bottom left, hence a delta of (20, 20) from
    // (200, 1000).
    pump.handle(mouse_move(110, 90));
    input.begin_frame();
    EXPECT_EQ(touch(0)->phase, TouchPhase::Moved);
    EXPECT_EQ(touch(0)->delta, Vec2(20, 20));  // right and up, in pixels
    // A frame without new events: the touch stays but no longer counts as moved.
    input.begin_frame();
    EXPECT_EQ(touch(0)->phase, TouchPhase::Stationary);

    // An ended touch is still listed for one frame, so the game can see the phase, and is gone in
    // the next.
    pump.handle(mouse_button(false, 110, 90));
    input.begin_frame();
    ASSERT_NE(touch(0), nullptr);
    EXPECT_EQ(touch(0)->phase, TouchPhase::Ended);
    input.begin_frame();
    EXPECT_EQ(touch(0), nullptr);

    // Other buttons and mouse events made up from touches do not press.
    pump.handle(mouse_button(true, 10, 10, 0, SDL_BUTTON_RIGHT));
    pump.handle(mouse_button(true, 10, 10, SDL_TOUCH_MOUSEID));
    input.begin_frame();
    EXPECT_EQ(input.touch_count(), 0);

    // With the mouse outside the window there is nothing to hover with, though its last position
    // was known.
    pump.handle(window_event(SDL_WINDOWEVENT_LEAVE));
    input.begin_frame();
    EXPECT_FALSE(input.pointer_present());
}

TEST_F(EventPumpTest, FingersGetTheirOwnIdsAndStrayEventsAreDropped) {
    pump.handle(finger(SDL_FINGERDOWN, 77, 0.25f, 0.25f));
    pump.handle(finger(SDL_FINGERDOWN, 99, 0.5f, 1.0f));
    // Had this second down been taken, finger 77 would sit at (240, 420); the check below still
    // finds it where it first landed.
    pump.handle(finger(SDL_FINGERDOWN, 77, 0.3f, 0.3f));   // duplicate down
    pump.handle(finger(SDL_FINGERMOTION, 5, 0.1f, 0.1f));  // never went down
    input.begin_frame();
    ASSERT_EQ(input.touch_count(), 2);
    const Touch* a = touch(1);
    const Touch* b = touch(2);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // 0.25 * 800 = 200 across, and 600 - 0.25 * 600 = 450 up. The other finger, at the very bottom
    // (1.0), gets y = 0.
    EXPECT_EQ(a->position, Vec2(200, 450));
    EXPECT_EQ(b->position, Vec2(400, 0));
    EXPECT_EQ(touch(0), nullptr);  // the mouse's id stays free

    pump.handle(finger(SDL_FINGERUP, 77, 0.25f, 0.25f));
    input.begin_frame();
    EXPECT_EQ(touch(1)->phase, TouchPhase::Ended);
    // SDL may use a finger's id again, so the pump's ids count on: 1 and 2 are taken, and this
    // press is 3.
    pump.handle(finger(SDL_FINGERDOWN, 77, 0.25f, 0.25f));
    input.begin_frame();
    EXPECT_NE(touch(3), nullptr);  // a new press, a new id
}

TEST_F(EventPumpTest, PadButtonsComeAsTheyAreAndBIsTheBackKey) {
    const struct {
        Uint8 button;
        PadButton as;
    } cases[] = {{SDL_CONTROLLER_BUTTON_A, PadButton::A},
                 {SDL_CONTROLLER_BUTTON_B, PadButton::B},
                 {SDL_CONTROLLER_BUTTON_X, PadButton::X},
                 {SDL_CONTROLLER_BUTTON_Y, PadButton::Y},
                 {SDL_CONTROLLER_BUTTON_START, PadButton::Start},
                 {SDL_CONTROLLER_BUTTON_BACK, PadButton::Back},
                 {SDL_CONTROLLER_BUTTON_DPAD_UP, PadButton::DpadUp},
                 {SDL_CONTROLLER_BUTTON_DPAD_DOWN, PadButton::DpadDown},
                 {SDL_CONTROLLER_BUTTON_DPAD_LEFT, PadButton::DpadLeft},
                 {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, PadButton::DpadRight}};
    for (const auto& c : cases) {
        const std::string name(pad_button_name(c.as));
        pump.handle(pad_button(c.button, true));
        input.begin_frame();
        EXPECT_TRUE(input.pad_button_held(c.as)) << name;
        // Checked for each button, so it also proves that the pad's own Back button does not act
        // as the back key under the default bindings.
        EXPECT_EQ(input.back_pressed(), c.button == SDL_CONTROLLER_BUTTON_B) << name;
        pump.handle(pad_button(c.button, false));
        // Letting go before the next case keeps one button's state from answering for another.
        input.begin_frame();
        EXPECT_FALSE(input.pad_button_held(c.as)) << name;
        EXPECT_FALSE(input.held(Action::Back)) << name;
    }
}

// The sticks as they read, without a dead zone (the pilot input cuts it off), up positive.
TEST_F(EventPumpTest, SticksComeAsTheyReadUpIsPositiveAndTriggersRunZeroToOne) {
    // Readings are scaled by 32767, so 16384 gives just over 0.5 and passes within the tolerance.
    // The small value 3000 must come through as about 0.09 and not be flattened to 0.
    const struct {
        Uint8 axis;
        Sint16 value;
        PadAxis as;
        float want;
    } cases[] = {
        {SDL_CONTROLLER_AXIS_LEFTX, 32767, PadAxis::LeftX, 1.0f},
        {SDL_CONTROLLER_AXIS_LEFTX, -32768, PadAxis::LeftX, -1.0f},
        {SDL_CONTROLLER_AXIS_LEFTX, 3000, PadAxis::LeftX, 3000.0f / 32767.0f},
        {SDL_CONTROLLER_AXIS_LEFTY, -32768, PadAxis::LeftY, 1.0f},  // pushed up
        {SDL_CONTROLLER_AXIS_RIGHTY, 32767, PadAxis::RightY, -1.0f},
        {SDL_CONTROLLER_AXIS_RIGHTX, 16384, PadAxis::RightX, 0.5f},
        {SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767, PadAxis::LeftTrigger, 1.0f},
        {SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 3000, PadAxis::RightTrigger, 3000.0f / 32767.0f},
    };
    for (const auto& c : cases) {
        pump.handle(pad_axis(c.axis, c.value));
        EXPECT_NEAR(input.pad_axis(c.as), c.want, 1e-3f) << int(c.axis) << " at " << c.value;
        // Back at rest the axis must read exactly 0, also where the sign is turned over.
        pump.handle(pad_axis(c.axis, 0));
        EXPECT_EQ(input.pad_axis(c.as), 0.0f);
    }
}

// Each tap gives a position and a printed letter that disagree, so a pump that went by the letter
// would fail here.
TEST_F(EventPumpTest, KeysAreReadByTheirPlaceOnTheKeyboard) {
    // AZERTY prints Z where QWERTY has W, and Q where it has A: the game still sees W and A.
    EXPECT_EQ(tap(SDL_SCANCODE_W, SDLK_z), std::vector<Key>{Key::W});
    EXPECT_EQ(tap(SDL_SCANCODE_A, SDLK_q), std::vector<Key>{Key::A});
    EXPECT_EQ(tap(SDL_SCANCODE_Q, SDLK_a), std::vector<Key>{key_from_name("Q")});
}

// The full-screen key is the window's wherever the player put it: the game never sees it.
TEST_F(EventPumpTest, FullScreenMovedToAnotherKeyLeavesF11AnOrdinaryKey) {
    // The bindings change after the pump was built, so it has to look them up in Input at the time
    // of the press. Slot 0 is the one F11 held, which frees F11 for the game.
    Bindings b = default_bindings();
    bind_key(b, Action::FullScreen, 0, key_from_name("F10"));
    input.set_bindings(b);
    EXPECT_TRUE(tap(SDL_SCANCODE_F10).empty());
    EXPECT_EQ(fullscreens, 1);
    EXPECT_EQ(tap(SDL_SCANCODE_F11), std::vector<Key>{Key::F11});
    EXPECT_EQ(fullscreens, 1);
}

TEST_F(EventPumpTest, ARebindingTakesTheNextPressAwayFromTheGame) {
    capture = true;
    EXPECT_TRUE(tap(SDL_SCANCODE_K).empty());
    EXPECT_FALSE(tap_pad(SDL_CONTROLLER_BUTTON_START));
    EXPECT_EQ(captured, (std::vector<std::string>{"key K", "pad start"}));
    // The same key and button must work again at once, with nothing left over from the presses
    // that were kept.
    capture = false;
    EXPECT_EQ(tap(SDL_SCANCODE_K), std::vector<Key>{key_from_name("K")});
    EXPECT_TRUE(tap_pad(SDL_CONTROLLER_BUTTON_START));
}

// The game's own table of names says what SDL says, so a settings file or a script written
// with SDL's names reads the same without SDL.
TEST_F(EventPumpTest, TheNameTableIsSdls) {
    // Key values are SDL scancodes, number for number, so each index can be asked of both tables;
    // where SDL has no name the game must have none either.
    for (int i = 0; i < SDL_NUM_SCANCODES; ++i) {
        const std::string sdl = SDL_GetScancodeName(static_cast<SDL_Scancode>(i));
        EXPECT_EQ(key_name(Key(i)), sdl) << i;
        if (sdl.empty()) continue;
        std::string lower = sdl;
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // Looked up in lower case because names are matched whatever their case. The answer is
        // compared with SDL's and not with `i`, since a name shared by two scancodes can only lead
        // back to one of them.
        EXPECT_EQ(static_cast<int>(key_from_name(lower)),
                  static_cast<int>(SDL_GetScancodeFromName(lower.c_str())))
            << lower;
    }
    // Stops at the shorter of the two lists, so neither is asked about a button it lacks.
    for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX && b < kPadButtonCount; ++b)
        EXPECT_EQ(pad_button_name(PadButton(b)),
                  SDL_GameControllerGetStringForButton(static_cast<SDL_GameControllerButton>(b)));
}

TEST_F(EventPumpTest, PulledPadLetsGoOfEverything) {
    // Stick and button are both on when the pad goes, and no release events follow: the removal
    // alone must clear them.
    pump.handle(pad_axis(SDL_CONTROLLER_AXIS_LEFTX, 32767));
    pump.handle(pad_button(SDL_CONTROLLER_BUTTON_A, true));
    input.begin_frame();
    SDL_Event removed{};
    removed.type = SDL_CONTROLLERDEVICEREMOVED;
    removed.cdevice.which = 3;
    pump.handle(removed);
    input.begin_frame();
    EXPECT_EQ(input.steering_stick(), Vec2(0.0f));
    EXPECT_FALSE(input.pad_button_held(PadButton::A));
}

TEST_F(EventPumpTest, MinimisingOrLosingFocusPausesOnceAndReleasesHeldInput) {
    // A touch and a button are held before the pause, so there is something for it to release.
    pump.handle(mouse_button(true, 10, 10));
    pump.handle(pad_button(SDL_CONTROLLER_BUTTON_B, true));
    input.begin_frame();
    pump.handle(window_event(SDL_WINDOWEVENT_FOCUS_LOST));
    pump.handle(window_event(SDL_WINDOWEVENT_MINIMIZED));  // still paused: no second call
    input.begin_frame();
    EXPECT_EQ(pauses, std::vector<bool>{true});
    EXPECT_TRUE(pump.paused());
    ASSERT_NE(touch(0), nullptr);
    // Canceled and not Ended, so the game can tell a press cut short from one the player finished.
    EXPECT_EQ(touch(0)->phase, TouchPhase::Canceled);
    EXPECT_FALSE(input.held(Action::Back));
    // Two things hold the pause, lost focus and the minimised window. Restoring lifts only the
    // second; the game resumes when focus is back too.
    pump.handle(window_event(SDL_WINDOWEVENT_RESTORED));
    EXPECT_EQ(pauses, std::vector<bool>{true});  // focus is still elsewhere
    pump.handle(window_event(SDL_WINDOWEVENT_FOCUS_GAINED));
    EXPECT_EQ(pauses, (std::vector<bool>{true, false}));
    EXPECT_FALSE(pump.paused());
    // A release after the pause took the press away does not end a touch that is gone.
    pump.handle(mouse_button(false, 10, 10));
    input.begin_frame();
    input.begin_frame();
    EXPECT_EQ(input.touch_count(), 0);
}

}  // namespace
}  // namespace ondrivel
