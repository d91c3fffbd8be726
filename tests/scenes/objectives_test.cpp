// The checkpoint chain and the aeroplane's zone component in the real gameplay scene. Trigger
// and collision events are handed to the components as the physics world would.
#include <gtest/gtest.h>

#include "mission/ControlMapping.h"
#include "objectives/CheckPoint.h"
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

}  // namespace
}  // namespace ondrivel
