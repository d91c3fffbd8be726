// The staged checkpoint's states and animation timings, on a checkpoint with its two rings.
#include "objectives/FlightCheckpoint.h"

#include <gtest/gtest.h>

#include "support/engine_fixture.h"

namespace ondrivel {
namespace {

class FlightCheckpointTest : public test::EngineTest {
  protected:
    FlightCheckpointTest() {
        auto& root = engine->create_object("Checkpoint");
        auto& outer = engine->create_object("OuterRing", &root);
        auto& inner = engine->create_object("InnerRing", &root);
        cp = &root.add_component<FlightCheckpoint>();
        cp->OuterRing = outer;
        cp->InnerRing = inner;
        cp->SetNextState(true);
        runner.run_frames(1);
    }
    float inner_scale() const { return cp->InnerRing->transform().local_scale().x; }
    float scale() const { return cp->transform().local_scale().x; }
    float outer_turn() const {
        return euler_from_quat(cp->OuterRing->transform().local_rotation()).z;
    }
    FlightCheckpoint* cp = nullptr;
};

TEST_F(FlightCheckpointTest, GrowsThenTurnsThenHoldsAndShrinks) {
    EXPECT_EQ(cp->crtState, FlightCheckpoint::State::Inactive);
    EXPECT_FLOAT_EQ(inner_scale(), 0.55f);
    EXPECT_FLOAT_EQ(cp->InnerRing->transform().local_scale().z, 1.01f * 0.55f);
    cp->SetNextState(false);
    EXPECT_EQ(cp->crtState, FlightCheckpoint::State::Active);
    EXPECT_FLOAT_EQ(cp->anim, 1.0f);
    run_seconds(0.6);  // half-way through the grow
    EXPECT_NEAR(inner_scale(), 0.775f, 0.01f);
    EXPECT_NEAR(outer_turn(), 0.0f, 1e-3f);
    run_seconds(0.65);  // grown: 1.2 s
    EXPECT_NEAR(inner_scale(), 1.0f, 1e-4f);
    run_seconds(1.0);  // turning at 45 degrees per second since 1.2 s, the rings opposite ways
    EXPECT_NEAR(outer_turn(), 45.0f * 1.05f, 1.0f);
    EXPECT_NEAR(euler_from_quat(cp->InnerRing->transform().local_rotation()).z,
                360.0f - 45.0f * 1.05f, 1.0f);

    cp->SetNextState(false);
    EXPECT_EQ(cp->crtState, FlightCheckpoint::State::Disabled);
    const float turned = outer_turn();
    run_seconds(0.95);  // the hold: full size, rings still
    EXPECT_FLOAT_EQ(scale(), 1.0f);
    EXPECT_FLOAT_EQ(outer_turn(), turned);
    run_seconds(0.65);  // 0.6 s into the 1.2 s shrink
    EXPECT_NEAR(scale(), 0.5f, 0.03f);
    run_seconds(0.7);
    EXPECT_FLOAT_EQ(scale(), 0.0f);
    cp->SetNextState(false);  // Disabled stays Disabled
    EXPECT_EQ(cp->crtState, FlightCheckpoint::State::Disabled);
    EXPECT_LE(cp->anim, 0.0f);

    cp->SetNextState(true);  // shrunk to nothing: full size again at once
    EXPECT_EQ(cp->crtState, FlightCheckpoint::State::Inactive);
    EXPECT_EQ(cp->transform().local_scale(), Vec3(1.0f, 1.0f, 1.01f));
    EXPECT_FLOAT_EQ(inner_scale(), 0.55f);
    EXPECT_NEAR(outer_turn(), 0.0f, 1e-3f);
    EXPECT_FLOAT_EQ(cp->anim, 0.0f);
}

TEST_F(FlightCheckpointTest, SteppedBeforeTheGrowFinishedKeepsTheInnerRingsSize) {
    cp->SetNextState(false);
    run_seconds(0.3);
    const float reached = inner_scale();
    EXPECT_GT(reached, 0.55f);
    EXPECT_LT(reached, 1.0f);
    cp->SetNextState(false);
    EXPECT_EQ(cp->crtState, FlightCheckpoint::State::Disabled);
    EXPECT_FLOAT_EQ(cp->anim, 1.0f);
    run_seconds(2.5);
    EXPECT_FLOAT_EQ(inner_scale(), reached);
}

// One long frame (a stall) takes anim below 0: the scale comes from the clamped value.
TEST_F(FlightCheckpointTest, AStallClampsTheScale) {
    cp->SetNextState(false);
    cp->animate(1.5f);
    EXPECT_LT(cp->anim, 0.0f);
    EXPECT_FLOAT_EQ(inner_scale(), 1.0f);
    cp->SetNextState(false);
    cp->anim = 0.3f;  // inside the shrink
    cp->animate(1.5f);
    EXPECT_LT(cp->anim, 0.0f);
    EXPECT_FLOAT_EQ(scale(), 0.0f);
}

}  // namespace
}  // namespace ondrivel
