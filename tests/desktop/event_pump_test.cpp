/*
 * Feeds hand-made SDL events to an EventPump and checks what comes out in the Input it writes to
 * and in the handlers it calls. Keys, buttons and touches show up in the Input after the next
 * begin_frame(), so the tests send events, begin a frame and then look; stick and trigger axes can
 * be read straight after handle(). Quitting, pausing, full screen and the overlay go to handlers
 * instead, and a capture handler may take a press before the game sees it. Bindings and axis
 * sources are replaced in the middle of a test to check that input already held follows or is let
 * go.
 */
#include "desktop/event_pump.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/settings.h"

namespace ondrivel {
namespace {

// A key at a position of the keyboard; `sym` is what the layout prints on it.
SDL_Event key(SDL_Scancode position, bool down, bool repeat = false, SDL_Keycode sym = 0) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = position;
    // Without a given `sym`, SDL supplies the one its current layout has for that position, so a
    // test names a `sym` only when the two should disagree.
    e.key.keysym.sym = sym ? sym : SDL_GetKeyFromScancode(position);
    e.key.repeat = repeat ? 1 : 0;
    return e;
}

SDL_Event mouse_button(bool down, int x, int y, Uint32 which = 0, Uint8 button = SDL_BUTTON_LEFT) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    // `which` tells a real mouse from the one SDL makes up out of touches, SDL_TOUCH_MOUSEID.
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

// Unlike the mouse events, which carry window points, SDL's finger positions are fractions of the
// window from 0 to 1, counted from the top left.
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
    // The handlers only record that they were called, so a test can compare counts and order. The
    // capture handler's result matters to the pump: true means the press was taken and must not
    // reach the game, false lets it through as usual.
    EventPumpTest()
        : pump(input,
               EventPump::Handlers{[this] { ++quits; }, [this](bool p) { pauses.push_back(p); },
                                   [this] { ++fullscreens; },
                                   [this](bool pad, const std::string& name) {
                                       if (!capture) return false;
                                       captured.push_back((pad ? "pad " : "key ") + name);
                                       return true;
                                   },
                                   [this] { ++overlays; }}) {
        // Points and pixels are equal here, so positions are not scaled unless a test sets another
        // size.
        pump.set_window_size(Vec2(800, 600), Vec2(800, 600));
    }
    // The pump remembers each stick axis between events, and a stick's dead zone is worked out
    // from its X and Y together, so a value left over from one case would bend the next. Triggers
    // are not touched.
    void release_sticks() {
        for (Uint8 a : {SDL_CONTROLLER_AXIS_LEFTX, SDL_CONTROLLER_AXIS_LEFTY,
                        SDL_CONTROLLER_AXIS_RIGHTX, SDL_CONTROLLER_AXIS_RIGHTY})
            pump.handle(pad_axis(a, 0));
    }
    // Null when no touch has this id, which is how the tests check that one is gone. Look it up
    // again after each begin_frame() rather than keeping the pointer.
    const Touch* touch(int id) const {
        for (const Touch& t : input.touches())
            if (t.id == id) return &t;
        return nullptr;
    }
    Input input;
    int quits = 0, fullscreens = 0, overlays = 0;
    std::vector<bool> pauses;
    bool capture = false;
    std::vector<std::string> captured;
    // Taps the key at `position`; the key names it fed, as the game saw them.
    std::vector<std::string> tap(SDL_Scancode position, SDL_Keycode sym = 0) {
        pump.handle(key(position, true, false, sym));
        input.begin_frame();
        // Copied before the release is sent, because keys_down() holds only the names that went
        // down in the current frame.
        std::vector<std::string> down = input.keys_down();
        pump.handle(key(position, false, false, sym));
        input.begin_frame();
        // The release must not feed a press of its own, whatever the key is bound to.
        EXPECT_TRUE(input.keys_down().empty());
        return down;
    }
    // The pad's counterpart of tap(). One button may feed more than one name, so the result can
    // hold several, in the order they were fed.
    std::vector<std::string> tap_pad(Uint8 button) {
        pump.handle(pad_button(button, true));
        input.begin_frame();
        std::vector<std::string> down = input.keys_down();
        pump.handle(pad_button(button, false));
        input.begin_frame();
        return down;
    }
    // Declared last so that `input` and the records the handlers write to are built before the
    // pump and outlive it.
    EventPump pump;
};

TEST_F(EventPumpTest, KeysUseSdlNamesRepeatsAreIgnoredAndF11TogglesFullscreen) {
    pump.handle(key(SDL_SCANCODE_ESCAPE, true));
    pump.handle(key(SDL_SCANCODE_G, true));
    input.begin_frame();
    EXPECT_TRUE(input.back_pressed());
    EXPECT_TRUE(input.key_down("G"));
    // Passed on, the repeat would count as a second press; dropped, it leaves the key held but not
    // newly down.
    pump.handle(key(SDL_SCANCODE_G, true, true));  // auto-repeat while held
    input.begin_frame();
    EXPECT_FALSE(input.key_down("G"));
    EXPECT_TRUE(input.key_held("G"));
    pump.handle(key(SDL_SCANCODE_G, false));
    pump.handle(key(SDL_SCANCODE_F11, true));
    pump.handle(key(SDL_SCANCODE_F11, false));
    input.begin_frame();
    EXPECT_FALSE(input.key_held("G"));
    // Press and release were both sent, yet the toggle came once.
    EXPECT_EQ(fullscreens, 1);
    EXPECT_FALSE(input.key_held("F11"));
    pump.handle(key(SDL_SCANCODE_F3, true));
    pump.handle(key(SDL_SCANCODE_F3, false));
    input.begin_frame();
    EXPECT_EQ(overlays, 1);  // the frame-rate overlay, not a game key
    EXPECT_FALSE(input.key_held("F3"));
    EXPECT_EQ(fullscreens, 1);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    pump.handle(quit);
    EXPECT_EQ(quits, 1);
}

TEST_F(EventPumpTest, MouseIsTouchZeroInPixelsFromTheBottomLeft) {
    // A high-DPI window: 800x600 points, 1600x1200 pixels.
    pump.set_window_size(Vec2(800, 600), Vec2(1600, 1200));
    pump.handle(mouse_move(100, 100));
    input.begin_frame();
    EXPECT_EQ(input.touch_count(), 0);  // hovering is not touching
    EXPECT_TRUE(input.pointer_present());
    // The scale is 2 and the Y axis turns over: x = 100 * 2 = 200, y = 1200 - 100 * 2 = 1000.
    EXPECT_EQ(input.pointer_position(), Vec2(200, 1000));

    pump.handle(mouse_button(true, 100, 100));
    input.begin_frame();
    ASSERT_NE(touch(0), nullptr);
    EXPECT_EQ(touch(0)->phase, TouchPhase::Began);
    EXPECT_EQ(touch(0)->position, Vec2(200, 1000));

    pump.handle(mouse_move(110, 90));
    input.begin_frame();
    EXPECT_EQ(touch(0)->phase, TouchPhase::Moved);
    // From (200, 1000) to (220, 1020): ten points up the window lower SDL's y but raise the
    // game's.
    EXPECT_EQ(touch(0)->delta, Vec2(20, 20));  // right and up, in pixels
    input.begin_frame();
    EXPECT_EQ(touch(0)->phase, TouchPhase::Stationary);

    pump.handle(mouse_button(false, 110, 90));
    // An ended touch stays visible for one frame, so the game can see the Ended phase, and is gone
    // in the next.
    input.begin_frame();
    ASSERT_NE(touch(0), nullptr);
    EXPECT_EQ(touch(0)->phase, TouchPhase::Ended);
    input.begin_frame();
    EXPECT_EQ(touch(0), nullptr);

    // Other buttons and mouse events made up from touches do not press.
    pump.handle(mouse_button(true, 10, 10, 0, SDL_BUTTON_RIGHT));
    // SDL can report a finger both as a finger and as a mouse. Taking both would turn one press
    // into two touches.
    pump.handle(mouse_button(true, 10, 10, SDL_TOUCH_MOUSEID));
    input.begin_frame();
    EXPECT_EQ(input.touch_count(), 0);

    pump.handle(window_event(SDL_WINDOWEVENT_LEAVE));
    input.begin_frame();
    EXPECT_FALSE(input.pointer_present());
}

TEST_F(EventPumpTest, FingersGetTheirOwnIdsAndStrayEventsAreDropped) {
    pump.handle(finger(SDL_FINGERDOWN, 77, 0.25f, 0.25f));
    pump.handle(finger(SDL_FINGERDOWN, 99, 0.5f, 1.0f));
    // The second down for finger 77 neither adds a touch nor moves the first, which stays where
    // 0.25 put it.
    pump.handle(finger(SDL_FINGERDOWN, 77, 0.3f, 0.3f));   // duplicate down
    pump.handle(finger(SDL_FINGERMOTION, 5, 0.1f, 0.1f));  // never went down
    input.begin_frame();
    ASSERT_EQ(input.touch_count(), 2);
    const Touch* a = touch(1);
    const Touch* b = touch(2);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // Fractions become pixels from the bottom left: 0.25 * 800 = 200 and 600 - 0.25 * 600 = 450.
    // The other finger, at y = 1.0, is on the bottom edge and so at 0.
    EXPECT_EQ(a->position, Vec2(200, 450));
    EXPECT_EQ(b->position, Vec2(400, 0));
    EXPECT_EQ(touch(0), nullptr);  // the mouse's id stays free

    pump.handle(finger(SDL_FINGERUP, 77, 0.25f, 0.25f));
    input.begin_frame();
    EXPECT_EQ(touch(1)->phase, TouchPhase::Ended);
    // SDL may use a finger id again, but the game's id moves on: 77 was touch 1 and is now 3, so a
    // new press cannot be mistaken for the old one.
    pump.handle(finger(SDL_FINGERDOWN, 77, 0.25f, 0.25f));
    input.begin_frame();
    EXPECT_NE(touch(3), nullptr);  // a new press, a new id
}

TEST_F(EventPumpTest, PadButtonsAreKeysAndBIsAlsoTheBackKey) {
    const struct {
        Uint8 button;
        const char* name;
    } cases[] = {{SDL_CONTROLLER_BUTTON_A, "Pad A"},
                 {SDL_CONTROLLER_BUTTON_B, "Pad B"},
                 {SDL_CONTROLLER_BUTTON_X, "Pad X"},
                 {SDL_CONTROLLER_BUTTON_Y, "Pad Y"},
                 {SDL_CONTROLLER_BUTTON_START, "Pad Start"},
                 {SDL_CONTROLLER_BUTTON_BACK, "Pad Back"},
                 {SDL_CONTROLLER_BUTTON_DPAD_UP, "Pad Up"},
                 {SDL_CONTROLLER_BUTTON_DPAD_DOWN, "Pad Down"},
                 {SDL_CONTROLLER_BUTTON_DPAD_LEFT, "Pad Left"},
                 {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, "Pad Right"}};
    for (const auto& c : cases) {
        pump.handle(pad_button(c.button, true));
        input.begin_frame();
        EXPECT_TRUE(input.key_down(c.name)) << c.name;
        // The B button feeds "Escape" beside its own name, and back_pressed() follows from that.
        // The release has to let go of both names, which is checked below.
        EXPECT_EQ(input.back_pressed(), c.button == SDL_CONTROLLER_BUTTON_B) << c.name;
        pump.handle(pad_button(c.button, false));
        input.begin_frame();
        EXPECT_FALSE(input.key_held(c.name)) << c.name;
        EXPECT_FALSE(input.key_held("Escape")) << c.name;
    }
}

// A stick's travel past the dead zone is stretched to the full range: 16384 is about 0.5, giving
// (0.5 - 0.15) / 0.85, about 0.41. The same 3000, about 0.09, reads 0 on a stick but 0.09 on a
// trigger, since triggers have no dead zone here.
TEST_F(EventPumpTest, SticksHaveADeadZoneUpIsPositiveAndTriggersRunZeroToOne) {
    const struct {
        Uint8 axis;
        Sint16 value;
        const char* name;
        float want;
    } cases[] = {
        {SDL_CONTROLLER_AXIS_LEFTX, 32767, "Pad LeftX", 1.0f},
        {SDL_CONTROLLER_AXIS_LEFTX, -32768, "Pad LeftX", -1.0f},
        {SDL_CONTROLLER_AXIS_LEFTX, 3000, "Pad LeftX", 0.0f},    // resting stick drift
        {SDL_CONTROLLER_AXIS_LEFTY, -32768, "Pad LeftY", 1.0f},  // pushed up
        {SDL_CONTROLLER_AXIS_RIGHTY, 32767, "Pad RightY", -1.0f},
        {SDL_CONTROLLER_AXIS_RIGHTX, 16384, "Pad RightX", (0.5f - 0.15f) / 0.85f},
        {SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767, "Pad LeftTrigger", 1.0f},
        {SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 3000, "Pad RightTrigger", 3000.0f / 32767.0f},
    };
    for (const auto& c : cases) {
        pump.handle(pad_axis(c.axis, c.value));
        EXPECT_NEAR(input.axis(c.name), c.want, 1e-3f) << c.name << " at " << c.value;
        release_sticks();
    }
}

// The stick's one dead zone is a circle with the travel past it rescaled, then multiplied by
// the sensitivity; both come from the input's tuning.
TEST_F(EventPumpTest, TheOneDeadZoneIsACircleAndSensitivityScalesWhatIsPastIt) {
    // The third case tells a circle from a dead zone per axis. Each axis is at 0.12, below 0.15,
    // but the push is 0.1697 long, so 0.0197 / 0.85 = 0.023 is left, shared out as about 0.016 on
    // each axis. Sensitivity comes after that and the result is capped: 0.9 at double sensitivity
    // would be 1.76 and reads 1.
    const float d = std::sqrt(0.5f);  // a diagonal push of length 1
    const struct {
        float dead_zone, sensitivity, x, y, want_x, want_y;
    } cases[] = {
        {0.15f, 1.0f, 0.5f, 0.0f, (0.5f - 0.15f) / 0.85f, 0.0f},
        {0.15f, 1.0f, 0.1f, 0.1f, 0.0f, 0.0f},  // length 0.14: inside
        {0.15f, 1.0f, 0.12f, 0.12f, (0.1697f - 0.15f) / 0.85f * d, (0.1697f - 0.15f) / 0.85f * d},
        {0.15f, 1.0f, d, d, d, d},
        {0.3f, 1.0f, 0.25f, 0.0f, 0.0f, 0.0f},
        {0.0f, 1.0f, 0.25f, 0.0f, 0.25f, 0.0f},
        {0.15f, 2.0f, 0.5f, 0.0f, 2.0f * (0.5f - 0.15f) / 0.85f, 0.0f},
        {0.15f, 2.0f, 0.9f, 0.0f, 1.0f, 0.0f},  // never past full deflection
        {0.15f, 0.5f, -1.0f, 0.0f, -0.5f, 0.0f},
    };
    for (const auto& c : cases) {
        input.set_stick_tuning({c.dead_zone, c.sensitivity, false});
        // SDL's Y grows downward.
        pump.handle(pad_axis(SDL_CONTROLLER_AXIS_LEFTX, static_cast<Sint16>(c.x * 32767.0f)));
        // The two axes arrive as separate events, so this one must also bring X up to date. With
        // 0.12 on both, X alone is still inside the dead zone and reads 0 until Y arrives.
        pump.handle(pad_axis(SDL_CONTROLLER_AXIS_LEFTY, static_cast<Sint16>(-c.y * 32767.0f)));
        EXPECT_NEAR(input.axis("Pad LeftX"), c.want_x, 2e-3f)
            << c.x << "," << c.y << " dead zone " << c.dead_zone << " x" << c.sensitivity;
        EXPECT_NEAR(input.axis("Pad LeftY"), c.want_y, 2e-3f)
            << c.x << "," << c.y << " dead zone " << c.dead_zone << " x" << c.sensitivity;
        release_sticks();
    }
}

// The game reads steering from "Pad LeftX/Y" and the throttle from "Pad RightY" and the two
// trigger names; the player decides which stick or trigger feeds each.
TEST_F(EventPumpTest, ARemappedStickOrTriggerFeedsTheAxisTheGameReads) {
    using Axes = std::map<std::string, std::string>;
    // Binding a control to the other stick swaps the two: with steering on the right stick and the
    // throttle on the left, the left stick's X feeds "Pad RightX" instead of being lost. "none"
    // cuts the control off, and a source the pump does not know, such as "sideways", leaves the
    // default in place.
    const struct {
        Axes bound;
        Uint8 moved;
        Sint16 value;
        std::map<std::string, float> want;  // every other pad axis reads 0
    } cases[] = {
        {{}, SDL_CONTROLLER_AXIS_LEFTX, 32767, {{"Pad LeftX", 1.0f}}},
        {{{"steer", "right"}, {"throttle", "lefty"}},
         SDL_CONTROLLER_AXIS_RIGHTX,
         32767,
         {{"Pad LeftX", 1.0f}}},
        {{{"steer", "right"}, {"throttle", "lefty"}},
         SDL_CONTROLLER_AXIS_RIGHTY,
         -32768,
         {{"Pad LeftY", 1.0f}}},
        {{{"steer", "right"}, {"throttle", "lefty"}},
         SDL_CONTROLLER_AXIS_LEFTX,
         32767,
         {{"Pad RightX", 1.0f}}},
        {{{"steer", "right"}, {"throttle", "lefty"}},
         SDL_CONTROLLER_AXIS_LEFTY,
         -32768,
         {{"Pad RightY", 1.0f}}},
        {{{"throttle", "none"}}, SDL_CONTROLLER_AXIS_RIGHTY, -32768, {}},
        {{{"throttleUp", "lefttrigger"}, {"throttleDown", "righttrigger"}},
         SDL_CONTROLLER_AXIS_TRIGGERLEFT,
         32767,
         {{"Pad RightTrigger", 1.0f}}},
        {{{"throttleUp", "lefttrigger"}, {"throttleDown", "righttrigger"}},
         SDL_CONTROLLER_AXIS_TRIGGERRIGHT,
         16384,
         {{"Pad LeftTrigger", 0.5f}}},
        {{{"throttleUp", "none"}}, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767, {}},
        {{{"steer", "sideways"}}, SDL_CONTROLLER_AXIS_LEFTY, 32767, {{"Pad LeftY", -1.0f}}},
    };
    const char* const names[] = {"Pad LeftX",  "Pad LeftY",       "Pad RightX",
                                 "Pad RightY", "Pad LeftTrigger", "Pad RightTrigger"};
    for (const auto& c : cases) {
        // Replaces the whole mapping, so a control missing from `bound` goes back to its default.
        // Otherwise the swapped sticks would still be in force in the case that only sets the
        // throttle to "none".
        pump.set_pad_axes(c.bound);
        pump.handle(pad_axis(c.moved, c.value));
        std::string bound;
        for (const auto& [id, source] : c.bound) bound += id + "=" + source + " ";
        for (const char* n : names) {
            // An axis that is not listed must read 0, which also catches a movement that reaches
            // its new axis and its old one.
            const auto it = c.want.find(n);
            EXPECT_NEAR(input.axis(n), it == c.want.end() ? 0.0f : it->second, 1e-3f)
                << n << " with " << bound << "after axis " << int(c.moved) << " at " << c.value;
        }
        // Brought back to rest under the mapping that moved it, so that nothing is held when the
        // next case changes the sources.
        pump.handle(pad_axis(c.moved, 0));
    }
    // A stick held while the player moves the steering follows at once.
    pump.set_pad_axes({});
    pump.handle(pad_axis(SDL_CONTROLLER_AXIS_RIGHTX, -32768));
    EXPECT_EQ(input.axis("Pad LeftX"), 0.0f);
    // No event follows this call, so the new value can only come from the stick position the pump
    // remembered. A player holding the stick still would otherwise get no steering until it moved.
    pump.set_pad_axes({{"steer", "right"}});
    EXPECT_NEAR(input.axis("Pad LeftX"), -1.0f, 1e-3f);
}

TEST_F(EventPumpTest, KeysAreReadByTheirPlaceOnTheKeyboard) {
    // AZERTY prints Z where QWERTY has W, and Q where it has A: the game still sees W and A.
    EXPECT_EQ(tap(SDL_SCANCODE_W, SDLK_z), std::vector<std::string>{"W"});
    EXPECT_EQ(tap(SDL_SCANCODE_A, SDLK_q), std::vector<std::string>{"A"});
    EXPECT_EQ(tap(SDL_SCANCODE_Q, SDLK_a), std::vector<std::string>{"Q"});
}

TEST_F(EventPumpTest, AMovedKeyWritesItsSlotFromItsNewPlaceOnly) {
    PlayerSettings s;
    // bind_key() takes the slot the game reads first and the key that shall feed it second. It
    // changes only the settings; the pump goes on with its old bindings until set_bindings() is
    // called.
    bind_key(s, "W", "I");
    bind_key(s, "Space", "Left Shift");
    bind_key(s, "Up", "Down");  // taken from nose up: that slot gets Up's old place
    // After the swap of Up and Down, both arrow keys still feed a slot, each the other's. W and
    // Space had no key to swap with, so their old places feed nothing.
    pump.set_bindings(s.keys, s.pad_buttons);
    const struct {
        SDL_Scancode position;
        std::vector<std::string> want;
    } cases[] = {
        {SDL_SCANCODE_I, {"W"}},          {SDL_SCANCODE_W, {}},  // its old place does nothing now
        {SDL_SCANCODE_LSHIFT, {"Space"}}, {SDL_SCANCODE_SPACE, {}}, {SDL_SCANCODE_DOWN, {"Up"}},
        {SDL_SCANCODE_UP, {"Down"}},      {SDL_SCANCODE_S, {"S"}},  // untouched
    };
    for (const auto& c : cases)
        EXPECT_EQ(tap(c.position), c.want) << SDL_GetScancodeName(c.position);
    // Full screen moved to F10: F11 is an ordinary key again.
    bind_key(s, "F11", "F10");
    pump.set_bindings(s.keys, s.pad_buttons);
    EXPECT_TRUE(tap(SDL_SCANCODE_F10).empty());
    // F10 now reaches the full-screen handler and feeds the game no name, while the F11 tap below
    // leaves the count at 1.
    EXPECT_EQ(fullscreens, 1);
    EXPECT_TRUE(tap(SDL_SCANCODE_F11).empty());
    EXPECT_EQ(fullscreens, 1);
}

TEST_F(EventPumpTest, AKeyHeldWhileTheBindingsChangeIsLetGo) {
    pump.handle(key(SDL_SCANCODE_W, true));
    input.begin_frame();
    EXPECT_TRUE(input.key_held("W"));
    PlayerSettings s;
    bind_key(s, "W", "I");
    // Changing the bindings has to release what is held. The key's own release, sent below, is
    // looked up in the new bindings, where W's place feeds nothing, so "W" would otherwise stay
    // held.
    pump.set_bindings(s.keys, s.pad_buttons);
    input.begin_frame();
    EXPECT_FALSE(input.key_held("W"));
    pump.handle(key(SDL_SCANCODE_W, false));
    input.begin_frame();
    EXPECT_FALSE(input.key_held("W"));
}

TEST_F(EventPumpTest, PadSlotsMoveToOtherButtonsAndBackFollowsPadB) {
    PlayerSettings s;
    // Pad buttons are bound through their action, found here by the slot it feeds. The new button
    // is given by SDL's name for it, such as "y", not by a slot name such as "Pad Y".
    for (const PadAction& a : pad_actions()) {
        if (a.slot == "Pad A") bind_pad_button(s, a, "y");
        if (a.slot == "Pad B") bind_pad_button(s, a, "rightshoulder");
    }
    pump.set_bindings(s.keys, s.pad_buttons);
    EXPECT_EQ(tap_pad(SDL_CONTROLLER_BUTTON_Y), std::vector<std::string>{"Pad A"});
    EXPECT_TRUE(tap_pad(SDL_CONTROLLER_BUTTON_A).empty());
    // "Escape" goes with the "Pad B" slot and not with the physical B button, so going back moves
    // to the right shoulder and B itself feeds nothing.
    EXPECT_EQ(tap_pad(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER),
              (std::vector<std::string>{"Pad B", "Escape"}));
    EXPECT_TRUE(tap_pad(SDL_CONTROLLER_BUTTON_B).empty());
    EXPECT_EQ(tap_pad(SDL_CONTROLLER_BUTTON_X), std::vector<std::string>{"Pad X"});
}

TEST_F(EventPumpTest, ARebindingTakesTheNextPressAwayFromTheGame) {
    capture = true;
    EXPECT_TRUE(tap(SDL_SCANCODE_K).empty());
    EXPECT_TRUE(tap_pad(SDL_CONTROLLER_BUTTON_START).empty());
    // The handler gets SDL's own names, "K" and "start", which are the names bindings are written
    // in. Each tap is listed once although it had a release too: only presses are offered for
    // capture, and the release feeds the game nothing.
    EXPECT_EQ(captured, (std::vector<std::string>{"key K", "pad start"}));
    capture = false;
    EXPECT_EQ(tap(SDL_SCANCODE_K), std::vector<std::string>{"K"});
}

TEST_F(EventPumpTest, KeyAndPadNamesAreCheckedAgainstSdls) {
    EXPECT_TRUE(EventPump::is_key_name("Left Shift"));
    EXPECT_TRUE(EventPump::is_key_name("W"));
    EXPECT_FALSE(EventPump::is_key_name("Shift Left"));
    EXPECT_FALSE(EventPump::is_key_name(""));
    // Pad buttons are checked by SDL's names, so "dpup" passes while the slot name "Pad A" does
    // not.
    EXPECT_TRUE(EventPump::is_pad_button_name("dpup"));
    EXPECT_FALSE(EventPump::is_pad_button_name("Pad A"));
}

TEST_F(EventPumpTest, PulledPadLetsGoOfEverything) {
    pump.handle(pad_axis(SDL_CONTROLLER_AXIS_LEFTX, 32767));
    pump.handle(pad_button(SDL_CONTROLLER_BUTTON_A, true));
    input.begin_frame();
    SDL_Event removed{};
    removed.type = SDL_CONTROLLERDEVICEREMOVED;
    removed.cdevice.which = 3;
    // Neither the stick's return to rest nor the button's release is sent before this, so the pump
    // must let go of both on the removal alone.
    pump.handle(removed);
    input.begin_frame();
    EXPECT_EQ(input.axis("Pad LeftX"), 0.0f);
    EXPECT_FALSE(input.key_held("Pad A"));
}

TEST_F(EventPumpTest, MinimisingOrLosingFocusPausesOnceAndReleasesHeldInput) {
    pump.handle(mouse_button(true, 10, 10));
    pump.handle(pad_button(SDL_CONTROLLER_BUTTON_B, true));
    input.begin_frame();
    pump.handle(window_event(SDL_WINDOWEVENT_FOCUS_LOST));
    pump.handle(window_event(SDL_WINDOWEVENT_MINIMIZED));  // still paused: no second call
    input.begin_frame();
    EXPECT_EQ(pauses, std::vector<bool>{true});
    EXPECT_TRUE(pump.paused());
    ASSERT_NE(touch(0), nullptr);
    // The press is canceled, not ended, so the game can tell an interrupted touch from a finished
    // one.
    EXPECT_EQ(touch(0)->phase, TouchPhase::Canceled);
    EXPECT_FALSE(input.key_held("Escape"));
    // Play resumes only when the window is both restored and focused. Losing either one pauses,
    // and the handler is called when the combined state changes, not for each window event.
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
