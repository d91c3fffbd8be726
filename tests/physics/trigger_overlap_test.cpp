#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "physics_fixture.h"

namespace ondrivel {
namespace {

using test::ContactRecorder;
using test::EngineTest;

// Marks each physics step in the log, so that events are told apart by the step they come in.
class StepMarker : public Behaviour<StepMarker> {
  public:
    StepMarker(std::vector<std::string>* log, std::function<void(double)> fly)
        : Behaviour(kFixedUpdate), log_(log), fly_(std::move(fly)) {}
    void fixed_update() override {
        log_->push_back("step " + std::to_string(++step_));
        fly_(step_ * 0.02);
    }

  private:
    std::vector<std::string>* log_;
    std::function<void(double)> fly_;
    int step_ = 0;
};

// An aeroplane's shape: hull, wing and tail boxes and three wheels, on a kinematic body that
// flies a set course: through a turned ring in a bank, down into a runway's zone, a rollout
// that stops in a parking bay, and a climb out of both; a ball dips into the sea and out.
class TriggerOverlapTest : public EngineTest {
  protected:
    std::vector<std::string> fly_course(bool triggers_by_bullet) {
        std::vector<std::string> log;
        {
            Engine engine(app, *prefs, this->log);
            PhysicsWorld world(engine);
            world.set_triggers_by_bullet(triggers_by_bullet);
            auto volume = [&](const std::string& name, const std::string& tag, Vec3 pos, Vec3 size,
                              float heading) {
                auto& o = engine.create_object(name);
                o.set_tag(tag);
                o.transform().set_position(pos);
                o.transform().set_euler_angles(Vec3(0, heading, 0));
                o.add_component<BoxCollider>(size, true);
            };
            volume("Ring", "ring", Vec3(0.4f, 20, 60), Vec3(12, 12, 2), 20.0f);
            volume("RunwayZone", "OBSTACLE", Vec3(0, 15, 400), Vec3(40, 30, 400), 0.0f);
            volume("Bay", "1park", Vec3(0, 5, 430), Vec3(30, 10, 40), 3.0f);
            auto& sea = engine.create_object("Sea");
            sea.set_tag("WATER");
            sea.transform().set_position(Vec3(500, 0.5f, 0));
            sea.add_component<PlaneCollider>().is_trigger = true;

            auto& plane = engine.create_object("Plane");
            plane.add_component<Rigidbody>().is_kinematic = true;
            auto& hull = plane.add_component<CompoundCollider>();
            hull.shapes = {ColliderShape::box(Vec3(0), Vec3(2, 2, 10)),
                           ColliderShape::box(Vec3(0, 0.5f, 1), Vec3(12, 0.3f, 2)),
                           ColliderShape::box(Vec3(0, 1.2f, -4.5f), Vec3(4, 2, 1.3f))};
            for (Vec3 w :
                 {Vec3(0, -1.1f, 3.5f), Vec3(-1.5f, -1.1f, -0.5f), Vec3(1.5f, -1.1f, -0.5f)})
                plane.add_component<SphereCollider>(0.4f).center = w;
            plane.add_component<ContactRecorder>(&log);

            auto& ball = engine.create_object("Ball");
            ball.add_component<Rigidbody>().is_kinematic = true;
            ball.add_component<SphereCollider>(1.0f);
            ball.add_component<ContactRecorder>(&log);

            auto& pilot = engine.create_object("Pilot");
            pilot.add_component<StepMarker>(&log, [&](double t) {
                Vec3 p;
                float bank = 0.0f;
                if (t < 4.0) {
                    p = Vec3(0, 20, -100 + 60 * t);
                    bank = 25.0f * static_cast<float>(std::sin(t));
                } else if (t < 6.0) {
                    p = Vec3(0, 20 - 9.25 * (t - 4.0), 140 + 60 * (t - 4.0));
                } else if (t < 12.0) {
                    const double r = t - 6.0;
                    p = Vec3(0, 1.5f, 260 + 60 * r - 5 * r * r);
                } else {
                    p = Vec3(0, 1.5 + std::max(0.0, t - 13.0) * 30.0, 440);
                }
                plane.transform().set_position(p);
                plane.transform().set_euler_angles(Vec3(0, 0, bank));
                ball.transform().set_position(Vec3(500, 0.5 + 3.0 * std::cos(t * 0.8), 10));
            });
            HeadlessRunner run(engine);
            run.run_game_seconds(16.0);
        }
        return log;
    }
};

// The events of each step, sorted.
std::vector<std::string> by_step(std::vector<std::string> log) {
    auto from = log.begin();
    for (auto it = log.begin(); it != log.end(); ++it)
        if (it->rfind("step ", 0) == 0) {
            std::sort(from, it);
            from = it + 1;
        }
    std::sort(from, log.end());
    return log;
}

int count(const std::vector<std::string>& log, const std::string& line) {
    int n = 0;
    for (auto& l : log) n += l == line;
    return n;
}

TEST_F(TriggerOverlapTest, OverlapTestFiresOnTheStepsBulletsNarrowphaseDid) {
    const auto ours = fly_course(false);
    const auto bullets = fly_course(true);
    // The course meets every volume, more than once for the sea.
    EXPECT_EQ(count(ours, "Plane:enter:ring/Ring"), 1);
    EXPECT_EQ(count(ours, "Plane:exit:ring/Ring"), 1);
    EXPECT_GT(count(ours, "Plane:stay:ring/Ring"), 2);
    EXPECT_EQ(count(ours, "Plane:enter:OBSTACLE/RunwayZone"), 1);
    EXPECT_EQ(count(ours, "Plane:exit:OBSTACLE/RunwayZone"), 1);
    EXPECT_EQ(count(ours, "Plane:enter:1park/Bay"), 1);
    EXPECT_GT(count(ours, "Plane:stay:1park/Bay"), 100);
    EXPECT_EQ(count(ours, "Plane:exit:1park/Bay"), 1);
    EXPECT_GE(count(ours, "Ball:enter:WATER/Sea"), 2);
    EXPECT_GE(count(ours, "Ball:exit:WATER/Sea"), 2);
    // Step for step the same events (within a step, pairs may come in another order).
    EXPECT_EQ(by_step(ours), by_step(bullets));
}

}  // namespace
}  // namespace ondrivel
