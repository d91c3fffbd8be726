// The names of keys and pad buttons, the binding tables and the actions Input answers through
// them: headless, with no SDL.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/actions.h"
#include "platform/input.h"
#include "platform/keys.h"

namespace ondrivel {
namespace {

// Looks a key up by name for the tests below. An unknown name is recorded as a failure that shows
// the name, and Key::None is still returned, so the test carries on. A misspelt name in a table is
// then reported as itself and not only as a puzzling mismatch further on.
Key key(const char* name) {
    const Key k = key_from_name(name);
    EXPECT_NE(k, Key::None) << name;
    return k;
}

TEST(KeyNamesTest, NamesReadInAnyCaseAndEveryNamedPlaceReadsBack) {
    // A place is the numeric value of a Key, and 0 marks a name that must be refused. Case is
    // ignored but nothing else is forgiven: "W " with a trailing space, "Shift Left" with its
    // words turned round and the pad's "Pad A" all give 0.
    const struct {
        const char* name;
        int place;
    } cases[] = {
        {"W", 26},
        {"w", 26},
        {"Left Shift", 225},
        {"left shift", 225},
        {"Keypad Enter", 88},
        {"Space", 44},
        {"SPACE", 44},
        {"F1", 58},
        {"F12", 69},
        {"Escape", 41},
        {"Return", 40},
        {"\\", 49},
        {"Keypad 0", 98},
        {"Right GUI", 231},
        {"1", 30},
        {"PrintScreen", 70},
        {"Shift Left", 0},
        {"", 0},
        {"Pad A", 0},
        {"W ", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(static_cast<int>(key_from_name(c.name)), c.place) << '"' << c.name << '"';
    int named = 0;
    for (int place = 0; place < kKeyCount; ++place) {
        const std::string_view name = key_name(Key(place));
        if (name.empty()) continue;
        ++named;
        // Return names two places; a name reads back as its first.
        if (name != "Return") {
            EXPECT_EQ(static_cast<int>(key_from_name(name)), place) << name;
        }
    }
    // The loop skips places without a name, so it would also pass if key_name gave nothing at all.
    // This lower bound rules that out.
    EXPECT_GT(named, 200);
    EXPECT_EQ(key_name(Key::None), "");
    EXPECT_EQ(key_name(Key(100)), "") << "a place SDL leaves unnamed";
}

TEST(KeyNamesTest, PadButtonsGoBySdlsNames) {
    EXPECT_EQ(pad_button_from_name("dpup"), PadButton::DpadUp);
    EXPECT_EQ(pad_button_from_name("A"), PadButton::A);
    EXPECT_EQ(pad_button_from_name("leftshoulder"), PadButton::LeftShoulder);
    EXPECT_FALSE(pad_button_from_name("Pad A"));
    EXPECT_FALSE(pad_button_from_name(""));
    // Each button's name must lead back to that same button. A button with an empty name would
    // fail here, since the empty name was refused just above.
    for (int b = 0; b < kPadButtonCount; ++b)
        EXPECT_EQ(pad_button_from_name(pad_button_name(PadButton(b))), PadButton(b));
}

// What each key does, as a list of the actions it drives.
std::vector<Action> actions_of(const Bindings& b, Key k) {
    // action_tables fills the key and pad tables together, so a pad table is needed here even
    // though only the keys are read.
    KeyActions keys;
    PadButtonActions pad;
    action_tables(b, keys, pad);
    std::vector<Action> out;
    // Each table entry is a mask with one bit per action. Walking the actions in enum order fixes
    // the order of the result, so expected lists must follow it too: Down gives NoseUp before
    // MenuDown.
    for (std::size_t a = 0; a < kActionCount; ++a)
        if (keys[static_cast<std::size_t>(k)] & action_bit(Action(a))) out.push_back(Action(a));
    return out;
}

TEST(BindingsTest, TheDefaultKeysTheMenusOnTheSecondKeysAndTheKeysNobodyMoves) {
    const Bindings b = default_bindings();
    using A = Action;
    // Up, Down, Left and Right carry a menu action beside their flight action, while W, S and A
    // fly only. Q stands for a key with no job.
    const struct {
        const char* key;
        std::vector<Action> does;
    } cases[] = {
        {"W", {A::NoseDown}},
        {"Up", {A::NoseDown, A::MenuUp}},
        {"S", {A::NoseUp}},
        {"Down", {A::NoseUp, A::MenuDown}},
        {"A", {A::BankLeft}},
        {"Left", {A::BankLeft, A::MenuLeft}},
        {"Right", {A::BankRight, A::MenuRight}},
        {"R", {A::ThrottleUp}},
        {"F", {A::ThrottleDown}},
        {"Space", {A::Brake}},
        {"P", {A::Pause}},
        {"Return", {A::Select}},
        {"Keypad Enter", {A::Select}},
        {"Escape", {A::Back}},
        {"F1", {A::Help}},
        {"F3", {A::FrameRate}},
        {"F11", {A::FullScreen}},
        {"F12", {A::Screenshot}},
        {"G", {A::ReloadBanners}},
        {"Q", {}},
    };
    // The whole list is compared, so an extra action on a key fails just as a missing one does.
    for (const auto& c : cases) EXPECT_EQ(actions_of(b, key(c.key)), c.does) << c.key;
}

// A key moved onto another action's key swaps the two; a key the player gave a job does that
// job only, so G moved to the brake no longer reloads the banners.
TEST(BindingsTest, MovingAKeySwapsAndAPlayersKeyDoesItsJobOnly) {
    // One set of bindings runs through the whole test, so each step starts from what the steps
    // before it left behind.
    Bindings b = default_bindings();
    // The number is the slot: 0 is an action's first key and 1 its second. The brake starts on
    // Space and pause on P, so this leaves the brake on P and pause on Space.
    bind_key(b, Action::Brake, 0, key("P"));
    EXPECT_EQ(b.key(Action::Brake, 0), Key::P);
    EXPECT_EQ(b.key(Action::Pause, 0), Key::Space);  // pause takes the brake's old key
    // Pause holds Space at this point, so the same swap runs backwards and gives it P again.
    bind_key(b, Action::Brake, 0, Key::Space);
    EXPECT_EQ(b, default_bindings()) << "moved back, everything is where it started";

    bind_key(b, Action::Brake, 0, Key::G);
    EXPECT_EQ(actions_of(b, Key::G), std::vector<Action>{Action::Brake});
    // G was in no other action's slot, so nothing is swapped back onto Space and it is left
    // without a job.
    EXPECT_TRUE(actions_of(b, Key::Space).empty());
    // The menus follow the second keys wherever they go.
    bind_key(b, Action::BankLeft, 1, key("J"));
    EXPECT_EQ(actions_of(b, key("J")), (std::vector<Action>{Action::BankLeft, Action::MenuLeft}));
    EXPECT_TRUE(actions_of(b, Key::Left).empty());
    // Keypad Enter given a flight job no longer selects.
    bind_key(b, Action::ThrottleUp, 0, Key::KeypadEnter);
    EXPECT_EQ(actions_of(b, Key::KeypadEnter), std::vector<Action>{Action::ThrottleUp});
    // The keypad key has left the list because it now has a flight job. With the defaults both
    // keys are listed, Return first.
    EXPECT_EQ(keys_for(b, Action::Select), std::vector<Key>{Key::Return});
    EXPECT_EQ(keys_for(default_bindings(), Action::Select),
              (std::vector<Key>{Key::Return, Key::KeypadEnter}));
    EXPECT_EQ(keys_for(default_bindings(), Action::FrameRate), std::vector<Key>{Key::F3});
}

TEST(BindingsTest, TheGlobalKeysAreTheHelpFullScreenScreenshotAndFrameRateKeys) {
    Bindings b = default_bindings();
    for (Key k : {Key::F1, Key::F3, Key::F11, Key::F12}) EXPECT_TRUE(global_key(b, k));
    EXPECT_FALSE(global_key(b, Key::Space));
    // Whether a key is global follows the bindings and not a fixed list of keys: moving the
    // screenshot makes F10 global and F12 an ordinary key.
    bind_key(b, Action::Screenshot, 0, key("F10"));
    EXPECT_TRUE(global_key(b, key("F10")));
    EXPECT_FALSE(global_key(b, Key::F12));
}

TEST(BindingsTest, PadButtonsSwapAndBrakeSelectDoesBoth) {
    Bindings b = default_bindings();
    KeyActions keys;
    PadButtonActions pad;
    action_tables(b, keys, pad);
    // One pad control drives two actions, so A's entry has both bits set.
    EXPECT_EQ(pad[static_cast<std::size_t>(PadButton::A)],
              action_bit(Action::Brake) | action_bit(Action::Select));
    EXPECT_EQ(pad[static_cast<std::size_t>(PadButton::B)], action_bit(Action::Back));
    EXPECT_EQ(pad[static_cast<std::size_t>(PadButton::Y)], 0u);
    // Back starts on B and pause on Start, so the two trade places. The checks below read the
    // bindings themselves, since the tables filled earlier still describe the defaults.
    bind_pad_button(b, PadControl::Pause, PadButton::B);
    EXPECT_EQ(b.button(PadControl::Pause), PadButton::B);
    EXPECT_EQ(b.button(PadControl::Back), PadButton::Start);
}

TEST(BindingsTest, MovingAStickOrTriggerOntoAnotherControlsSwapsThem) {
    using S = PadSource;
    // The defaults are LeftStick, RightStickY, RightTrigger, LeftTrigger. Steering moved to the
    // right stick sends the throttle to LeftStickY, and the throttle moved to LeftStickY sends
    // steering to the right stick, so both rows end alike. Moving to None displaces no other
    // control.
    const struct {
        PadAnalogue moved;
        PadSource to;
        std::vector<PadSource> want;  // steer, throttle, throttleUp, throttleDown
    } cases[] = {
        {PadAnalogue::Steer,
         S::RightStick,
         {S::RightStick, S::LeftStickY, S::RightTrigger, S::LeftTrigger}},
        {PadAnalogue::Throttle,
         S::LeftStickY,
         {S::RightStick, S::LeftStickY, S::RightTrigger, S::LeftTrigger}},
        {PadAnalogue::ThrottleUp,
         S::LeftTrigger,
         {S::LeftStick, S::RightStickY, S::LeftTrigger, S::RightTrigger}},
        {PadAnalogue::Throttle, S::None, {S::LeftStick, S::None, S::RightTrigger, S::LeftTrigger}},
        {PadAnalogue::Steer,
         S::LeftTrigger,
         {S::LeftStick, S::RightStickY, S::RightTrigger,
          S::LeftTrigger}},  // not offered: nothing moves
    };
    for (const auto& c : cases) {
        // Fresh defaults for every row keep a swap in one row from changing the next.
        Bindings b = default_bindings();
        bind_pad_axis(b, c.moved, c.to);
        EXPECT_EQ(std::vector<PadSource>(b.pad_axes.begin(), b.pad_axes.end()), c.want)
            << pad_source_name(c.to);
    }
    for (const char* name :
         {"left", "right", "lefty", "righty", "lefttrigger", "righttrigger", "none"})
        EXPECT_STREQ(pad_source_name(*pad_source_from_name(name)), name);
    EXPECT_FALSE(pad_source_from_name("sideways"));
}

// ---- Input's actions ----------------------------------------------------------------------

// The actions a tap does: `feed` presses (true) and lets go (false) a key or a button.
template <class Feed>
std::vector<Action> tapped(Input& in, Feed feed) {
    // What is fed shows up as pressed after the next begin_frame. The release gets a frame of its
    // own, so the key is up again before the next tap; a key still down would not count as newly
    // pressed.
    feed(true);
    in.begin_frame();
    std::vector<Action> out;
    for (std::size_t a = 0; a < kActionCount; ++a)
        if (in.pressed(Action(a))) out.push_back(Action(a));
    feed(false);
    in.begin_frame();
    return out;
}

TEST(InputActionsTest, HeldPressedAndStrengthComeThroughTheBindings) {
    Input in;
    in.feed_key("Left", true);
    in.feed_key(Key::R, true);
    in.begin_frame();
    EXPECT_TRUE(in.held(Action::BankLeft));
    EXPECT_TRUE(in.pressed(Action::MenuLeft));
    EXPECT_FALSE(in.held(Action::BankRight));
    // axis is the second action's strength minus the first's: nothing on the right and a full key
    // on the left gives 0 - 1 = -1.
    EXPECT_EQ(in.axis(Action::BankLeft, Action::BankRight), -1.0f);
    EXPECT_EQ(in.strength(Action::ThrottleUp), 1.0f);
    // A new frame with nothing fed: the key stays held but is no longer newly pressed.
    in.begin_frame();
    EXPECT_TRUE(in.held(Action::BankLeft));
    EXPECT_FALSE(in.pressed(Action::BankLeft)) << "down for one frame only";
    in.feed_key("Left", false);
    in.feed_key(Key::R, false);
    in.begin_frame();
    EXPECT_FALSE(in.held(Action::BankLeft));
    // A trigger gives its travel; a key held beside it gives all of it.
    in.set_pad_axis(PadAxis::RightTrigger, 0.25f);
    EXPECT_EQ(in.strength(Action::ThrottleUp), 0.25f);
    EXPECT_EQ(in.axis(Action::ThrottleDown, Action::ThrottleUp), 0.25f);
    in.set_pad_axis(PadAxis::LeftTrigger, 0.75f);
    // The right trigger is still at 0.25 from above, so the result is 0.25 - 0.75 = -0.5.
    EXPECT_EQ(in.axis(Action::ThrottleDown, Action::ThrottleUp), -0.5f);
    in.feed_key(Key::F, true);
    in.begin_frame();
    // The left trigger is still at 0.75, and the key wins with full strength.
    EXPECT_EQ(in.strength(Action::ThrottleDown), 1.0f);
    // Triggers bound the other way round change places.
    Bindings b = default_bindings();
    bind_pad_axis(b, PadAnalogue::ThrottleUp, PadSource::LeftTrigger);
    in.set_bindings(b);
    // F has to be let go first, or its full strength would hide the trigger's travel in the checks
    // below. The triggers have not moved: left 0.75 now raises the throttle and right 0.25 lowers
    // it.
    in.feed_key(Key::F, false);
    in.begin_frame();
    EXPECT_EQ(in.strength(Action::ThrottleUp), 0.75f);
    EXPECT_EQ(in.strength(Action::ThrottleDown), 0.25f);
    bind_pad_axis(b, PadAnalogue::ThrottleUp, PadSource::None);
    in.set_bindings(b);
    // No begin_frame comes between the new bindings and this check, so strength has to follow them
    // at once.
    EXPECT_EQ(in.strength(Action::ThrottleUp), 0.0f) << "no trigger raises it";
}

// Rebinding moves what a key does at once, also for a key held across the change; nothing
// aliases one key's name onto another.
TEST(InputActionsTest, AMovedKeyDoesItsActionFromItsNewPlaceOnly) {
    Input in;
    Bindings b = default_bindings();
    bind_key(b, Action::NoseDown, 0, key("I"));
    bind_key(b, Action::Brake, 0, key("Left Shift"));
    bind_key(b, Action::NoseDown, 1, Key::Down);  // taken from nose up: it gets Up's old place
    in.set_bindings(b);
    auto does = [&](const char* name) {
        // Going through key() matters for the checks that expect nothing: a misspelt name would
        // otherwise look like a key without a job.
        const Key k = key(name);
        return tapped(in, [&](bool down) { in.feed_key(k, down); });
    };
    using A = Action;
    EXPECT_EQ(does("I"), std::vector<Action>{A::NoseDown});
    EXPECT_TRUE(does("W").empty()) << "its old place does nothing now";
    EXPECT_EQ(does("Left Shift"), std::vector<Action>{A::Brake});
    EXPECT_TRUE(does("Space").empty());
    // The menu directions follow the second flight keys, so with Down as the second nose-down key
    // it moves the menu up, and Up moves it down.
    EXPECT_EQ(does("Down"), (std::vector<Action>{A::NoseDown, A::MenuUp}));
    EXPECT_EQ(does("Up"), (std::vector<Action>{A::NoseUp, A::MenuDown}));
    EXPECT_EQ(does("S"), std::vector<Action>{A::NoseUp});  // untouched

    // Held across a change, a key does its new job at once.
    in.feed_key(Key::W, true);
    in.begin_frame();
    EXPECT_FALSE(in.held(A::NoseDown));
    in.set_bindings(default_bindings());
    // W went down while it had no job. There is no new press and no begin_frame here, so the held
    // state must be read through the bindings now in force.
    EXPECT_TRUE(in.held(A::NoseDown));
}

TEST(InputActionsTest, PadButtonsAreCountedAcrossPadsAndAPulledPadLetsGo) {
    Input in;
    in.feed_pad_button(PadButton::A, true);
    in.feed_pad_button(PadButton::A, true);  // a second pad
    in.begin_frame();
    EXPECT_TRUE(in.pressed(Action::Select));
    EXPECT_TRUE(in.held(Action::Brake));
    EXPECT_TRUE(in.pad_pressed());
    // Two presses less one release leaves one, so the button still counts as down.
    in.feed_pad_button(PadButton::A, false);
    in.begin_frame();
    EXPECT_TRUE(in.held(Action::Brake)) << "the other pad still holds it";
    // pad_pressed is about new presses in this frame, and this frame brought only a release.
    EXPECT_FALSE(in.pad_pressed());
    in.feed_pad_button(PadButton::B, true);
    in.set_pad_axis(PadAxis::LeftX, 0.5f);
    in.begin_frame();
    EXPECT_TRUE(in.back_pressed());
    // One press of A, one of B and a pushed stick are outstanding here. The stick must read zero
    // at once, while the buttons are checked after the next begin_frame.
    in.release_pad();
    EXPECT_EQ(in.steering_stick(), Vec2(0.0f));
    in.begin_frame();
    EXPECT_FALSE(in.held(Action::Brake));
    EXPECT_FALSE(in.held(Action::Back));
    EXPECT_FALSE(in.pad_button_held(PadButton::A));
}

TEST(InputActionsTest, PadControlsMoveToOtherButtonsAndBackFollowsThem) {
    Input in;
    Bindings b = default_bindings();
    bind_pad_button(b, PadControl::BrakeSelect, PadButton::Y);
    bind_pad_button(b, PadControl::Back, PadButton::RightShoulder);
    in.set_bindings(b);
    auto does = [&](PadButton button) {
        return tapped(in, [&](bool down) { in.feed_pad_button(button, down); });
    };
    EXPECT_EQ(does(PadButton::Y), (std::vector<Action>{Action::Brake, Action::Select}));
    EXPECT_TRUE(does(PadButton::A).empty());
    EXPECT_EQ(does(PadButton::RightShoulder), std::vector<Action>{Action::Back});
    EXPECT_TRUE(does(PadButton::B).empty());
    // X brakes although neither move above named it, and it does not select as the moved control
    // on Y does.
    EXPECT_EQ(does(PadButton::X), std::vector<Action>{Action::Brake});
}

TEST(InputActionsTest, TheSticksAreReadWhereTheBindingsPutThem) {
    Input in;
    in.set_pad_axis(PadAxis::LeftX, 0.5f);
    in.set_pad_axis(PadAxis::LeftY, -0.25f);
    in.set_pad_axis(PadAxis::RightX, 0.125f);
    in.set_pad_axis(PadAxis::RightY, 1.0f);
    // Stick values show without a begin_frame and without a dead zone: 0.125 comes back whole. The
    // numbers are exact in binary, so they can be compared for equality.
    EXPECT_EQ(in.steering_stick(), Vec2(0.5f, -0.25f));
    EXPECT_EQ(in.throttle_stick(), Vec2(0.125f, 1.0f));
    Bindings b = default_bindings();
    bind_pad_axis(b, PadAnalogue::Steer, PadSource::RightStick);
    in.set_bindings(b);
    EXPECT_EQ(in.steering_stick(), Vec2(0.125f, 1.0f));
    // Steering took the right stick, so the throttle now reads both axes of the left one.
    EXPECT_EQ(in.throttle_stick(), Vec2(0.5f, -0.25f));
    bind_pad_axis(b, PadAnalogue::Throttle, PadSource::None);
    in.set_bindings(b);
    // Both sticks are still pushed, but a throttle with no source reads zero.
    EXPECT_EQ(in.throttle_stick(), Vec2(0.0f));
}

TEST(InputActionsTest, AnOverlayTakesTheActionsButNotTheRawPresses) {
    Input in;
    in.feed_key(Key::Escape, true);
    in.feed_key(Key::Space, true);
    // Taken before the frame begins, so the two keys fed above never reach the actions in that
    // frame. The raw press still gets through.
    in.take_for_overlay(true);
    in.begin_frame();
    EXPECT_FALSE(in.back_pressed());
    EXPECT_FALSE(in.held(Action::Brake));
    EXPECT_EQ(in.strength(Action::Brake), 0.0f);
    EXPECT_TRUE(in.raw_pressed(Action::Back));
}

// The stick's one dead zone is a circle with the travel past it rescaled, then multiplied by
// the sensitivity.
TEST(InputActionsTest, TheOneDeadZoneIsACircleAndSensitivityScalesWhatIsPastIt) {
    const float d = std::sqrt(0.5f);  // a diagonal push of length 1
    // In the row with 0.12 on both axes the length is 0.1697, just outside the circle, and each
    // axis gives about 0.0232 * 0.7071 = 0.0164; a dead zone applied to each axis alone would give
    // 0. With sensitivity 2, a push of 0.9 comes to about 1.76 and is held at 1. The row of zeros
    // checks that a zero length does no harm.
    const struct {
        float dead_zone, sensitivity, x, y, want_x, want_y;
    } cases[] = {
        {0.15f, 1.0f, 0.5f, 0.0f, (0.5f - 0.15f) / 0.85f, 0.0f},
        {0.15f, 1.0f, 3000.0f / 32767.0f, 0.0f, 0.0f, 0.0f},  // resting stick drift
        {0.15f, 1.0f, 0.1f, 0.1f, 0.0f, 0.0f},                // length 0.14: inside
        {0.15f, 1.0f, 0.12f, 0.12f, (0.1697f - 0.15f) / 0.85f * d, (0.1697f - 0.15f) / 0.85f * d},
        {0.15f, 1.0f, d, d, d, d},
        {0.3f, 1.0f, 0.25f, 0.0f, 0.0f, 0.0f},
        {0.0f, 1.0f, 0.25f, 0.0f, 0.25f, 0.0f},
        {0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f},
        {0.15f, 2.0f, 0.5f, 0.0f, 2.0f * (0.5f - 0.15f) / 0.85f, 0.0f},
        {0.15f, 2.0f, 0.9f, 0.0f, 1.0f, 0.0f},  // never past full deflection
        {0.15f, 0.5f, -1.0f, 0.0f, -0.5f, 0.0f},
    };
    for (const auto& c : cases) {
        const Vec2 v = past_dead_zone(Vec2(c.x, c.y), {c.dead_zone, c.sensitivity, false});
        // The tolerance covers the rounded length in the table, yet is well below 0.0164, the
        // smallest result that is not zero.
        EXPECT_NEAR(v.x, c.want_x, 2e-3f)
            << c.x << "," << c.y << " dead zone " << c.dead_zone << " x" << c.sensitivity;
        EXPECT_NEAR(v.y, c.want_y, 2e-3f)
            << c.x << "," << c.y << " dead zone " << c.dead_zone << " x" << c.sensitivity;
    }
}

}  // namespace
}  // namespace ondrivel
