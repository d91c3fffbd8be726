// The staged checkpoint's states and animation timings, on a checkpoint with its two rings.
#include "objectives/FlightCheckpoint.h"

#include <gtest/gtest.h>

#include "platform/trace.h"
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

// With a trace installed, each state entered and each part of the animation done is one line,
// with the look at that moment; a stepped-early or stalled checkpoint says what it reached.
class RecordedTrace : public Trace {
  public:
    void line(const std::string& kind, const std::string& details) override {
        lines.push_back(kind + " " + details);
    }
    std::vector<std::string> lines;
};

TEST_F(FlightCheckpointTest, TracesEachStateAndEachStepOfItsAnimation) {
    RecordedTrace trace;
    engine->set_service<Trace>(&trace);
    cp->Id = 4;
    cp->SetNextState(false);
    run_seconds(1.3);
    run_seconds(1.0);  // turning
    cp->SetNextState(false);
    run_seconds(2.3);
    cp->SetNextState(false);  // disabled stays disabled: nothing to say
    cp->SetNextState(true);
    engine->set_service<Trace>(nullptr);
    ASSERT_EQ(trace.lines.size(), 6u);
    const char* const want[] = {
        "checkpoint id=4 state=Active step=entered anim=1.000 scale=1.000 inner=0.550 turn=0.0",
        "checkpoint id=4 state=Active step=grown anim=",
        "checkpoint id=4 state=Disabled step=entered anim=1.000 scale=1.000 inner=1.000 turn=",
        "checkpoint id=4 state=Disabled step=held anim=",
        "checkpoint id=4 state=Disabled step=shrunk anim=",
        "checkpoint id=4 state=Inactive step=reset anim=0.000 scale=1.000 inner=0.550 turn=0.0",
    };
    for (std::size_t i = 0; i < trace.lines.size(); ++i)
        EXPECT_EQ(trace.lines[i].rfind(want[i], 0), 0u) << trace.lines[i];
    EXPECT_NE(trace.lines[1].find(" inner=1.000 turn=0.0"), std::string::npos) << trace.lines[1];
    // Turned about 1.1 s at 45 degrees a second when disabled; shrunk to nothing unturned since.
    const std::string turned = trace.lines[2].substr(trace.lines[2].rfind('=') + 1);
    EXPECT_NEAR(std::stof(turned), 45.0f * 1.1f, 1.0f);
    EXPECT_NE(trace.lines[4].find(" scale=0.000 inner=1.000 turn=" + turned), std::string::npos)
        << trace.lines[4];
}

TEST_F(FlightCheckpointTest, ATemplatesCheckpointTracesNothing) {
    RecordedTrace trace;
    engine->set_service<Trace>(&trace);
    Template t = engine->create_template("Staged");
    auto& copy = t->add_component<FlightCheckpoint>();
    copy.SetNextState(true);
    copy.SetNextState(false);
    engine->set_service<Trace>(nullptr);
    EXPECT_TRUE(trace.lines.empty());
}

}  // namespace
}  // namespace ondrivel
