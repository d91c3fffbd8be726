#include "engine/frame_watchdog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace ondrivel {
namespace {

struct Fixture {
    Fixture() {
        log.set_echo_to_stderr(false);
        log.set_capture(&lines);
    }
    int count(const std::string& part) const {
        return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const auto& l) {
            return l.find(part) != std::string::npos;
        }));
    }
    double now = 100.0;
    std::vector<std::string> lines;
    Log log;
};

constexpr const char* kStall = "warning: the main thread has not finished a frame for";
constexpr const char* kBack = "the main thread is responding again after";

TEST(FrameWatchdogTest, ReportsAStallOnceAtTheLimitAndItsEnd) {
    struct Case {
        const char* what;
        double gap;    // seconds without a frame
        bool started;  // watching on
        bool paused;   // the app in the background during the gap
        bool reported;
    };
    const Case cases[] = {
        {"frames keep coming", 4.9, true, false, false},
        {"at the limit", 5.0, true, false, true},
        {"long stall", 60.0, true, false, true},
        {"not watching", 60.0, false, false, false},
        {"in the background", 60.0, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        NativeFrameWatchdog w(
            f.log, [&f] { return f.now; }, {}, false);
        if (c.started) w.start();
        w.frame_finished();
        if (c.paused) w.set_app_paused(true);
        // Looked at four times a second through the gap: one report at most.
        while (f.now + 0.25 < 100.0 + c.gap) {
            f.now += 0.25;
            w.check();
        }
        f.now = 100.0 + c.gap;
        EXPECT_EQ(w.check(), c.reported);
        EXPECT_EQ(f.count(kStall), c.reported ? 1 : 0);
        if (c.paused) w.set_app_paused(false);
        f.now += 0.5;
        w.frame_finished();
        EXPECT_FALSE(w.check());
        EXPECT_EQ(f.count(kBack), c.reported ? 1 : 0);
    }
}

TEST(FrameWatchdogTest, ReportsNamesTheTimesAndStartCountsFromNow) {
    Fixture f;
    NativeFrameWatchdog w(
        f.log, [&f] { return f.now; }, {}, false);
    f.now += 30.0;  // long before watching began
    w.start();
    f.now += 4.0;
    EXPECT_FALSE(w.check());
    f.now += 3.5;
    EXPECT_TRUE(w.check());
    f.now += 1.0;
    w.frame_finished();
    w.check();
    ASSERT_EQ(f.lines.size(), 2u);
    EXPECT_EQ(f.lines[0], std::string(kStall) + " 7.5 s: the app is not responding");
    EXPECT_EQ(f.lines[1], std::string("info: ") + kBack + " 8.5 s");
    // Stopped in the middle of a stall: nothing more is said.
    f.now += 6.0;
    w.stop();
    EXPECT_FALSE(w.check());
    EXPECT_EQ(f.lines.size(), 2u);
}

TEST(FrameWatchdogTest, TheTestStallHoldsTheMainThreadPastTheLimit) {
    Fixture f;
    NativeFrameWatchdog* watchdog = nullptr;
    double held = 0.0;
    NativeFrameWatchdog w(
        f.log, [&f] { return f.now; },
        [&](double s) {
            held = s;
            // The checker looks on while the main thread sleeps.
            for (double t = 0.0; t < s; t += 0.25) {
                f.now += 0.25;
                watchdog->check();
            }
        },
        false);
    watchdog = &w;
    w.start();
    w.stall_for_test();
    EXPECT_GT(held, FrameWatchdog::kLimitSeconds);
    EXPECT_EQ(f.count(kStall), 1);
}

TEST(FrameWatchdogTest, ItsOwnThreadLooksWithoutBeingAsked) {
    Fixture f;
    std::atomic<int> looks{0};
    std::atomic<double> now{100.0};
    {
        NativeFrameWatchdog w(
            f.log,
            [&] {
                ++looks;
                return now.load();
            },
            {}, true);
        w.start();
        now = 200.0;  // a frame 100 s ago
        const int before = looks;
        // The thread looks four times a second; two of its looks are all this needs.
        for (int i = 0; i < 400 && looks < before + 2; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }  // joined here, so the captured lines are read alone
    EXPECT_EQ(f.count(kStall), 1);
}

}  // namespace
}  // namespace ondrivel
