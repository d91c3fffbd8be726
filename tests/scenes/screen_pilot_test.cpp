// The screen-only test pilot wins every mission with the first aeroplane (the one a new player
// has) by keys alone, reading only what the HUD shows. ONDRIVEL_TRACE_PILOT=1 prints what it
// sees once a second.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>

#include "gameplay_fixture.h"
#include "objectives/WayPointer.h"
#include "platform/aircraft.h"
#include "support/bindings.h"
#include "support/screen_pilot.h"
#include "ui/touch_stick.h"

namespace ondrivel {
namespace {

using test::GameplayTest;
using test::ScreenPilot;
using test::Sight;

float number_on(const Ref<Text>& label) {
    return label ? static_cast<float>(std::atof(label->text.c_str())) : 0.0f;
}

// The screen as the player sees it: the labels as printed, the gauge's fill, the horizon, and
// the where-to-go line (what it names, and the bearing, height and distance its arrows show).
Sight look_at_screen(Engine& engine, GameManager& gm) {
    Sight s;
    s.t = engine.time().time();
    s.alt = number_on(gm.Altitude);
    s.spd = number_on(gm.SpeedText);
    s.fuel = number_on(gm.FuelConter);
    if (GameObject* gauge = gm.GamePlay ? gm.GamePlay->find_child("PowerGauge/Fill") : nullptr)
        if (auto* fill = gauge->get_component<UiImage>()) s.power = fill->fill_amount();
    if (GameObject* stick = gm.GamePlay ? gm.GamePlay->find_child("TouchStick") : nullptr) {
        auto* widget = stick->get_component<TouchStick>();
        GameObject* knob = stick->child(0);
        if (widget && knob && widget->radius > 0.0f)
            if (auto* rt = knob->get_component<RectTransform>()) {
                s.stick_x = rt->anchored_position().x / widget->radius;
                s.stick_y = rt->anchored_position().y / widget->radius;
            }
    }
    if (GameObject* banner = gm.InstructionText.get(); banner && banner->active_in_hierarchy())
        if (GameObject* line = banner->child(0))
            if (auto* text = line->get_component<Text>()) s.banner = text->text;
    GameObject* plane = gm.CurrentPlane.get();
    if (!plane) return s;
    if (auto* m = plane->get_component<Aeroplane>()) {
        s.roll = glm::degrees(m->roll_angle());
        s.pitch = -glm::degrees(m->pitch_angle());
    }
    auto* pointer = engine.find_component<WayPointer>();
    GameObject* target = pointer ? pointer->target() : nullptr;
    if (!target) return s;
    const std::string& line = pointer->readout();
    const std::size_t a = line.find("  "),
                      b = line.rfind("  ", line.find_first_of("0123456789") - 1);
    s.has_next = true;
    s.next = a != std::string::npos && b != std::string::npos && b > a
                 ? line.substr(a + 2, b - a - 2)
                 : "";
    const Vec3 to = target->transform().position() - plane->transform().position();
    const Vec3 nose = plane->transform().forward();
    s.bearing = glm::degrees(std::remainder(std::atan2(to.x, to.z) - std::atan2(nose.x, nose.z),
                                            2.0f * std::numbers::pi_v<float>));
    s.elevation = glm::degrees(std::atan2(to.y, std::hypot(to.x, to.z)));
    s.distance = glm::length(to);
    return s;
}

struct Flight {
    bool won = false;
    std::string how;  // the result, or where it went wrong
};

class ScreenPilotTest : public GameplayTest {
  protected:
    Flight fly_by_screen(int level, double seconds) {
        GameManager& g = fly(level, 0);
        const Flight f = fly_by_screen(g, seconds);
        for (const auto& k : held) test::feed(engine->input(), k, false);
        held.clear();
        runner.run_frames(1);
        return f;
    }
    Flight fly_by_screen(GameManager& g, double seconds) {
        ScreenPilot pilot;
        Input& in = engine->input();
        const bool trace = std::getenv("ONDRIVEL_TRACE_PILOT") != nullptr;
        for (int frame = 0; frame < static_cast<int>(seconds * 60); ++frame) {
            if (active("MC_Panel")) return {true, "won"};
            if (active("MF_Panel")) {
                std::string cause;
                if (g.FailureReason) cause = g.FailureReason->text;
                return {false, "lost in " + std::string(pilot.phase_name()) + ": " + cause};
            }
            const Sight s = look_at_screen(*engine, g);
            const std::set<std::string> keys = pilot.look(s);
            if (trace && frame % 60 == 0)
                std::printf(
                    "t=%.0f %s alt %.0f spd %.0f pwr %.2f roll %.0f pitch %.0f stick %.2f %.2f %s "
                    "%.0f/%.0f/%.0f\n",
                    s.t, pilot.phase_name(), s.alt, s.spd, s.power, s.roll, s.pitch, s.stick_x,
                    s.stick_y, s.next.c_str(), s.bearing, s.elevation, s.distance);
            for (const auto& k : held)
                if (!keys.count(k)) test::feed(in, k, false);
            for (const auto& k : keys)
                if (!held.count(k)) test::feed(in, k, true);
            held = keys;
            runner.run_frames(1);
        }
        return {false, "still flying in " + std::string(pilot.phase_name())};
    }
    std::set<std::string> held;
};

class ScreenPilotWins : public ScreenPilotTest, public ::testing::WithParamInterface<int> {};

TEST_P(ScreenPilotWins, TheMissionByKeysAlone) {
    const Flight f = fly_by_screen(GetParam(), 600.0);
    EXPECT_TRUE(f.won) << f.how;
}

INSTANTIATE_TEST_SUITE_P(Levels, ScreenPilotWins, ::testing::Range(1, 21));

}  // namespace
}  // namespace ondrivel
