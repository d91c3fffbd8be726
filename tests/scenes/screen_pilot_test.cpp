// The screen-only test pilot wins every mission with the first aeroplane (the one a new player
// has) by keys alone, reading only what the HUD shows. ONDRIVEL_TRACE_PILOT=1 prints what it
// sees once a second.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "gameplay_fixture.h"
#include "scenes/flight_sight.h"
#include "support/bindings.h"
#include "support/screen_pilot.h"

namespace ondrivel {
namespace {

using test::GameplayTest;
using test::ScreenPilot;
using test::Sight;

// Each pass of the flight loop looks for a result panel, gives the pilot the HUD reading, turns
// the key set it returns into press and release events, then runs one frame. The keys down are
// remembered between passes in `held`, which has to match what the input was last told. A flight
// ends on either panel or when its frames run out, and `how` then becomes the test's failure
// message.
struct Flight {
    bool won = false;
    std::string how;  // the result, or where it went wrong
};

class ScreenPilotTest : public GameplayTest {
  protected:
    Flight fly_by_screen(int level, double seconds) {
        GameManager& g = fly(level, 0);
        const Flight f = fly_by_screen(g, seconds);
        // The flight can end with keys still down; without these releases they would stay pressed
        // in the input after `held` is emptied.
        for (const auto& k : held) test::feed(engine->input(), k, false);
        held.clear();
        runner.run_frames(1);
        return f;
    }
    Flight fly_by_screen(GameManager& g, double seconds) {
        ScreenPilot pilot;
        Input& in = engine->input();
        const bool trace = std::getenv("ONDRIVEL_TRACE_PILOT") != nullptr;
        // Time is counted in frames, 60 to the second, so 600.0 seconds allows 36000 passes
        // however long they take to run.
        for (int frame = 0; frame < static_cast<int>(seconds * 60); ++frame) {
            if (active("MC_Panel")) return {true, "won"};
            if (active("MF_Panel")) {
                std::string cause;
                if (g.FailureReason) cause = g.FailureReason->text;
                return {false, "lost in " + std::string(pilot.phase_name()) + ": " + cause};
            }
            const Sight s = look_at_hud(*engine, g);
            const std::set<std::string> keys = pilot.look(s);
            if (trace && frame % 60 == 0)
                std::printf(
                    "t=%.0f %s alt %.0f spd %.0f pwr %.2f roll %.0f pitch %.0f stick %.2f %.2f %s "
                    "%.0f/%.0f/%.0f\n",
                    s.t, pilot.phase_name(), s.alt, s.spd, s.power, s.roll, s.pitch, s.stick_x,
                    s.stick_y, s.next.c_str(), s.bearing, s.elevation, s.distance);
            // Only changes are fed: with A and B held and B and C wanted, A is released, C is
            // pressed and B stays down untouched.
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

// Range leaves out its end, so the levels run from 1 to 20.
INSTANTIATE_TEST_SUITE_P(Levels, ScreenPilotWins, ::testing::Range(1, 21));

}  // namespace
}  // namespace ondrivel
