// A mission's rules on their own: no scene and no engine; the ticks and the aeroplane's
// readings are given by hand, and the events are read back in order.
#include "mission/MissionSession.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace ondrivel {

using Kind = MissionEvent::Kind;

// So that a list of events that differs prints as names.
void PrintTo(Kind kind, std::ostream* os) {
    static const char* const names[] = {
        "FuelBurnt", "EngineCut", "Completed",    "Succeeded",   "Crashed",
        "Splashed",  "Failed",    "DistanceRead", "LeashBroken", "TargetHealth",
    };
    *os << names[static_cast<int>(kind)];
}

namespace {

constexpr double kFrame = 1.0 / 60.0;

// A session opened as the controller opens it: the level's time limit, then begin().
class Session : public MissionSession {
  public:
    explicit Session(int level, std::int32_t time_limit = -1) {
        LevelTime = time_limit >= 0 ? time_limit : MissionCatalogue::find(level)->time_limit;
        begin(level);
    }
    // The events since the last call.
    std::vector<MissionEvent> take() { return std::exchange(events_, {}); }
    std::vector<Kind> take_kinds() {
        std::vector<Kind> kinds;
        for (const MissionEvent& e : take()) kinds.push_back(e.kind);
        return kinds;
    }

  protected:
    void on_mission_event(const MissionEvent& e) override { events_.push_back(e); }

  private:
    std::vector<MissionEvent> events_;
};

std::string two_digits(long n) {
    return (n < 10 ? "0" : "") + std::to_string(n);
}

TEST(MissionSessionTest, FuelClockOfA340SecondLevel) {
    Session s(1);
    ASSERT_EQ(s.LevelTime, 340);
    EXPECT_FLOAT_EQ(s.ValueToMinus, 1.0f / 340.0f);
    EXPECT_TRUE(s.MissionContinue);
    std::vector<std::string> readouts{""};  // by tick
    int warned_at = 0, cut_at = 0;
    for (int tick = 1; tick <= 341; ++tick) {
        SCOPED_TRACE("tick " + std::to_string(tick));
        s.tick();
        const auto events = s.take();
        ASSERT_EQ(events.size(), 1u);
        const MissionEvent& e = events[0];
        if (tick == 341) {
            EXPECT_EQ(e.kind, Kind::EngineCut);
            cut_at = tick;
            break;
        }
        ASSERT_EQ(e.kind, Kind::FuelBurnt);
        EXPECT_EQ(s.LevelTime, 340 - tick);
        // A 340th of the gauge a tick, its counter in whole percent.
        const double left = (340.0 - tick) / 340.0;
        EXPECT_NEAR(s.fuel_fill, left, 1e-4);
        EXPECT_EQ(e.value, s.fuel_fill);
        EXPECT_EQ(e.readout, two_digits(std::lround(left * 100.0)));
        EXPECT_EQ(e.above_reserve, tick < 272);
        if (e.low_fuel_warning) {
            EXPECT_EQ(warned_at, 0) << "warned twice";
            warned_at = tick;
        }
        readouts.push_back(e.readout);
    }
    EXPECT_EQ(warned_at, 272);
    EXPECT_EQ(cut_at, 341);
    const std::pair<int, const char*> read[] = {{1, "100"},  {2, "99"},   {170, "50"}, {271, "20"},
                                                {272, "20"}, {339, "00"}, {340, "00"}};
    for (const auto& [tick, text] : read)
        EXPECT_EQ(readouts[static_cast<std::size_t>(tick)], text) << "tick " << tick;
    EXPECT_TRUE(s.once);
    EXPECT_TRUE(s.engine_cut);
    EXPECT_EQ(s.fuel_fill, 0.0f);
    // The cut alone ends nothing: the aeroplane glides on.
    EXPECT_TRUE(s.MissionContinue);
    EXPECT_EQ(s.outcome(), MissionOutcome::Running);
}

TEST(MissionSessionTest, TheLowFuelWarningComesOnceAndTheColourFollowsTheReserve) {
    Session s(1);
    struct Step {
        float fill_before;  // set by hand, as a tool might
        bool above_reserve;
        bool warning;
    } steps[] = {
        {0.9f, true, false},
        {0.2f + 0.5f / 340.0f, false, true},  // the tick that crosses the reserve
        {0.15f, false, false},
        {0.6f, true, false},   // above it again: back to white
        {0.1f, false, false},  // below again: no second warning
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.fill_before);
        s.fuel_fill = step.fill_before;
        s.tick();
        const auto events = s.take();
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].above_reserve, step.above_reserve);
        EXPECT_EQ(events[0].low_fuel_warning, step.warning);
    }
    EXPECT_TRUE(s.once);
}

// A level without a row keeps the scene's time limit, 0: the first tick cuts the engine.
TEST(MissionSessionTest, NoFuelCutsTheEngineAtTheFirstTick) {
    Session s(21, 0);
    s.tick();
    EXPECT_EQ(s.take_kinds(), std::vector<Kind>{Kind::EngineCut});
    EXPECT_TRUE(s.engine_cut);
    EXPECT_EQ(s.fuel_fill, 0.0f);
}

// The clock runs on while the success panel is due and stops once a result is shown.
TEST(MissionSessionTest, TheClockStopsWhileAResultIsShown) {
    struct Case {
        const char* what;
        std::function<void(Session&)> end;
        bool ticking_after;
    } cases[] = {
        {"success due", [](Session& s) { s.complete(); }, true},
        {"crash due", [](Session& s) { s.crash(); }, true},
        {"success shown",
         [](Session& s) {
             s.complete();
             s.show_success();
         },
         false},
        {"failure shown", [](Session& s) { s.fail(); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Session s(1);
        c.end(s);
        s.take();
        s.tick();
        EXPECT_EQ(s.take().size(), c.ticking_after ? 1u : 0u);
        EXPECT_EQ(s.LevelTime, c.ticking_after ? 339 : 340);
    }
}

TEST(MissionSessionTest, SuccessIsTakenOnceAndPaysOnce) {
    Session s(3);
    s.StartCalculatingDistance = true;
    s.fuel_fill = 0.01f;  // the race pays three stars even with an almost empty tank
    s.complete();
    s.complete();
    EXPECT_EQ(s.take_kinds(), std::vector<Kind>{Kind::Completed});
    EXPECT_FALSE(s.MissionContinue);
    EXPECT_TRUE(s.success_pending());
    EXPECT_EQ(s.outcome(), MissionOutcome::Running);
    s.show_success();
    s.show_success();
    const auto shown = s.take();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, Kind::Succeeded);
    EXPECT_EQ(shown[0].stars, 3);
    EXPECT_EQ(s.outcome(), MissionOutcome::Succeeded);
    EXPECT_FALSE(s.StartCalculatingDistance);
    // Nothing ends it again.
    s.crash();
    s.splash();
    s.complete();
    EXPECT_TRUE(s.take().empty());
    EXPECT_EQ(s.failure_cause, FailureCause::None);
}

TEST(MissionSessionTest, StarsByTheLevelsRule) {
    struct Case {
        int level;
        float fuel;
        float farthest;  // from the escorted aeroplane
        int stars;
    } cases[] = {
        {1, 0.9f, 0.0f, 3},    {1, 0.2f, 0.0f, 2},    {1, 0.15f, 0.0f, 2},  {1, 0.1f, 0.0f, 1},
        {1, 0.0f, 0.0f, 1},    {3, 0.0f, 0.0f, 3},    {6, 0.0f, 349.0f, 3}, {6, 1.0f, 350.0f, 2},
        {19, 1.0f, 399.0f, 2}, {19, 1.0f, 400.0f, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level) + " fuel " + std::to_string(c.fuel) +
                     " farthest " + std::to_string(c.farthest));
        Session s(c.level);
        s.Range = 1000.0f;
        s.fuel_fill = c.fuel;
        // The farthest reading decides, not the last.
        s.watch_distance(c.farthest, kFrame);
        s.watch_distance(c.farthest / 2.0f, kFrame);
        EXPECT_EQ(s.MaxDistance, c.farthest);
        s.complete();
        s.show_success();
        const auto events = s.take();
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(events.back().kind, Kind::Succeeded);
        EXPECT_EQ(events.back().stars, c.stars);
    }
}

TEST(MissionSessionTest, EachWayToLoseAndItsCause) {
    struct Case {
        const char* what;
        int level;
        std::vector<Kind> events;
        FailureCause cause;
        bool still_open;
        std::function<void(Session&)> lose;  // as the controller and the objectives call it
    } cases[] = {
        {"crash",
         1,
         {Kind::Crashed, Kind::Failed},
         FailureCause::Crashed,
         false,
         [](Session& s) {
             s.crash();
             s.fail();  // 4 s later
         }},
        {"water",
         7,
         {Kind::Splashed, Kind::Failed},
         FailureCause::Water,
         false,
         [](Session& s) {
             s.splash();
             s.fail();  // 6 s later
         }},
        {"rival first",
         3,
         {Kind::Crashed, Kind::Failed},
         FailureCause::RivalFirst,
         false,
         [](Session& s) {
             s.set_failure_cause(FailureCause::RivalFirst);
             s.crash();
             s.fail();
         }},
        {"target escaped",
         9,
         {Kind::Crashed, Kind::Failed},
         FailureCause::TargetEscaped,
         false,
         [](Session& s) {
             s.set_failure_cause(FailureCause::TargetEscaped);
             s.crash();
             s.fail();
         }},
        {"too far",
         6,
         {Kind::DistanceRead, Kind::DistanceRead, Kind::Failed, Kind::LeashBroken},
         FailureCause::TooFar,
         true,
         [](Session& s) {
             s.Range = 1000.0f;
             s.StartCalculatingDistance = true;
             s.watch_distance(1000.0f, kFrame);  // at the leash is still inside
             s.watch_distance(1000.5f, kFrame);
         }},
        {"out of fuel",
         1,
         {Kind::EngineCut, Kind::Failed},
         FailureCause::OutOfFuel,
         false,
         [](Session& s) {
             s.LevelTime = 0;
             s.tick();
             s.watch_rest(0.0f, 1.5);
             s.watch_rest(0.0f, 1.5);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Session s(c.level);
        c.lose(s);
        const auto events = s.take();
        std::vector<Kind> kinds;
        for (const MissionEvent& e : events) kinds.push_back(e.kind);
        EXPECT_EQ(kinds, c.events);
        // Every event of a losing mission carries the cause as it stands.
        for (const MissionEvent& e : events) {
            if (e.kind == Kind::Crashed || e.kind == Kind::Splashed || e.kind == Kind::Failed) {
                EXPECT_EQ(e.cause, c.cause);
            }
        }
        EXPECT_EQ(s.failure_cause, c.cause);
        EXPECT_EQ(s.outcome(), MissionOutcome::Failed);
        EXPECT_FALSE(s.failure_pending());
        EXPECT_EQ(s.MissionContinue, c.still_open);
        EXPECT_FALSE(s.StartCalculatingDistance);
    }
}

TEST(MissionSessionTest, AfterACrashOrASplashNothingElseEndsTheMission) {
    struct Case {
        const char* what;
        void (MissionSession::*end)();
        FailureCause cause;
    } cases[] = {{"crash", &MissionSession::crash, FailureCause::Crashed},
                 {"water", &MissionSession::splash, FailureCause::Water}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Session s(7);
        (s.*c.end)();
        s.take();
        EXPECT_TRUE(s.failure_pending());
        s.complete();
        s.crash();
        s.splash();
        s.set_failure_cause(FailureCause::TooFar);
        EXPECT_TRUE(s.take().empty());
        // The failure due comes with the first cause.
        s.fail();
        const auto failed = s.take();
        ASSERT_EQ(failed.size(), 1u);
        EXPECT_EQ(failed[0].cause, c.cause);
    }
}

TEST(MissionSessionTest, AFailureNeitherNeedsNorClosesAnOpenMission) {
    Session s(1);
    s.fail();
    s.fail();
    EXPECT_EQ(s.take_kinds(), (std::vector<Kind>{Kind::Failed, Kind::Failed}));
    EXPECT_TRUE(s.MissionContinue);
    EXPECT_EQ(s.failure_cause, FailureCause::None);  // the panel gives no reason

    Session closed(1);
    closed.complete();
    closed.fail();
    EXPECT_EQ(closed.take_kinds(), (std::vector<Kind>{Kind::Completed, Kind::Failed}));
    EXPECT_FALSE(closed.MissionContinue);
}

// Lost by the leash, the mission stays open: a later crash fails it once more, and a later
// success still opens the success panel.
TEST(MissionSessionTest, AfterTheLeashBreaksACrashOrASuccessStillCounts) {
    auto broken = [] {
        Session s(6);
        s.Range = 1000.0f;
        s.StartCalculatingDistance = true;
        s.watch_distance(1200.0f, kFrame);
        s.take();
        return s;
    };
    Session crashed = broken();
    crashed.crash();
    crashed.fail();
    EXPECT_EQ(crashed.take_kinds(), (std::vector<Kind>{Kind::Crashed, Kind::Failed}));
    EXPECT_EQ(crashed.failure_cause, FailureCause::TooFar);

    Session won = broken();
    won.complete();
    won.show_success();
    const auto events = won.take();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].kind, Kind::Succeeded);
    EXPECT_EQ(events[1].stars, 1);  // 1200 away at the worst
    EXPECT_EQ(won.outcome(), MissionOutcome::Succeeded);
}

TEST(MissionSessionTest, OutOfFuelOnlyAtRestAfterTheEngineCut) {
    Session s(1);
    s.watch_rest(0.0f, 10.0);  // standing with fuel left is waiting on the runway
    EXPECT_TRUE(s.take().empty());
    s.LevelTime = 0;
    s.tick();
    s.take();
    for (int i = 0; i < 5; ++i) s.watch_rest(0.0f, 0.5);  // 2.5 s at rest
    s.watch_rest(MissionSession::kRestSpeed, 0.5);        // rolling starts the count again
    for (int i = 0; i < 5; ++i) s.watch_rest(0.4f, 0.5);
    EXPECT_TRUE(s.take().empty());
    s.watch_rest(0.0f, 0.5);  // 3 s at rest
    EXPECT_EQ(s.take_kinds(), std::vector<Kind>{Kind::Failed});
    EXPECT_EQ(s.failure_cause, FailureCause::OutOfFuel);

    // Stopped in a bay after the cut: won, not out of fuel.
    Session landed(1, 0);
    landed.tick();
    landed.complete();
    landed.watch_rest(0.0f, 10.0);
    EXPECT_EQ(landed.take_kinds(), (std::vector<Kind>{Kind::EngineCut, Kind::Completed}));
}

TEST(MissionSessionTest, TheChaseBarDrainsCloseByGameTimeAndWinsWhenEmpty) {
    struct Case {
        int level;
        float at;
        double seconds;
        float drained;
    } cases[] = {
        {9, 249.0f, kFrame, 0.0006f},
        {12, 100.0f, 0.5, 30 * 0.0006f},  // by game time, not by frame
        {9, 250.0f, kFrame, 0.0f},
        {9, 1199.0f, kFrame, 0.0f},
        {6, 100.0f, kFrame, 0.0f},  // the escorted aeroplane has no bar
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level) + " at " + std::to_string(c.at));
        Session s(c.level);
        s.Range = 1200.0f;
        s.watch_distance(c.at, c.seconds);
        EXPECT_NEAR(1.0f - s.target_health, c.drained, 1e-6f);
        const auto events = s.take();
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(events[0].kind, Kind::DistanceRead);
        EXPECT_EQ(events[0].value, c.at);
        if (c.drained > 0.0f) {
            ASSERT_EQ(events.size(), 2u);
            EXPECT_EQ(events[1].kind, Kind::TargetHealth);
            EXPECT_EQ(events[1].value, s.target_health);
        } else {
            EXPECT_EQ(events.size(), 1u);
        }
        EXPECT_TRUE(s.MissionContinue);
    }

    Session s(9);
    s.Range = 1200.0f;
    s.target_health = 0.0004f;
    s.watch_distance(100.0f, kFrame);
    EXPECT_EQ(s.take_kinds(),
              (std::vector<Kind>{Kind::DistanceRead, Kind::TargetHealth, Kind::Completed}));
    EXPECT_EQ(s.target_health, 0.0f);
    // Empty wins whatever the distance, and only once.
    s.watch_distance(600.0f, kFrame);
    EXPECT_EQ(s.take_kinds(), std::vector<Kind>{Kind::DistanceRead});
    EXPECT_TRUE(s.success_pending());
}

}  // namespace
}  // namespace ondrivel
