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
#include "engine/headless_runner.h"
#include "engine/replay_store.h"
#include "mission/GameManager.h"
#include "objectives/BotPilot.h"
#include "platform/physics.h"
#include "platform/ui.h"
#include "progress/PrefKeys.h"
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

    struct Run {
        std::vector<std::string> lines;
        bool ghost = false, ghost_moved = false, ghost_touchable = true;
        std::string new_best;  // what the success panel says of it; empty when nothing
        bool kept_best = false;
    };
    Run fly_bot(const fs::path& data, int level) {
        Run run;
        HeadlessApp app;
        GameRuntime runtime(app, options(data));
        runtime.prefs().set_int(prefkeys::CurrentLevel, level);
        FlightRecorder recorder(runtime.engine(), runtime.prefs(), &runtime.ui(),
                                {"sim --bot", {}, &runtime.replays(), false});
        recorder.set_transcript_sink(
            [&run](const std::string&, const std::string& line) { run.lines.push_back(line); });
        runtime.engine().load_scene_now(2);
        GameObject* ghost = runtime.engine().find("Ghost");
        run.ghost = ghost != nullptr;
        const Vec3 start = ghost ? ghost->transform().position() : Vec3(0.0f);
        if (ghost) {
            run.ghost_touchable = false;
            std::function<void(GameObject&)> look = [&](GameObject& o) {
                if (o.get_component<Collider>() || o.get_component<Rigidbody>() ||
                    o.tag() != "Untagged")
                    run.ghost_touchable = true;
                for (const auto& c : o.children()) look(*c);
            };
            look(*ghost);
        }
        recorder.add_test_pilot(*GameManager::Instance->CurrentPlane.get(),
                                [](GameObject& p) { p.add_component<BotPilot>(); });
        HeadlessRunner runner(runtime.engine());
        for (int i = 0; i < 600 * 60 && recorder.flying(); ++i) {
            runner.run_frames(1);
            if (ghost && i == 600)
                run.ghost_moved = glm::length(ghost->transform().position() - start) > 50.0f;
        }
        if (GameManager* gm = GameManager::Instance)
            if (GameObject* panel = gm->MC_Panel.get())
                if (GameObject* best = panel->find_child("Box/NewBest");
                    best && best->active_self())
                    run.new_best = best->get_component<Text>()->text;
        if (!recorder.kept().empty()) run.kept_best = recorder.kept().back().best;
        return run;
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

// The ghost of the level's best run flies in the scene, and the flight beside it is the flight
// that would have been flown without it: not a line of the transcript moves.
TEST_F(ReplayTest, TheGhostLeavesTheFlightAsItWas) {
    for (int level : {1, 15}) {  // a landing, and swinging staged gates
        const fs::path first = dir / ("first" + std::to_string(level)),
                       again = dir / ("again" + std::to_string(level));
        const Run alone = fly_bot(first, level);
        EXPECT_FALSE(alone.ghost);
        // Only the replays come along: the store starts afresh, as the first one did.
        fs::create_directories(again);
        fs::copy(first / "replays", again / "replays", fs::copy_options::recursive);
        const Run beside = fly_bot(again, level);
        EXPECT_TRUE(beside.ghost) << level;
        EXPECT_TRUE(beside.ghost_moved) << level;
        EXPECT_FALSE(beside.ghost_touchable) << level;
        EXPECT_EQ(beside.lines, alone.lines) << level;
    }
}

TEST_F(ReplayTest, ANewBestIsSaidOnTheSuccessPanelAndKeptOnlyWhenItIsOne) {
    const fs::path data = dir / "player";
    const Run first = fly_bot(data, 1);
    EXPECT_EQ(first.new_best, "NEW BEST  2:00.98");
    EXPECT_TRUE(first.kept_best);
    // The same flight again is no faster: nothing said, nothing written.
    const auto written = fs::last_write_time(data / "replays" / "level01-best.odr");
    const Run same = fly_bot(data, 1);
    EXPECT_TRUE(same.new_best.empty()) << same.new_best;
    EXPECT_FALSE(same.kept_best);
    EXPECT_EQ(fs::last_write_time(data / "replays" / "level01-best.odr"), written);
    // Against a slower best it is one again, and takes its place.
    std::string why;
    auto best = ReplayStore::read_file(data / "replays" / "level01-best.odr", why);
    ASSERT_TRUE(best) << why;
    best->result.completed_at = 200.0;
    ASSERT_TRUE(
        ReplayStore::write_file(data / "replays" / "level01-best.odr", write_replay(*best), why));
    const Run faster = fly_bot(data, 1);
    EXPECT_EQ(faster.new_best, "NEW BEST  2:00.98");
    EXPECT_TRUE(faster.kept_best);
    Log log;
    log.set_echo_to_stderr(false);
    ReplayStore store(data / "replays", log, false);
    EXPECT_NEAR(*store.best_time(1), 120.98, 0.01);
}

}  // namespace
}  // namespace ondrivel
