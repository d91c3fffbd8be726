// A swinging gate: where it is through its swing, and that it waits while the game is paused.
#include "objectives/GateSway.h"

#include <gtest/gtest.h>

#include "platform/time.h"
#include "support/engine_fixture.h"

namespace ondrivel {
namespace {

class GateSwayTest : public test::EngineTest {
  protected:
    GateSwayTest() {
        gate = &engine->create_object("Gate");
        gate->transform().set_position(Vec3(100.0f, 200.0f, 300.0f));
        checkpoint = &engine->create_object("StagedCheckpoint");
        checkpoint->transform().set_position(Vec3(100.0f, 200.0f, 300.0f));
        auto& swing = engine->create_object("GateSway");
        sway = &swing.add_component<GateSway>();
        sway->offset = Vec3(40.0f, 10.0f, 0.0f);
        sway->period = 8.0f;
        sway->moved.push_back(*gate);
        sway->moved.push_back(*checkpoint);
        runner.run_frames(1);
    }
    Vec3 at() const { return gate->transform().position(); }
    GameObject* gate = nullptr;
    GameObject* checkpoint = nullptr;
    GateSway* sway = nullptr;
};

TEST_F(GateSwayTest, SwingsOutAndBackWithItsCheckpoint) {
    const Vec3 home(100.0f, 200.0f, 300.0f);
    struct Case {
        double t;   // seconds since the start
        float out;  // share of the offset
    } cases[] = {{2.0, 1.0f}, {4.0, 0.0f}, {6.0, -1.0f}, {8.0, 0.0f}, {9.0, 0.7071f}};
    double now = 0.0;
    for (const auto& c : cases) {
        SCOPED_TRACE("t=" + std::to_string(c.t));
        run_seconds(c.t - now);
        now = c.t;
        const Vec3 expected = home + sway->offset * c.out;
        // Within one physics step of the swing.
        EXPECT_NEAR(at().x, expected.x, 1.2f);
        EXPECT_NEAR(at().y, expected.y, 0.3f);
        EXPECT_EQ(at().z, home.z);
        EXPECT_EQ(checkpoint->transform().position(), at());
    }
}

// What the test pilot aims at: where the swing will have put the gate, for the moved objects
// only.
TEST_F(GateSwayTest, PredictsWhereItsObjectsWillBe) {
    run_seconds(1.0);
    const auto ahead = sway->predict(*gate, 1.0);  // 2 s in: the far end
    ASSERT_TRUE(ahead);
    EXPECT_NEAR(ahead->x, 140.0f, 0.5f);
    EXPECT_NEAR(ahead->y, 210.0f, 0.2f);
    const auto now = sway->predict(*checkpoint, 0.0);
    ASSERT_TRUE(now);
    EXPECT_NEAR(now->x, at().x, 1.2f);
    EXPECT_FALSE(sway->predict(engine->create_object("StillGate"), 1.0));
}

TEST_F(GateSwayTest, StandsStillWhilePaused) {
    run_seconds(1.0);
    const Vec3 before = at();
    engine->time().set_time_scale(0.0);
    runner.run_frames(120);
    EXPECT_EQ(at(), before);
    engine->time().set_time_scale(1.0);
    run_seconds(1.0);
    EXPECT_GT(at().x, before.x + 5.0f);  // on toward the far end at 2 s
}

}  // namespace
}  // namespace ondrivel
