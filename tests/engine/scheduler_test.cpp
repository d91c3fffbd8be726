/*
 * Drives a headless engine frame by frame to pin down how named calls, coroutine routines, game
 * time and physics steps interact. Each test hangs a small component on a fresh object, schedules
 * work on it, advances the clock with run_seconds, runner.run_frames or engine->frame, and then
 * checks counters, flags or a trace. Callbacks and routines capture the test's locals by
 * reference, so those locals have to stay alive for as long as the engine may still run the work.
 */
#include <gtest/gtest.h>

#include "platform/time.h"
#include "support/engine_fixture.h"

namespace ondrivel {
namespace {

using test::EngineTest;

// Minimal component to own calls and routines. It records its updates only once a test points
// trace at a vector, which must outlive any further frames.
struct Host : Behaviour<Host> {
    Host() : Behaviour(kUpdate) {}
    std::vector<std::string>* trace = nullptr;
    void update() override {
        if (trace) trace->push_back("update");
    }
    void late_update() override {}
};

TEST_F(EngineTest, RepeatingCallFiresOncePerPeriodOfGameTime) {
    auto& h = engine->create_object("H").add_component<Host>();
    int fired = 0;
    h.invoke_repeating("Tick", 1.0, 1.0, [&] { ++fired; });
    // With a first delay of 1 and a period of 1, calls fall due at 1, 2, 3, 4 and 5 seconds, so
    // the one due right at the end of the run counts too.
    run_seconds(5.0);
    EXPECT_EQ(fired, 5);
    EXPECT_TRUE(h.is_invoking("Tick"));
}

TEST_F(EngineTest, TimeScaleZeroStopsGameClockButNotRealWaits) {
    auto& h = engine->create_object("H").add_component<Host>();
    int ticks = 0;
    bool game_wait_done = false, real_wait_done = false;
    h.invoke_repeating("Tick", 1.0, 1.0, [&] { ++ticks; });
    // Coroutine lambdas must outlive their routines: they hold the captures.
    auto game_wait = [&]() -> Routine {
        co_await WaitSeconds{2.0};
        game_wait_done = true;
    };
    auto real_wait = [&]() -> Routine {
        co_await WaitRealSeconds{5.0};
        real_wait_done = true;
    };
    h.start_routine(game_wait());
    h.start_routine(real_wait());
    // Stops between the tick at 1 s and the 2 s mark, where both the second tick and the game wait
    // fall due.
    run_seconds(1.5);
    EXPECT_EQ(ticks, 1);
    engine->time().set_time_scale(0.0);
    const double frozen = engine->time().time();
    runner.run_frames(6 * 60);  // 6 real seconds
    EXPECT_DOUBLE_EQ(engine->time().time(), frozen);
    EXPECT_EQ(ticks, 1);
    EXPECT_FALSE(game_wait_done);
    EXPECT_TRUE(real_wait_done);
    engine->time().set_time_scale(1.0);
    // Game time resumes from about 1.5 and reaches about 2.5, crossing 2.0 once: the wait ends and
    // exactly one more tick fires, with no catching up for the frozen seconds.
    run_seconds(1.0);
    EXPECT_TRUE(game_wait_done);
    EXPECT_EQ(ticks, 2);
}

TEST_F(EngineTest, CancelByNameStopsOnlyThatName) {
    auto& h = engine->create_object("H").add_component<Host>();
    auto& other = engine->create_object("O").add_component<Host>();
    int a = 0, b = 0, c = 0;
    h.invoke_repeating("Fuel", 0.5, 0.5, [&] { ++a; });
    h.invoke("Hide", 1.0, [&] { ++b; });
    other.invoke("Hide", 1.0, [&] { ++c; });
    // At 0.6 s Fuel has fired once, at 0.5, and both Hide calls are still pending for 1.0.
    run_seconds(0.6);
    h.cancel_invoke("Fuel");
    h.cancel_invoke("Hide");
    run_seconds(2.0);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(c, 1);  // same name on another component is untouched
    EXPECT_FALSE(h.is_invoking("Fuel"));
}

TEST_F(EngineTest, RepeatingCallCanCancelItself) {
    auto& h = engine->create_object("H").add_component<Host>();
    int n = 0;
    h.invoke_repeating("Tick", 0.1, 0.1, [&] {
        // Cancels the entry whose callback is running, so the scheduler must cope with its list
        // changing during the call. Without the cancel, about 20 calls would fit into the 2
        // seconds.
        if (++n == 3) h.cancel_invoke("Tick");
    });
    run_seconds(2.0);
    EXPECT_EQ(n, 3);
}

TEST_F(EngineTest, CallsOfADestroyedComponentNeverRun) {
    auto& obj = engine->create_object("H");
    auto& h = obj.add_component<Host>();
    bool ran = false, routine_ran = false;
    h.invoke("Later", 0.5, [&] { ran = true; });
    auto wait = [&]() -> Routine {
        co_await WaitSeconds{0.5};
        routine_ran = true;
    };
    h.start_routine(wait());
    run_seconds(0.2);
    // Both the call and the routine are still pending at 0.2 s. From here on h refers to a
    // destroyed component, so only the local flags are read.
    engine->destroy(obj);
    run_seconds(1.0);
    EXPECT_FALSE(ran);
    EXPECT_FALSE(routine_ran);
}

TEST_F(EngineTest, DeactivationEndsRoutinesButNotNamedCalls) {
    auto& obj = engine->create_object("H");
    auto& h = obj.add_component<Host>();
    bool call = false, routine = false;
    h.invoke("Later", 0.5, [&] { call = true; });
    auto wait = [&]() -> Routine {
        co_await WaitSeconds{0.5};
        routine = true;
    };
    h.start_routine(wait());
    obj.set_active(false);
    run_seconds(1.0);
    EXPECT_TRUE(call);
    EXPECT_FALSE(routine);
}

TEST_F(EngineTest, EndOfFrameWaitResumesAfterEveryOtherStep) {
    std::vector<std::string> trace;
    auto& h = engine->create_object("H").add_component<Host>();
    // This frame runs while h.trace is still null, so its update stays out of the trace.
    runner.run_frames(1);
    h.trace = &trace;
    auto body = [&]() -> Routine {
        trace.push_back("begin");
        co_await WaitEndOfFrame{};
        trace.push_back("end-of-frame");
        co_await WaitNextFrame{};
        trace.push_back("next-frame");
    };
    h.start_routine(body());
    h.invoke("Call", 0.0, [&] { trace.push_back("call"); });
    runner.run_frames(2);
    // The routine runs up to its first wait before the next update. Frame one then gives update,
    // the zero-delay call and end-of-frame; frame two gives update, then next-frame.
    EXPECT_EQ(trace, (std::vector<std::string>{"begin", "update", "call", "end-of-frame", "update",
                                               "next-frame"}));
}

TEST_F(EngineTest, SubRoutinesRunToTheirEndFirst) {
    auto& h = engine->create_object("H").add_component<Host>();
    std::vector<std::string> trace;
    auto inner = [&]() -> Routine {
        trace.push_back("inner-start");
        co_await WaitSeconds{1.0};
        trace.push_back("inner-end");
    };
    auto outer = [&]() -> Routine {
        co_await inner();
        trace.push_back("outer-after");
        co_await WaitUntil{[&] { return engine->time().time() > 2.0; }};
        trace.push_back("condition");
    };
    h.start_routine(outer());
    run_seconds(0.5);
    EXPECT_EQ(trace, (std::vector<std::string>{"inner-start"}));
    // Now at about 1.1 s: the inner wait ended at 1.0 and the outer routine went on to its
    // condition, which turns true once time passes 2.0.
    run_seconds(0.6);
    EXPECT_EQ(trace.back(), "outer-after");
    run_seconds(1.0);
    EXPECT_EQ(trace.back(), "condition");
}

TEST_F(EngineTest, AnErrorEndsTheRoutineWithALogLine) {
    auto& h = engine->create_object("H").add_component<Host>();
    bool after = false;
    auto failing = []() -> Routine {
        co_await WaitNextFrame{};
        throw std::runtime_error("feed is broken");
    };
    auto outer = [&]() -> Routine {
        // The exception passes through this wait into the outer routine, so the line after it
        // never runs, and the whole chain logs once rather than once per routine.
        co_await failing();
        after = true;
    };
    h.start_routine(outer());
    runner.run_frames(3);
    EXPECT_FALSE(after);
    // An ASSERT, because the next check indexes the first line and must not run on an empty log.
    ASSERT_EQ(log_lines.size(), 1u);
    EXPECT_NE(log_lines[0].find("feed is broken"), std::string::npos);
}

TEST_F(EngineTest, FrameTimeIsCappedAndScaled) {
    // A half-second frame advances game time by only 0.1, while the unscaled delta keeps the full
    // 0.5.
    engine->frame(0.5);
    EXPECT_DOUBLE_EQ(engine->time().delta_time(), 0.1);
    EXPECT_DOUBLE_EQ(engine->time().unscaled_delta_time(), 0.5);
    engine->time().set_time_scale(0.5);
    // Under the cap, so only the scale applies: 0.04 * 0.5 = 0.02. Real time sums the raw frames,
    // 0.5 + 0.04 = 0.54.
    engine->frame(0.04);
    EXPECT_DOUBLE_EQ(engine->time().delta_time(), 0.02);
    EXPECT_DOUBLE_EQ(engine->time().real_time(), 0.54);
}

TEST_F(EngineTest, PhysicsStepsFollowTheGameClock) {
    struct Counter : Behaviour<Counter> {
        Counter() : Behaviour(kFixedUpdate) {}
        int steps = 0;
        double dt = 0;
        void fixed_update() override {
            ++steps;
            // Read inside a physics step, delta_time is the fixed step and not the frame's delta.
            dt = time().delta_time();
        }
    };
    auto& c = engine->create_object("C").add_component<Counter>();
    run_seconds(1.0);
    // 50 steps in one game second means a step of 0.02 s, whatever the frame rate.
    EXPECT_EQ(c.steps, 50);
    EXPECT_DOUBLE_EQ(c.dt, Time::kFixedStep);
    engine->time().set_time_scale(0);
    runner.run_frames(60);
    EXPECT_EQ(c.steps, 50);
}

}  // namespace
}  // namespace ondrivel
