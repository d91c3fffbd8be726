// The player's pilot input: keys, the pad and the on-screen controls into the virtual controls,
// on an aeroplane of its own with the flight panel's three controls, and without them.
#include "aircraft/pilot_input.h"

#include <gtest/gtest.h>

#include "platform/time.h"
#include "support/bindings.h"
#include "ui/brake_button.h"
#include "ui/throttle_lever.h"
#include "ui/touch_controls_fade.h"
#include "ui/touch_stick.h"
#include "ui_fixture.h"

namespace ondrivel {
namespace {

// The player's aeroplane: only its pilot input, which is all that writes the controls.
class PilotTest : public test::UiTest {
  protected:
    PilotTest() {
        plane = &engine->create_object("Plane");
        pilot = &plane->add_component<PilotInput>();
        engine->state<CurrentAeroplane>().plane = Ref<GameObject>(*plane);
    }
    float axis(const char* n) { return engine->input().axis(n); }
    bool braking() { return engine->input().button(controls::kBrakeButton); }
    // Holds a key (or "Pad a") for `n` frames, then lets it go.
    void hold(const char* key, int n) {
        test::feed(engine->input(), key, true);
        frames(n);
        test::feed(engine->input(), key, false);
    }
    GameObject* plane;
    PilotInput* pilot;
};

// The three controls as the flight panel lays them out, all at scale 1.
class FlightControlsTest : public PilotTest {
  protected:
    FlightControlsTest() {
        root = &ui::canvas(*engine, "Canvas");
        stick_obj = &ui::image(*root, "Joystick", Vec2(0), Vec2(200, 200), Vec2(240, 240), Vec4(1));
        stick = &stick_obj->add_component<TouchStick>();
        stick->radius = 100.0f;
        ui::image(*stick_obj, "Knob", Vec2(0.5f), Vec2(0), Vec2(80, 80), Vec4(1))
            .get_component<UiImage>()
            ->raycast_target = false;
        lever_obj =
            &ui::image(*root, "Throttle", Vec2(1, 0), Vec2(-100, 200), Vec2(60, 300), Vec4(1));
        lever = &lever_obj->add_component<ThrottleLever>();
        brake_obj =
            &ui::image(*root, "Brake_Btn", Vec2(1, 0), Vec2(-300, 100), Vec2(120, 120), Vec4(1));
        brake = &brake_obj->add_component<BrakeButton>();
        for (GameObject* o : {stick_obj, lever_obj, brake_obj})
            o->get_component<RectTransform>()->pivot = Vec2(0.5f);
        frame();  // start steps
    }
    bool brake_obj_pressed() const { return brake_obj->transform().local_scale() == Vec3(0.92f); }
    GameObject *root, *stick_obj, *lever_obj, *brake_obj;
    TouchStick* stick;
    ThrottleLever* lever;
    BrakeButton* brake;
};

TEST_F(FlightControlsTest, KeysFadeTheControlsOutAndTheFirstTouchWorksAndBringsThemBack) {
    auto& fade = root->add_component<TouchControlsFade>();
    fade.controls = {Ref<GameObject>(*stick_obj), Ref<GameObject>(*lever_obj),
                     Ref<GameObject>(*brake_obj)};
    UiImage* knob = stick_obj->child(0)->get_component<UiImage>();
    knob->colour.w = 0.7f;
    frame();
    auto opacity = [&] {
        return std::vector<float>{stick_obj->get_component<UiImage>()->colour.w, knob->colour.w,
                                  lever_obj->get_component<UiImage>()->colour.w,
                                  brake_obj->get_component<UiImage>()->colour.w};
    };
    EXPECT_EQ(opacity(), (std::vector<float>{1, 0.7f, 1, 1}));
    hold("Left", 2);
    EXPECT_GT(fade.shown(), 0.0f);
    EXPECT_LT(fade.shown(), 1.0f);
    frames(40);
    EXPECT_EQ(opacity(), (std::vector<float>{0, 0, 0, 0}));
    // A held key alone keeps them where they are: only a fresh press sends them away.
    engine->input().feed_touch_down(1, Vec2(250, 200));
    frame();
    EXPECT_NEAR(axis("Horizontal"), 0.5f, 1e-5f);  // the unseen stick still took the touch
    frames(40);
    engine->input().feed_touch_up(1, Vec2(250, 200));
    frame();
    EXPECT_EQ(fade.shown(), 1.0f);
    EXPECT_EQ(opacity(), (std::vector<float>{1, 0.7f, 1, 1}));
    // A pad stick sends them away as a key does.
    engine->input().set_pad_axis(PadAxis::LeftX, 0.6f);
    frames(40);
    EXPECT_EQ(fade.shown(), 0.0f);
}

TEST_F(FlightControlsTest, StickFollowsTheTouchAndSpringsBack) {
    // Centres: stick (200, 200), lever (1180, 200), brake (980, 100).
    engine->input().feed_touch_down(1, Vec2(200, 200));
    frame();
    EXPECT_EQ(axis("Horizontal"), 0.0f);
    engine->input().feed_touch_move(1, Vec2(250, 280));
    frame();
    EXPECT_NEAR(axis("Horizontal"), 0.5f, 1e-5f);
    EXPECT_NEAR(axis("vert"), 0.8f, 1e-5f);
    // The knob shows it.
    EXPECT_EQ(stick_obj->child(0)->get_component<RectTransform>()->anchored_position(),
              Vec2(50, 80));
    // Dragged far out: full deflection along the same direction, never more.
    engine->input().feed_touch_move(1, Vec2(1200, 200));
    frame();
    EXPECT_NEAR(axis("Horizontal"), 1.0f, 1e-5f);
    EXPECT_NEAR(axis("vert"), 0.0f, 1e-5f);
    engine->input().feed_touch_up(1, Vec2(1200, 200));
    frame();
    EXPECT_EQ(axis("Horizontal"), 0.0f);
    EXPECT_EQ(axis("vert"), 0.0f);
}

TEST_F(FlightControlsTest, KeysPushTheStickOutTheLongerTheyAreHeldAndEaseItBack) {
    hold("Right", 1);  // a tap: a quarter of the way
    EXPECT_NEAR(axis("Horizontal"), 0.25f, 1e-4f);
    hold("Right", 9);  // then 0.8 per second while held
    EXPECT_NEAR(axis("Horizontal"), 0.37f, 1e-4f);
    hold("D", 60);
    EXPECT_EQ(axis("Horizontal"), 1.0f);
    frames(30);  // released: it eases back at 0.8 per second
    EXPECT_NEAR(axis("Horizontal"), 0.6f, 1e-4f);
    frames(50);
    EXPECT_EQ(axis("Horizontal"), 0.0f);
    hold("Up", 120);
    EXPECT_EQ(axis("vert"), 0.5f) << "the pitch keys stop at half the stick";
    hold("S", 1);  // a reversal goes through the centre at once; pitch starts finer
    EXPECT_NEAR(axis("vert"), -0.05f, 1e-4f);
    hold("S", 18);  // and grows at 0.35 per second
    EXPECT_NEAR(axis("vert"), -0.155f, 1e-4f);
    frames(9);  // eases back at 1 per second
    EXPECT_NEAR(axis("vert"), -0.005f, 1e-4f);
    frames(1);
    EXPECT_EQ(axis("vert"), 0.0f);

    // Once centred, the stick leaves the axes alone: a script's value stays.
    engine->input().set_axis("Horizontal", 0.7f);
    frames(10);
    EXPECT_EQ(axis("Horizontal"), 0.7f);
}

TEST_F(FlightControlsTest, PadStickLosesTheOneDeadZoneOnce) {
    // The stick comes as it reads: its dead zone is cut off here, and only here.
    engine->input().set_pad_axis(PadAxis::LeftX, 0.1f);
    frame();
    EXPECT_EQ(axis("Horizontal"), 0.0f) << "inside the dead zone";
    engine->input().set_pad_axis(PadAxis::LeftX, 0.5f);
    frame();
    EXPECT_NEAR(axis("Horizontal"), (0.5f - 0.15f) / 0.85f, 1e-5f);
    engine->input().set_pad_axis(PadAxis::LeftX, -1.0f);
    engine->input().set_pad_axis(PadAxis::LeftY, 0.0f);
    frame();
    EXPECT_NEAR(axis("Horizontal"), -1.0f, 1e-5f);
    engine->input().set_pad_axis(PadAxis::LeftX, 0.0f);
    frames(40);
    EXPECT_EQ(axis("Horizontal"), 0.0f);
}

TEST_F(FlightControlsTest, InvertPitchFlipsVertFromKeysPadAndTouch) {
    for (bool invert : {false, true}) {
        engine->input().set_stick_tuning({0.15f, 1.0f, invert});
        const float sign = invert ? -1.0f : 1.0f;
        hold("W", 120);
        EXPECT_EQ(axis("vert"), 0.5f * sign) << "W, inverted " << invert;
        frames(60);
        EXPECT_EQ(axis("vert"), 0.0f);
        engine->input().set_pad_axis(PadAxis::LeftY, 0.5f);
        frame();
        EXPECT_NEAR(axis("vert"), (0.5f - 0.15f) / 0.85f * sign, 1e-6f)
            << "pad, inverted " << invert;
        engine->input().set_pad_axis(PadAxis::LeftY, 0.0f);
        frames(60);
        engine->input().feed_touch_down(1, Vec2(200, 200));
        frame();
        engine->input().feed_touch_move(1, Vec2(200, 260));
        frame();
        EXPECT_NEAR(axis("vert"), 0.6f * sign, 1e-5f) << "touch, inverted " << invert;
        // The knob follows the finger whichever way the axis reads.
        const Vec2 knob = stick_obj->child(0)->get_component<RectTransform>()->anchored_position();
        EXPECT_NEAR(knob.y, 60.0f, 1e-3f);
        engine->input().feed_touch_up(1, Vec2(200, 260));
        frame();
        EXPECT_EQ(axis("vert"), 0.0f);
        EXPECT_EQ(axis("Horizontal"), 0.0f);
    }
}

TEST_F(FlightControlsTest, ThrottleKeysAskForPowerWhileHeldAndTheLeverStays) {
    // Held, a key asks for more (or less) power; let go, it asks for nothing, so the power stays.
    test::feed(engine->input(), "R", true);
    frames(30);
    EXPECT_EQ(axis("Vertical"), 1.0f);
    test::feed(engine->input(), "R", false);
    frame();
    EXPECT_EQ(axis("Vertical"), 0.0f);
    test::feed(engine->input(), "F", true);
    frames(10);
    EXPECT_EQ(axis("Vertical"), -1.0f);
    test::feed(engine->input(), "F", false);
    frame();
    EXPECT_EQ(axis("Vertical"), 0.0f);
    // A touch sets it by height: the lever spans y 50..350 around its centre at 200.
    engine->input().feed_touch_down(2, Vec2(1180, 275));
    frame();
    EXPECT_NEAR(axis("Vertical"), 0.5f, 1e-4f);
    engine->input().feed_touch_move(2, Vec2(1180, 0));
    frame();
    EXPECT_EQ(axis("Vertical"), -1.0f);
    engine->input().feed_touch_up(2, Vec2(1180, 0));
    frame();
    EXPECT_EQ(axis("Vertical"), -1.0f) << "a lever stays where it is left";
    // The pad's triggers ask as far as they are pulled; a reset from the game shows at once.
    engine->input().set_pad_axis(PadAxis::RightTrigger, 0.5f);
    frames(3);
    EXPECT_NEAR(axis("Vertical"), 0.5f, 1e-4f);
    engine->input().set_pad_axis(PadAxis::RightTrigger, 0.0f);
    frame();
    EXPECT_EQ(axis("Vertical"), 0.0f);
    engine->input().set_axis("Vertical", 0.3f);
    frame();
    EXPECT_EQ(axis("Vertical"), 0.3f) << "nothing held: another writer's value stays";
    EXPECT_EQ(lever_obj->get_component<RectTransform>() != nullptr, true);
}

TEST_F(FlightControlsTest, BrakeHoldsFire1WhilePressedAndTheKeysBrakeShownOrNot) {
    engine->input().feed_touch_down(3, Vec2(980, 100));
    frame();
    EXPECT_TRUE(braking());
    EXPECT_TRUE(brake_obj_pressed());
    engine->input().feed_touch_move(3, Vec2(500, 500));  // sliding off keeps the brake on
    frame();
    EXPECT_TRUE(braking());
    engine->input().feed_touch_up(3, Vec2(500, 500));
    frame();
    EXPECT_FALSE(braking());
    EXPECT_FALSE(brake_obj_pressed());

    engine->input().feed_key("Space", true);
    frame();
    EXPECT_TRUE(braking());
    EXPECT_TRUE(brake->held()) << "keyboard braking shows on the button";
    // Hidden (away from the runway) while held: Space brakes all the same.
    brake_obj->set_active(false);
    frames(3);
    EXPECT_TRUE(braking());
    brake_obj->set_active(true);
    frame();
    EXPECT_TRUE(brake_obj_pressed()) << "shown again, pressed as the brake is";
    engine->input().feed_key("Space", false);
    frame();
    EXPECT_FALSE(braking());
    EXPECT_FALSE(brake_obj_pressed());
    // A finger on the button let go while a key still brakes: the brake stays on.
    engine->input().feed_pad_button(PadButton::X, true);
    engine->input().feed_touch_down(3, Vec2(980, 100));
    frame();
    engine->input().feed_touch_up(3, Vec2(980, 100));
    frame();
    EXPECT_TRUE(braking());
    // And a finger on it hidden mid-press lets go.
    engine->input().feed_pad_button(PadButton::X, false);
    frame();
    engine->input().feed_touch_down(3, Vec2(980, 100));
    frame();
    EXPECT_TRUE(braking());
    brake_obj->set_active(false);
    EXPECT_FALSE(braking());
}

TEST_F(FlightControlsTest, EveryHandlerOnThePressedObjectHearsIt) {
    // A brake made as a button (for its pressed look) is still the brake.
    int clicks = 0;
    GameObject& b =
        ui::button(*root, "Brake", "BRAKE", Vec2(0.5f), Vec2(0), Vec2(140, 90), [&] { ++clicks; });
    b.add_component<BrakeButton>();
    engine->input().feed_touch_down(4, Vec2(640, 360));
    frame();
    EXPECT_TRUE(braking());
    EXPECT_EQ(b.get_component<Button>()->state(), Button::State::Pressed);
    engine->input().feed_touch_up(4, Vec2(640, 360));
    frame();
    EXPECT_FALSE(braking());
    EXPECT_EQ(clicks, 1);
}

TEST_F(FlightControlsTest, TwoFingersFlyAtOnce) {
    engine->input().feed_touch_down(1, Vec2(200, 200));
    engine->input().feed_touch_down(2, Vec2(1180, 200));
    frame();
    engine->input().feed_touch_move(1, Vec2(200, 300));
    engine->input().feed_touch_move(2, Vec2(1180, 350));
    frame();
    EXPECT_NEAR(axis("vert"), 1.0f, 1e-5f);
    EXPECT_NEAR(axis("Vertical"), 1.0f, 1e-5f);
    // Hiding the panel mid-flight lets go of the stick but leaves the lever where it was.
    root->set_active(false);
    EXPECT_EQ(axis("vert"), 0.0f);
    EXPECT_NEAR(axis("Vertical"), 1.0f, 1e-5f);
}

// No stick, lever or brake on screen: the keys fly all the same.
TEST_F(PilotTest, TheKeysAndThePadFlyWithoutTheOnScreenControls) {
    hold("Left", 1);
    EXPECT_NEAR(axis("Horizontal"), -0.25f, 1e-4f);
    hold("Left", 29);
    EXPECT_NEAR(axis("Horizontal"), -0.25f - 0.8f * 29.0f / 60.0f, 1e-4f);
    EXPECT_NEAR(pilot->stick().x, axis("Horizontal"), 1e-6f);
    frames(120);
    EXPECT_EQ(axis("Horizontal"), 0.0f);
    test::feed(engine->input(), "R", true);
    frames(30);
    EXPECT_EQ(axis("Vertical"), 1.0f) << "more power while held";
    test::feed(engine->input(), "R", false);
    frame();
    EXPECT_EQ(axis("Vertical"), 0.0f) << "and no change once let go";
    engine->input().feed_key("Space", true);
    frames(3);
    EXPECT_TRUE(braking());
    EXPECT_TRUE(pilot->brake_held());
    engine->input().feed_key("Space", false);
    frame();
    EXPECT_FALSE(braking());
    // The pad's steering stick and its triggers.
    engine->input().set_pad_axis(PadAxis::LeftX, 1.0f);
    frame();
    EXPECT_EQ(axis("Horizontal"), 1.0f);
    engine->input().set_pad_axis(PadAxis::LeftX, 0.0f);
    engine->input().set_pad_axis(PadAxis::LeftTrigger, 1.0f);
    frames(30);
    EXPECT_EQ(axis("Vertical"), -1.0f) << "the left trigger asks for less";
    engine->input().set_pad_axis(PadAxis::LeftTrigger, 0.0f);
    frame();
    EXPECT_NEAR(axis("Vertical"), 0.0f, 1e-4f);
    EXPECT_EQ(axis("Horizontal"), 0.0f);
    hold("Pad a", 2);
    EXPECT_TRUE(braking()) << "pad A brakes";
    frame();
    EXPECT_FALSE(braking());
}

// A key moved in the action table flies from its new place only, and the key it took moves to
// the old one: the bank keys swapped, D banks left and A right.
TEST_F(PilotTest, ARebindingInTheActionTableMovesWhatTheKeysFly) {
    Bindings b = default_bindings();
    bind_key(b, Action::BankLeft, 0, Key::D);
    EXPECT_EQ(b.key(Action::BankRight, 0), Key::A);
    engine->input().set_bindings(b);
    hold("D", 1);
    EXPECT_NEAR(axis("Horizontal"), -0.25f, 1e-4f);
    frames(60);
    hold("A", 1);
    EXPECT_NEAR(axis("Horizontal"), 0.25f, 1e-4f);
    frames(60);
    hold("Left", 1);
    EXPECT_NEAR(axis("Horizontal"), -0.25f, 1e-4f) << "the second key stays where it was";
    frames(60);
    // Moved elsewhere, a key leaves its old place doing nothing.
    bind_key(b, Action::ThrottleUp, 0, test::key_named("T"));
    engine->input().set_bindings(b);
    hold("R", 30);
    EXPECT_EQ(axis("Vertical"), 0.0f);
    test::feed(engine->input(), "T", true);
    frames(30);
    EXPECT_EQ(axis("Vertical"), 1.0f);
    test::feed(engine->input(), "T", false);
}

// The test pilot, a script and the mission controller write the controls directly: the pilot
// input leaves them alone while no key, pad or finger is in use, and the knob shows them.
TEST_F(PilotTest, WhatAnotherWriterPutsThereStaysWhileNoDeviceIsInUse) {
    write_controls(engine->input(), FlightInputs{0.7f, -0.3f, 0.0f, 0.6f, true});
    frames(10);
    EXPECT_EQ(axis("Horizontal"), 0.7f);
    EXPECT_EQ(axis("vert"), -0.3f);
    EXPECT_EQ(axis("Vertical"), 0.6f);
    EXPECT_TRUE(braking());
    EXPECT_EQ(pilot->stick(), Vec2(0.7f, -0.3f));
    EXPECT_FALSE(pilot->brake_held()) << "the player holds no brake";
    // A key held takes the stick from where it stands and lets go once it is back.
    hold("Right", 1);
    EXPECT_NEAR(axis("Horizontal"), 0.7f + 0.8f / 60.0f, 1e-4f);
    frames(60);
    EXPECT_EQ(axis("Horizontal"), 0.0f);
    engine->input().set_axis("Horizontal", -0.4f);
    frames(5);
    EXPECT_EQ(axis("Horizontal"), -0.4f);
}

// A pause (the clock stands still) or a hidden flight panel takes the keys away, as it takes
// the panel's own controls: the stick centres, the brake lets go, the throttle stays.
TEST_F(PilotTest, APauseOrAHiddenFlightPanelTakesTheKeysAway) {
    Input& in = engine->input();
    in.feed_key("Left", true);
    in.feed_key("Space", true);
    frames(10);
    EXPECT_LT(axis("Horizontal"), -0.3f);
    EXPECT_TRUE(braking());
    engine->time().set_time_scale(0.0);
    frame();
    EXPECT_EQ(axis("Horizontal"), 0.0f);
    EXPECT_FALSE(braking());
    in.feed_key("R", true);
    frames(10);
    EXPECT_EQ(axis("Horizontal"), 0.0f);
    EXPECT_EQ(axis("Vertical"), 0.0f);
    in.feed_key("R", false);
    engine->time().set_time_scale(1.0);
    frame();
    EXPECT_NEAR(axis("Horizontal"), -0.25f, 1e-4f) << "back from the pause, from the centre";
    EXPECT_TRUE(braking());

    GameObject& panel = engine->create_object("GamePlay");
    engine->state<FlightPanel>().panel = Ref<GameObject>(panel);
    frame();
    panel.set_active(false);
    frames(5);
    EXPECT_EQ(axis("Horizontal"), 0.0f);
    EXPECT_FALSE(braking());
    panel.set_active(true);
    frame();
    EXPECT_NEAR(axis("Horizontal"), -0.25f, 1e-4f);
    EXPECT_TRUE(braking());
    in.feed_key("Left", false);
    in.feed_key("Space", false);
}

}  // namespace
}  // namespace ondrivel
