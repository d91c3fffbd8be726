// The checkpoint chain and the aeroplane's zone component in the real gameplay scene. Trigger
// and collision events are handed to the components as the physics world would.
#include <gtest/gtest.h>

#include "aircraft/control_mapping.h"
#include "objectives/AeroplaneRoute.h"
#include "objectives/BotPilot.h"
#include "objectives/CheckPoint.h"
#include "objectives/FlightCheckpoint.h"
#include "objectives/StagedGate.h"
#include "objectives/parkPlane.h"
#include "scenes/gameplay_fixture.h"

namespace ondrivel {
namespace {

using test::GameplayTest;

class ObjectivesTest : public GameplayTest {
  protected:
    CheckPoint& chain() { return *engine->find_component<CheckPoint>(); }
    parkPlane& zone() { return *gm->CurrentPlane->get_component<parkPlane>(); }
    GameObject& item(std::size_t i) { return *chain().checkPointObjects[i].get(); }
    std::string banner() const {
        return gm->InstructionText->child(0)->get_component<Text>()->text;
    }
    // A volume of the scene with this tag, made for the test.
    GameObject& volume(const char* tag) {
        auto& v = engine->create_object(std::string("Test") + tag);
        v.set_tag(tag);
        v.add_component<BoxCollider>(Vec3(40.0f), true);
        return v;
    }
};

TEST_F(ObjectivesTest, ChainRevealsInOrderWithItsBanners) {
    fly(2);  // Gate, SSR, Gate, Gate, SSL, Gate, SSR, Gate, Last
    ASSERT_EQ(chain().checkPointObjects.size(), 9u);
    EXPECT_TRUE(item(0).active_self());
    for (std::size_t i = 1; i < 9; ++i) EXPECT_FALSE(item(i).active_self()) << i;

    zone().on_trigger_enter(item(0));
    EXPECT_FALSE(item(0).active_self());
    EXPECT_TRUE(item(1).active_self());
    // Item 1 is a right turn, but the first pass's banner replaces its warning at once.
    EXPECT_EQ(banner(), "Well Done Captain! You are on right way.");
    EXPECT_EQ(count("banner \"Be careful! Sharp turn to the right.\""), 1);
    zone().on_trigger_enter(item(1));
    zone().on_trigger_enter(item(2));
    zone().on_trigger_enter(item(3));
    EXPECT_EQ(banner(), "Be careful! Sharp turn to the left.");
    for (std::size_t i = 4; i < 8; ++i) zone().on_trigger_enter(item(i));
    EXPECT_EQ(banner(), "Please slow down your speed for safe landing.");
    EXPECT_TRUE(chain().lastone);
    transcript.clear();
    zone().on_trigger_enter(item(8));
    EXPECT_EQ(CheckPoint::CheckPointCounter(*engine), 9);
    EXPECT_TRUE(transcript.empty());  // nothing revealed, no banner
}

TEST_F(ObjectivesTest, RingCourseIsWonOnceAtItsTarget) {
    fly(11);  // 4 rings win
    for (std::size_t i = 0; i < 4; ++i) zone().on_trigger_enter(item(i));
    runner.run_frames(1);
    EXPECT_EQ(count("complete "), 1);
    EXPECT_TRUE(chain().Druvowin);
    zone().on_trigger_enter(item(4));
    runner.run_frames(2);
    EXPECT_EQ(count("complete "), 1);
}

TEST_F(ObjectivesTest, ZoneRulesByTag) {
    fly(1);
    auto& runway = volume("OBSTACLE");
    zone().on_trigger_enter(runway);
    EXPECT_TRUE(gm->Brake_Btn->active_self());
    zone().on_trigger_exit(runway);
    EXPECT_FALSE(gm->Brake_Btn->active_self());  // hidden on leaving, however fast

    Collision touchdown;
    touchdown.other = &runway;
    zone().on_collision_enter(touchdown);
    EXPECT_TRUE(gm->MissionContinue);

    // A parking bay wins only below 10 units/s.
    auto& bay = volume("1park");
    auto* body = gm->CurrentPlane->get_component<Rigidbody>();
    body->set_velocity(Vec3(0.0f, 0.0f, 12.0f));
    zone().on_trigger_stay(bay);
    EXPECT_TRUE(gm->MissionContinue);
    body->set_velocity(Vec3(0.0f, 0.0f, 9.5f));
    zone().on_trigger_stay(bay);
    EXPECT_FALSE(gm->MissionContinue);
    EXPECT_FALSE(bay.get_component<BoxCollider>()->enabled());

    // After a win a crash shows no fire.
    auto& hill = volume("Terrain");
    Collision crash;
    crash.other = &hill;
    zone().on_collision_enter(crash);
    EXPECT_FALSE(zone().Fire->active_self());
}

// Over the runway with the controls cut: dropped flat and hard (25 units a second) it is a
// touchdown, dived into it nose first at twice the stall speed it is a crash.
TEST_F(ObjectivesTest, TheRunwayTakesAHardTouchdownButNotADive) {
    struct Case {
        float nose_down_degrees, speed_over_stall, sink;
        bool crash;
    };
    for (const Case c : {Case{2.0f, 1.2f, 25.0f, false}, Case{20.0f, 2.0f, 0.0f, true}}) {
        fly(1);
        GameObject& plane = *gm->CurrentPlane;
        for (Component* input : {static_cast<Component*>(plane.get_component<UserInputScript>()),
                                 static_cast<Component*>(plane.get_component<PilotControls>())})
            input->set_enabled(false);
        auto* model = plane.get_component<Aeroplane>();
        const Quat nose = glm::angleAxis(glm::radians(c.nose_down_degrees), Vec3(1, 0, 0));
        plane.transform().set_position(Vec3(0.0f, 25.0f, -100.0f));
        plane.transform().set_rotation(nose);
        plane.get_component<Rigidbody>()->set_velocity(
            nose * Vec3(0, 0, model->stall_speed() * c.speed_over_stall) - Vec3(0, c.sink, 0));
        runner.run_until([&] { return model->altitude() < 1.0f || !gm->MissionContinue; }, 600);
        runner.run_frames(10);
        EXPECT_EQ(gm->MissionContinue, !c.crash) << c.nose_down_degrees << " degrees nose down";
        EXPECT_EQ(zone().Fire->active_self(), c.crash);
    }
}

TEST_F(ObjectivesTest, WaterThenSeaBedShowsNoFire) {
    fly(7);
    auto& water = volume("WATER");
    zone().on_trigger_enter(water);
    EXPECT_FALSE(gm->MissionContinue);
    auto& bed = volume("Terrain");
    Collision c;
    c.other = &bed;
    zone().on_collision_enter(c);
    EXPECT_FALSE(zone().Fire->active_self());
    EXPECT_EQ(count("failed "), 0);
    run_seconds(6.1);
    EXPECT_EQ(count("failed "), 1);
}

TEST_F(ObjectivesTest, EndPointWinsAndDisablesItsVolume) {
    fly(6);
    auto& end = volume("EndPoint");
    zone().on_trigger_enter(end);
    EXPECT_FALSE(gm->MissionContinue);
    EXPECT_FALSE(end.get_component<BoxCollider>()->enabled());
    auto& hill = volume("Terrain");
    Collision c;
    c.other = &hill;
    zone().on_collision_enter(c);
    EXPECT_FALSE(zone().Fire->active_self());
    run_seconds(2.1);
    EXPECT_TRUE(active("MC_Panel"));
}

// The race is won by being first at the finish; on a chase the end point is the target's, and
// only the emptied bar arrests it.
TEST_F(ObjectivesTest, PlayerAtAnEndPointWinsTheRaceButNotTheChase) {
    for (int level : {3, 9, 12}) {
        SCOPED_TRACE("level " + std::to_string(level));
        fly(level);
        transcript.clear();
        GameObject* end = engine->find_with_tag("EndPoint");
        ASSERT_TRUE(end);
        zone().on_trigger_enter(*end);
        const bool wins = level == 3;
        EXPECT_EQ(gm->MissionContinue, !wins);
        EXPECT_EQ(end->get_component<BoxCollider>()->enabled(), !wins);
        EXPECT_EQ(zone().once, wins);
        run_seconds(2.1);
        EXPECT_EQ(count("complete "), wins ? 1 : 0);
        if (!wins) {
            // The target still escapes there.
            engine->find_component<AeroplaneRoute>()->on_trigger_enter(*end);
            run_seconds(4.1);
            EXPECT_EQ(gm->failure_cause, FailureCause::TargetEscaped);
            EXPECT_TRUE(active("MF_Panel"));
        }
    }
}

TEST_F(ObjectivesTest, CrashShowsFireAndFailsLater) {
    fly(1);
    auto& hill = volume("Terrain");
    Collision c;
    c.other = &hill;
    zone().on_collision_enter(c);
    EXPECT_TRUE(zone().Fire->active_self());
    EXPECT_FALSE(gm->CurrentPlane->get_component<ControlMapping>()->enabled());
    run_seconds(4.1);
    EXPECT_TRUE(active("MF_Panel"));
}

TEST_F(ObjectivesTest, VanishingRingOnlyForAeroplanes) {
    fly(1);
    auto& ring = engine->create_object("Vanish");
    ring.add_component<disapearRing>();
    engine->create_object("Child", &ring);
    auto& bird = engine->create_object("Bird");
    ring.get_component<disapearRing>()->on_trigger_enter(bird);
    EXPECT_TRUE(ring.active_self());
    ring.get_component<disapearRing>()->on_trigger_enter(*gm->CurrentPlane);
    EXPECT_FALSE(ring.active_self());
    EXPECT_FALSE(ring.child(0)->active_in_hierarchy());
}

// The staged checkpoints of a course: all dormant but the next, which grows and turns; a passed
// one holds a second and shrinks away, and the one after it wakes.
TEST_F(ObjectivesTest, StagedCheckpointsFollowTheChain) {
    fly(15);
    std::vector<StagedGate*> gates;
    for (std::size_t i = 0; i < chain().checkPointObjects.size(); ++i) {
        StagedGate* found = nullptr;
        for (auto* g : engine->find_components<StagedGate>())
            if (g->item.get() == &item(i)) found = g;
        ASSERT_TRUE(found) << "no staged checkpoint for item " << i;
        gates.push_back(found);
    }
    using S = FlightCheckpoint::State;
    auto state = [&](std::size_t i) { return gates[i]->checkpoint->crtState; };
    EXPECT_EQ(state(0), S::Active);
    for (std::size_t i = 1; i < gates.size(); ++i) EXPECT_EQ(state(i), S::Inactive) << i;

    zone().on_trigger_enter(item(0));
    runner.run_frames(1);
    EXPECT_EQ(state(0), S::Disabled);
    EXPECT_EQ(state(1), S::Active);
    EXPECT_EQ(state(2), S::Inactive);
    // Still full size through the hold, then gone after the 1.2 s shrink.
    run_seconds(0.9);
    EXPECT_FLOAT_EQ(gates[0]->transform().local_scale().x, 1.0f);
    run_seconds(1.4);
    EXPECT_FLOAT_EQ(gates[0]->transform().local_scale().x, 0.0f);
    EXPECT_NEAR(gates[1]->checkpoint->InnerRing->transform().local_scale().x, 1.0f, 1e-4f);
}

// ---- the computer-flown aeroplane ----

// A pilot that only remembers its target: the route's logic without flight.
class RecordingPilot : public Behaviour<RecordingPilot, ComputerPilot> {
  public:
    void set_target(GameObject* t) override { target_ = Ref<GameObject>(t); }
    GameObject* target() const override { return target_.get(); }
    void visit_refs(RefVisitor& v) override { v(target_); }

  private:
    Ref<GameObject> target_;
};

class RouteTest : public test::EngineTest {
  protected:
    // Waypoints 150 units apart along +Z; the aeroplane at the origin.
    AeroplaneRoute& route(int count) {
        auto& plane = engine->create_object("AI");
        pilot = &plane.add_component<RecordingPilot>();
        auto& r = plane.add_component<AeroplaneRoute>();
        for (int i = 0; i < count; ++i) {
            auto& w = engine->create_object("Waypoint" + std::to_string(i));
            w.transform().set_position(Vec3(0.0f, 0.0f, 150.0f * static_cast<float>(i + 1)));
            r.waypoints.push_back(w);
        }
        r.awake();  // the waypoints were added after its creation step
        return r;
    }
    RecordingPilot* pilot = nullptr;
};

TEST_F(RouteTest, CloseWaypointIsNotTakenInPassing) {
    auto& r = route(3);
    EXPECT_EQ(pilot->target(), r.waypoints[0].get());
    r.fixed_update();  // 150 from waypoint 0: advance
    EXPECT_EQ(r.CurrentWayPoint, 1);
    EXPECT_EQ(pilot->target(), r.waypoints[1].get());
    EXPECT_TRUE(r.callonce);
    // Waypoint 1 is 300 away; move within 200 of it at once: the lock holds the advance.
    r.transform().set_position(Vec3(0.0f, 0.0f, 200.0f));
    r.fixed_update();
    EXPECT_FLOAT_EQ(r.distanceBtwAIagentandPosition, 100.0f);
    EXPECT_EQ(r.CurrentWayPoint, 1);
    run_seconds(4.9);
    r.fixed_update();
    EXPECT_EQ(r.CurrentWayPoint, 1);
    run_seconds(0.2);
    r.fixed_update();
    EXPECT_EQ(r.CurrentWayPoint, 2);
}

TEST_F(RouteTest, EndOfRouteClearsTheTargetAndRepeatsEveryFiveSeconds) {
    auto& r = route(1);
    r.transform().set_position(Vec3(0.0f, 0.0f, 100.0f));
    int advances = 0;
    for (int frame = 0; frame < 60 * 11; ++frame) {  // 11 s within 200 of the last waypoint
        const bool locked = r.callonce;
        r.fixed_update();
        if (r.callonce && !locked) ++advances;
        run_seconds(1.0 / 60.0);
    }
    EXPECT_EQ(r.CurrentWayPoint, 0);
    EXPECT_EQ(pilot->target(), nullptr);
    EXPECT_EQ(advances, 3);  // at 0, 5 and 10 s
}

TEST_F(ObjectivesTest, ComputerAeroplaneRegistersByLevel) {
    struct Case {
        int level;
        bool watched;
        float range;
        bool health;
    } cases[] = {
        {1, false, 0, false}, {3, false, 0, false}, {6, true, 1000, false}, {12, true, 1200, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        fly(c.level);
        auto* route = engine->find_component<AeroplaneRoute>();
        EXPECT_EQ(route != nullptr, c.level != 1);
        EXPECT_EQ(gm->StartCalculatingDistance, c.watched);
        EXPECT_EQ(gm->DistanceText->active_self(), c.watched);
        EXPECT_EQ(gm->HealthBar->active_self(), c.health);
        if (c.watched) {
            EXPECT_EQ(gm->Range, c.range);
            ASSERT_TRUE(route);
            EXPECT_EQ(gm->Opponent.get(), &route->game_object());
            EXPECT_EQ(route->missionNo, c.level);
        } else {
            EXPECT_EQ(gm->Opponent.get(), nullptr);
        }
    }
}

TEST_F(ObjectivesTest, OpponentAtAnEndPointLosesRaceAndChaseOnly) {
    for (int level : {3, 6, 12}) {
        SCOPED_TRACE("level " + std::to_string(level));
        fly(level);
        transcript.clear();
        auto& route = *engine->find_component<AeroplaneRoute>();
        auto& ring = volume("ring");
        route.on_trigger_enter(ring);
        EXPECT_TRUE(gm->MissionContinue);
        if (level == 12) {
            // Almost arrested: the bar does not save a mission the target escapes.
            gm->session().target_health = 0.01f;
        }
        route.on_trigger_enter(volume("EndPoint"));
        const bool loses = level == 3 || level == 9 || level == 12;
        EXPECT_EQ(gm->MissionContinue, !loses);
        run_seconds(4.1);
        EXPECT_EQ(count("failed "), loses ? 1 : 0);
        if (loses) {
            EXPECT_EQ(gm->failure_cause,
                      level == 3 ? FailureCause::RivalFirst : FailureCause::TargetEscaped);
        }
    }
}

// A player who never takes off: the rival wins the race, the escort and the target fly off.
TEST_F(ObjectivesTest, DawdlingLosesRaceEscortAndChase) {
    for (int level : {3, 6, 9}) {
        SCOPED_TRACE("level " + std::to_string(level));
        fly(level);
        transcript.clear();
        const double start = engine->time().time();
        auto& route = *engine->find_component<AeroplaneRoute>();
        runner.run_until([&] { return active("MF_Panel"); }, 60 * 150);
        EXPECT_EQ(count("failed "), 1);
        if (level == 3) {
            // The rival flew its whole route into the finish.
            EXPECT_EQ(route.CurrentWayPoint, static_cast<int>(route.waypoints.size()) - 1);
            EXPECT_LT(gm->distance, 1.0f);  // nothing was watched
            EXPECT_EQ(gm->failure_cause, FailureCause::RivalFirst);
        } else {
            EXPECT_GT(gm->distance, gm->Range);
            EXPECT_FALSE(gm->DistanceText->active_self());
            EXPECT_LT(engine->time().time() - start, 60.0);
            EXPECT_EQ(gm->failure_cause, FailureCause::TooFar);
        }
    }
}

// A pursuer that drains the bar to well under a fifth and then drops back out of the 250 units
// lets the target reach its end point: the nearly arrested terrorist escapes all the same.
TEST_F(ObjectivesTest, DroppingBackWithTheBarAlmostEmptyLetsTheTargetEscape) {
    fly(12);
    auto& pilot = gm->CurrentPlane->add_component<BotPilot>();
    auto* fill = gm->HealthBar->child(0)->get_component<UiImage>();
    runner.run_until([&] { return fill->fill_amount() < 0.4f || !gm->MissionContinue; }, 60 * 200);
    ASSERT_TRUE(gm->MissionContinue);
    // Slowing down takes a while: the bar goes on draining until the gap opens past 250.
    pilot.pursuit_distance = 600.0f;  // well inside the leash, well outside the drain
    runner.run_until([&] { return active("MF_Panel") || active("MC_Panel"); }, 60 * 400);
    EXPECT_TRUE(active("MF_Panel"));
    EXPECT_EQ(count("complete "), 0);
    EXPECT_EQ(gm->failure_cause, FailureCause::TargetEscaped);
    EXPECT_GT(fill->fill_amount(), 0.0f);
    EXPECT_LT(fill->fill_amount(), 0.15f);
}

TEST_F(ObjectivesTest, OpponentAtAnEndPointAfterTheEndDoesNothing) {
    fly(9);
    gm->Mission_Complete();
    engine->find_component<AeroplaneRoute>()->on_trigger_enter(volume("EndPoint"));
    run_seconds(4.1);
    EXPECT_EQ(count("failed "), 0);
    EXPECT_TRUE(active("MC_Panel"));
}

}  // namespace
}  // namespace ondrivel
