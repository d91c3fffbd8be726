// Flights recorded as they are flown and flown again from the recording, through the real
// game: from the start scene and the menu, with frames of every length a window gives, keys,
// clicks, a pause under a full-screen ad, the test pilot taking over, and a restart.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "app/flight_recorder.h"
#include "app/game_runtime.h"
#include "app/replay_player.h"
#include "app/script_driver.h"
#include "engine/headless_app.h"
#include "engine/replay_store.h"
#include "support/engine_fixture.h"

namespace ondrivel {
namespace {

namespace fs = std::filesystem;

// A window's frames: anything from a third of a 60 Hz frame to a stall past the 0.1 s cap.
double uneven_frame(int i) {
    if (i % 97 == 13) return 0.15;
    const double wobble = std::sin(static_cast<double>(i) * 12.9898) * 43758.5453;
    return (0.35 + 1.3 * (wobble - std::floor(wobble))) / 60.0;
}

// From the splash through the garage to level 1, as a fresh install goes.
const char* const kToLevelOne =
    "wait 2.1\nwait 5.1\nclick Continue\nclick Menu_To_Garage\nclick car_select_button\n"
    "wait 3.1\nclick Level1\nexpect-scene 2\n";

class ReplayTest : public ::testing::Test {
  protected:
    ReplayTest() : dir(test::make_temp_dir("ondrivel-replay")) {}
    ~ReplayTest() override { fs::remove_all(dir); }

    RuntimeOptions options(const fs::path& data) const {
        RuntimeOptions o;
        o.data_dir = data;
        o.log_dir = data / "logs";
        o.assets = ONDRIVEL_ASSETS;
        o.echo_log = false;
        o.replays_writable = true;
        return o;
    }

    struct Flown {
        std::vector<Replay> replays;
        std::vector<std::string> lines;  // every flight's transcript, one after the other
        int script_code = -1;
    };

    // Runs the script from the start scene with frames as long as `frame` says, recording.
    Flown fly(const std::string& text, double (*frame)(int)) {
        Flown f;
        ScriptError error;
        auto script = parse_script(text, "t.script", error);
        EXPECT_TRUE(script) << error.message;
        if (!script) return f;
        HeadlessApp app;
        GameRuntime runtime(app, options(dir / "flown"));
        FlightRecorder recorder(runtime.engine(), runtime.prefs(), &runtime.ui(),
                                {"script", dir / "flight.odr", &runtime.replays(), false});
        recorder.set_transcript_sink(
            [&f](const std::string&, const std::string& line) { f.lines.push_back(line); });
        runtime.engine().load_scene_now(0);
        std::ostringstream out, err;
        ScriptDriver driver(runtime.engine(), &runtime.ui(), std::move(*script), out, err);
        for (int i = 0; driver.before_frame(); ++i) runtime.engine().frame(frame(i));
        f.script_code = driver.exit_code();
        EXPECT_EQ(f.script_code, 0) << err.str();
        recorder.finish();
        for (std::size_t n = 1; n <= recorder.kept().size(); ++n) {
            std::string why;
            auto r = ReplayStore::read_file(
                numbered_record_file(dir / "flight.odr", static_cast<int>(n)), why);
            EXPECT_TRUE(r) << why;
            if (r) f.replays.push_back(std::move(*r));
        }
        return f;
    }

    struct Replayed {
        std::vector<std::string> lines;
        bool matches = false;
        std::string problem;
    };

    Replayed replay(const Replay& recorded) {
        Replayed r;
        const auto shared = std::make_shared<const Replay>(recorded);
        ReplayFolder folder(*shared);
        EXPECT_TRUE(folder.problem().empty()) << folder.problem();
        HeadlessApp app;
        RuntimeOptions o = options(dir / "unused");
        set_replay_runtime_options(*shared, folder, o);
        o.replays_writable = false;
        GameRuntime runtime(app, o);
        apply_replay_settings(runtime, *shared);
        ReplayPlayer player(runtime, shared, [&r](const std::string&, const std::string& line) {
            r.lines.push_back(line);
        });
        std::string why;
        EXPECT_TRUE(player.begin(why)) << why;
        while (player.step()) {
        }
        r.matches = player.matches();
        r.problem = player.problem();
        return r;
    }

    static bool has(const Replay& r, ReplayEvent::Kind kind, bool on = true) {
        for (const auto& f : r.frames)
            for (const auto& e : f.events)
                if (e.kind == kind && e.on == on) return true;
        return false;
    }

    fs::path dir;
};

TEST_F(ReplayTest, AFlightFromTheMenuAtAnUnevenFrameRateFliesTheSameAgain) {
    // Keys held over each other, a pause by key under the interstitial it asks for (the ad
    // holds the clock and takes the keys a moment), a pause by the HUD's button, then the test
    // pilot to the runway.
    const std::string text = std::string(kToLevelOne) +
                             "hold R 4\nwait 3\nhold Down 1.5\nhold Left 0.7\nwait 2\n"
                             "press P\nwait-real 6\npress Escape\nwait 1\n"
                             "click Pause_Resume\nwait-real 4\nclick Pause_Resume\n"
                             "hold Right 0.4\nwait 1\nautopilot on\nwait 150\n"
                             "expect-active MC_Panel\n";
    const Flown flown = fly(text, uneven_frame);
    ASSERT_EQ(flown.replays.size(), 1u);
    const Replay& r = flown.replays[0];
    EXPECT_EQ(r.result.outcome, ReplayResult::Outcome::Won);
    EXPECT_GT(r.header.time, 5.0);  // it began after the menu
    // What this flight is meant to try is in the recording.
    for (auto kind : {ReplayEvent::Kind::Key, ReplayEvent::Kind::Click,
                      ReplayEvent::Kind::PilotTakes, ReplayEvent::Kind::ClockHeld,
                      ReplayEvent::Kind::InputTaken, ReplayEvent::Kind::LoadingAdvert})
        EXPECT_TRUE(
            has(r, kind, kind != ReplayEvent::Kind::PilotTakes && kind != ReplayEvent::Kind::Click))
            << static_cast<int>(kind);
    const Replayed again = replay(r);
    EXPECT_TRUE(again.matches);
    EXPECT_TRUE(again.problem.empty()) << again.problem;
    EXPECT_EQ(again.lines, flown.lines);
}

TEST_F(ReplayTest, AFlightEndedByARestartIsKeptAsFarAsItWent) {
    const std::string text = std::string(kToLevelOne) +
                             "hold R 5\nwait 6\npress P\nwait-real 6\nclick RestartMission\n"
                             "wait 2\nexpect-scene 2\nhold Left 0.5\nwait 3\n";
    const Flown flown = fly(text, [](int) { return 1.0 / 60.0; });
    // The restart begins a second flight; the run's end leaves it unfinished too.
    ASSERT_EQ(flown.replays.size(), 2u);
    EXPECT_EQ(flown.replays[0].result.outcome, ReplayResult::Outcome::Unfinished);
    EXPECT_EQ(flown.replays[1].result.outcome, ReplayResult::Outcome::Unfinished);
    std::vector<std::string> both;
    for (const Replay& r : flown.replays) {
        const Replayed again = replay(r);
        EXPECT_TRUE(again.matches);
        both.insert(both.end(), again.lines.begin(), again.lines.end());
    }
    EXPECT_EQ(both, flown.lines);
}

TEST_F(ReplayTest, ARecordingThatNoLongerFliesAsRecordedIsToldApart) {
    const Flown flown = fly(std::string(kToLevelOne) + "hold R 4\nwait 8\nhold Left 3\nwait 6\n",
                            [](int) { return 1.0 / 60.0; });
    ASSERT_EQ(flown.replays.size(), 1u);
    Replay changed = flown.replays[0];
    // The same keys a moment later: another flight, whose transcript says so.
    for (auto& f : changed.frames)
        for (auto& e : f.events)
            if (e.kind == ReplayEvent::Kind::Key && e.index == static_cast<int>(Key::Left))
                e.index = static_cast<int>(Key::Right);
    const Replayed again = replay(changed);
    EXPECT_FALSE(again.matches);
    EXPECT_TRUE(replay(flown.replays[0]).matches);
}

}  // namespace
}  // namespace ondrivel
