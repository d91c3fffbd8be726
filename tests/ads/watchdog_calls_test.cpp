// The watchdog calls of the ad code reach the desktop's own watchdog when there is no Java
// runtime, and are only logged when the run has no watchdog either.

#include <memory>

#include "ads/Preempt_anrs.h"
#include "engine/frame_watchdog.h"
#include "support/engine_fixture.h"

namespace ondrivel::test {
namespace {

// Runs the watchdog on a pretend clock: it reads `now`, and its sleep callback moves `now` on, so
// a stall of several seconds takes no real time.
class WatchdogCallsTest : public EngineTest {
  protected:
    WatchdogCallsTest() {
        watchdog = std::make_unique<NativeFrameWatchdog>(
            log, [this] { return now; },
            [this](double s) {
                // Each hold is added up and checked on the spot, while the frame is still blocked;
                // no frame finishes in between, so check() sees the silence grow.
                held += s;
                now += s;
                watchdog->check();
            },
            false);
        engine->set_service<FrameWatchdog>(watchdog.get());
    }
    ~WatchdogCallsTest() override {
        // The engine holds a plain pointer to the watchdog, which dies with this object's members,
        // so the engine is shut down and made to let go of it first.
        engine->shutdown();
        engine->set_service<FrameWatchdog>(nullptr);
    }
    double now = 10.0, held = 0.0;
    std::unique_ptr<NativeFrameWatchdog> watchdog;
};

TEST_F(WatchdogCallsTest, PreemptStartsItAdHandlerStartsAndStopsItTheTestButtonStallsTheFrame) {
    auto& preempt = engine->create_object("Preempt").add_component<Preempt_anrs>();
    EXPECT_FALSE(watchdog->watching());
    // Adding the component starts nothing by itself; the first frame does.
    runner.run_frames(1);
    EXPECT_TRUE(watchdog->watching());

    AdHandler handler(*engine);
    handler.FinalizeAdSequence();
    EXPECT_FALSE(watchdog->watching());
    handler.ShowAd();
    EXPECT_TRUE(watchdog->watching());

    preempt.OnTestButtonClicked();
    EXPECT_GT(held, FrameWatchdog::kLimitSeconds);
    bool called = false, stalled = false;
    for (const auto& l : log_lines) {
        called |= l == "info: called";
        stalled |= l.find("has not finished a frame for 6.0 s") != std::string::npos;
    }
    EXPECT_TRUE(called);
    EXPECT_TRUE(stalled);
    // The engine's next frame ends the stall.
    runner.run_frames(1);
    EXPECT_FALSE(watchdog->check());
}

TEST_F(WatchdogCallsTest, FramesKeepItQuietAndTheBackgroundIsNoStall) {
    engine->create_object("Preempt").add_component<Preempt_anrs>();
    for (int i = 0; i < 20; ++i) {
        // Twenty seconds pass, but in one-second steps with a frame after each, so no gap between
        // frames is longer than one second.
        now += 1.0;
        runner.run_frames(1);
        EXPECT_FALSE(watchdog->check());
    }
    engine->set_app_paused(true);
    now += 600.0;
    EXPECT_FALSE(watchdog->check());
    engine->set_app_paused(false);
    // Just this second may count: if the pause were included, the gap would be 601 s.
    now += 1.0;
    EXPECT_FALSE(watchdog->check());
}

TEST(WatchdogCallsNoServiceTest, WithoutAWatchdogTheCallsAreLogged) {
    std::vector<std::string> lines;
    Log log;
    log.set_echo_to_stderr(false);
    log.set_capture(&lines);
    HeadlessApp app;
    const auto dir = make_temp_dir("ondrivel-anr");
    {
        // This scope ends the engine and the preferences before their directory is removed; the
        // log and the captured lines outlive both.
        PrefStore prefs(dir / "prefs", log);
        Engine engine(app, prefs, log);
        engine.create_object("Preempt").add_component<Preempt_anrs>();
        engine.frame(1.0 / 60.0);
        engine.shutdown();
    }
    std::filesystem::remove_all(dir);
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "info: ANRSupervisor.start() skipped: no Java runtime"),
              lines.end());
}

}  // namespace
}  // namespace ondrivel::test
