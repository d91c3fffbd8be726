/*
 * Flies one aeroplane through five scripted trials and gathers the measured results in one
 * HandlingFigures. Each trial function builds a fresh Trial, spawns the plane at a set height,
 * speed and power, then steps the headless engine a frame at a time, writing control axes or
 * feeding keys before a frame and reading the motion after it. The trials share only the figures:
 * the entry point fills in the stall speed, cruise speed and cruise power first, because the
 * spawns and the ratios depend on them.
 */
#include "aircraft/handling_trials.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>

#include "aircraft/aeroplane_models.h"
#include "aircraft/control_mapping.h"
#include "aircraft/flight_model.h"
#include "aircraft/pilot_input.h"
#include "engine/headless_app.h"
#include "engine/headless_runner.h"
#include "physics/world.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/prefs.h"

namespace ondrivel {

namespace {

constexpr float kMaxBank = 50.0f;  // degrees: the gameplay scene's mapping
constexpr float kRunwayLength = 900.0f;
constexpr float kRunwayWidth = 60.0f;
constexpr float kThresholdZ = 0.0f;  // the runway runs from here along +Z

// The trials keep nothing, so the store lives in memory.
class MemoryPrefs : public Prefs {
  public:
    std::int32_t get_int(const std::string& k, std::int32_t d) const override {
        auto it = ints_.find(k);
        return it == ints_.end() ? d : it->second;
    }
    void set_int(const std::string& k, std::int32_t v) override { ints_[k] = v; }
    float get_float(const std::string&, float d) const override { return d; }
    void set_float(const std::string&, float) override {}
    std::string get_string(const std::string&, const std::string& d) const override { return d; }
    void set_string(const std::string&, const std::string&) override {}
    bool flush() override { return true; }
    bool commit_pending() override { return true; }

  private:
    std::map<std::string, std::int32_t> ints_;
};

// What the aeroplane hit, by the other's tag.
class HitLog : public Behaviour<HitLog> {
  public:
    explicit HitLog(std::vector<std::string>* hits = nullptr) : hits_(hits) {}
    void on_collision_enter(const Collision& c) override {
        if (hits_ && c.other) hits_->push_back(c.other->tag());
    }

  private:
    std::vector<std::string>* hits_;
};

// Brings an angle into -180..180, both ends included, so 350 becomes -10. Used on heading
// differences, where a step across the back would otherwise count as nearly a full turn.
float wrap_degrees(float d) {
    while (d > 180.0f) d -= 360.0f;
    while (d < -180.0f) d += 360.0f;
    return d;
}

// One trial's world: a runway on flat ground, and the aeroplane as the gameplay scene flies it.
struct Trial {
    explicit Trial(int aeroplane) : engine(app, prefs, log), world(engine), runner(engine) {
        log.set_echo_to_stderr(false);
        auto& runway = engine.create_object("Runway");
        runway.set_tag("OBSTACLE");
        // The box is 2 units thick and centred at -1, which puts the runway's top at height 0; the
        // ground's top lies at -0.5, so the runway stands half a unit proud and its contacts can
        // be told apart by tag.
        runway.transform().set_position(Vec3(0, -1, kThresholdZ + kRunwayLength * 0.5f));
        runway.add_component<BoxCollider>(Vec3(kRunwayWidth, 2, kRunwayLength));
        auto& ground = engine.create_object("Ground");
        ground.set_tag("TERRAIN");
        ground.transform().set_position(Vec3(0, -1.5f, 0));
        ground.add_component<BoxCollider>(Vec3(12000, 2, 12000));
        plane_template = make_aeroplane_template(engine, aeroplane);
        // Both components go on the template, so the spawned copy flies through the stick mapping
        // and hears keys fed to the input.
        plane_template->add_component<ControlMapping>().max_roll_angle = kMaxBank;
        plane_template->add_component<PilotInput>();
        model = plane_template->get_component<FlightModel>();
    }

    // The power is set on the template before the copy is made, so that the copy starts with it.
    // From here on `model` means the copy's flight model and no longer the template's. The
    // starting velocity lies along +Z, the runway's direction.
    GameObject& spawn(Vec3 at, float speed, float power) {
        plane_template->get_component<FlightModel>()->initial_power = power;
        GameObject& p = engine.instantiate(*plane_template, at, Quat(1, 0, 0, 0));
        p.add_component<HitLog>(&hits);
        p.get_component<Rigidbody>()->set_velocity(Vec3(0, 0, speed));
        plane = &p;
        model = p.get_component<FlightModel>();
        return p;
    }
    Input& in() { return engine.input(); }
    // Writes all four controls, so leaving out the throttle or the brake clears them. The values
    // stay until something writes again: one call serves a whole trial, and PilotInput takes an
    // axis over only while a key for it is in use.
    void stick(float roll, float pitch, float throttle = 0.0f, bool brake = false) {
        in().set_axis(controls::kRollAxis, roll);
        in().set_axis(controls::kPitchAxis, pitch);
        in().set_axis(controls::kThrottleAxis, throttle);
        in().set_button(controls::kBrakeButton, brake);
    }
    void frame() { runner.run_frames(1); }
    float y() const { return plane->transform().position().y; }
    Vec3 velocity() const { return plane->get_component<Rigidbody>()->velocity(); }
    // Degrees from +Z toward +X: 0 down the runway, 90 along +X. It jumps from 180 to -180, so
    // turns are summed from wrapped steps.
    float heading() const {
        const Vec3 f = plane->transform().forward();
        return glm::degrees(std::atan2(f.x, f.z));
    }

    // The order of these members matters: the engine is built from the log, app and prefs, and the
    // world and runner from the engine. Destruction runs in reverse, so the engine goes before the
    // three it was given.
    Log log;
    HeadlessApp app;
    MemoryPrefs prefs;
    Engine engine;
    PhysicsWorld world;
    HeadlessRunner runner;
    Template plane_template;
    GameObject* plane = nullptr;
    FlightModel* model = nullptr;
    std::vector<std::string> hits;
};

constexpr int kFrames = 60;  // a second of 1/60 s frames
constexpr float kHigh = 1500.0f;

void power_cut(int n, HandlingFigures& f) {
    Trial t(n);
    t.spawn(Vec3(0, kHigh, -4000), f.cruise_speed, f.cruise_power);
    t.stick(0, 0);
    t.frame();
    // The start height is taken after one frame, so the spawn itself is not part of the measured
    // rise.
    const float y0 = t.y();
    t.in().feed_key("F", true);
    bool held = true;
    float distance = 0.0f, lost = 0.0f, speed = 0.0f;
    int settled = 0;
    for (int i = 0; i < 90 * kFrames; ++i) {
        // The key is let go as soon as the power reads zero; the check comes before the frame, so
        // it sees the power the previous frame left.
        if (held && t.model->engine_power() <= 0.0f) {
            t.in().feed_key("F", false);
            held = false;
        }
        t.frame();
        const Vec3 v = t.velocity();
        f.cut_rise = std::max(f.cut_rise, t.y() - y0);
        // The negative value means not yet sinking, so only the first frame past 0.5 units/s is
        // kept. Frame index 119 gives 120 / 60 = 2 seconds.
        if (f.cut_descending_after < 0.0f && v.y < -0.5f)
            f.cut_descending_after = static_cast<float>(i + 1) / kFrames;
        // Only the last 20 of the 90 seconds count, 1200 frames, when the glide has had time to
        // settle. Speeds are summed without the frame time, since it would cancel in the ratio of
        // distance to height.
        if (i >= 70 * kFrames) {
            distance += std::hypot(v.x, v.z);
            lost += -v.y;
            speed += t.model->forward_speed();
            ++settled;
        }
    }
    // With no net height lost there is no ratio to take, and a huge number stands for an endless
    // glide.
    f.glide_ratio = lost > 0.0f ? distance / lost : 1e9f;
    f.glide_speed = speed / static_cast<float>(std::max(settled, 1)) / f.stall_speed;
}

void cruise_hold(int n, HandlingFigures& f) {
    Trial t(n);
    t.spawn(Vec3(0, kHigh, 0), f.cruise_speed, f.cruise_power);
    t.stick(0, 0);
    t.frame();
    const float y0 = t.y();
    for (int i = 0; i < 20 * kFrames; ++i) {
        t.frame();
        // Climbing and sinking count alike; the largest departure is kept, not the final one.
        f.hold_deviation = std::max(f.hold_deviation, std::abs(t.y() - y0));
    }
}

void bank_hold(int n, HandlingFigures& f) {
    Trial t(n);
    t.spawn(Vec3(0, kHigh, 0), f.cruise_speed, f.cruise_power);
    t.stick(0, 0);
    t.frame();
    const float y0 = t.y();
    float lowest = y0, last = t.heading(), turned = 0.0f;
    t.in().feed_key("Left", true);
    for (int i = 0; i < 6 * kFrames; ++i) {
        // Released before frame 180 runs, so the key is held for exactly 180 frames, 3 seconds,
        // and the rest shows the plane rolling level again.
        if (i == 3 * kFrames) t.in().feed_key("Left", false);
        t.frame();
        const float h = t.heading();
        // Going from 179 to -179 gives -358, which wraps to 2 degrees of turn.
        turned += wrap_degrees(h - last);
        last = h;
        lowest = std::min(lowest, t.y());
    }
    f.bank_heading = std::abs(turned);
    f.bank_height_lost = y0 - lowest;
}

void stall(int n, HandlingFigures& f) {
    Trial t(n);
    t.spawn(Vec3(0, kHigh, 0), f.stall_speed * 0.5f, 0.0f);
    // A negative pitch axis asks for nose up, while the model's pitch angle is positive with the
    // nose down, so the largest angle below is the deepest drop.
    t.stick(0, -0.3f);
    t.frame();
    const float y0 = t.y();
    for (int i = 0; i < 5 * kFrames; ++i) {
        t.frame();
        f.stall_nose_drop = std::max(f.stall_nose_drop, glm::degrees(t.model->pitch_angle()));
        f.stall_highest_rise = std::max(f.stall_highest_rise, t.y() - y0);
    }
    f.stall_speed_after = t.model->forward_speed() / f.stall_speed;
}

// Down a slope of 60 in 800 to a point a little past the threshold, the nose moved by a few
// degrees at most, the power near idle; a flare over the runway, then the brake.
void approach(int n, HandlingFigures& f) {
    Trial t(n);
    f.runway_length = kRunwayLength;
    constexpr float kOut = 800.0f, kUp = 60.0f, kAim = 60.0f;
    // The aim point lies 60 units past the threshold, so the path falls 60 over 860, about 4
    // degrees, and the plane starts exactly on it.
    const float slope = kUp / (kOut + kAim);
    const float approach_speed = f.stall_speed * 1.35f;
    t.spawn(Vec3(0, kUp, kThresholdZ - kOut), approach_speed, 0.15f);
    const float gear = t.model->gear_height;
    bool down = false, stopped = false;
    // Ninety seconds is the limit; running out leaves `down` or `stopped` false, which the verdict
    // below turns into a reason.
    for (int i = 0; i < 90 * kFrames && !stopped; ++i) {
        const Vec3 p = t.plane->transform().position();
        const Vec3 v = t.velocity();
        const float speed = t.model->forward_speed();
        const float height = t.model->altitude() - gear;
        // Only the first contact is recorded. `down` stays true through a bounce, so the braking
        // branch keeps control and the flare is not flown again.
        if (t.model->grounded() && !down) {
            down = true;
            f.touchdown_along = p.z - kThresholdZ;
            f.touchdown_speed = speed;
        }
        if (down) {
            t.stick(0, 0, -1.0f, true);
            if (glm::length(v) < 0.5f) {
                stopped = true;
                f.stopped_along = p.z - kThresholdZ;
            }
        } else if (height < 4.0f) {
            // The flare: the nose a few degrees up, the power off.
            t.stick(0, -3.0f / 80.0f, -1.0f);
        } else {
            // The nose holds the path (its angle, and back onto it when off), the power the
            // speed; the attitude it asks for is the path's plus the wings' angle of attack.
            const float path_height = (kThresholdZ + kAim - p.z) * slope;
            // Being below the path asks for a shallower descent. The correction reaches its limit
            // of 0.04 radians, about 2.3 degrees, at some 3.3 units off.
            const float want_path =
                -std::atan(slope) + std::clamp(0.012f * (path_height - height), -0.04f, 0.04f);
            // The floor of 1 on the speed avoids dividing by zero, and the clamp keeps rounding
            // from leaving the arcsine's range.
            const float path =
                std::asin(std::clamp(v.y / std::max(glm::length(v), 1.0f), -1.0f, 1.0f));
            const float alpha = -t.model->pitch_angle() - path;
            const float nose =
                std::clamp(glm::degrees(want_path + alpha) + 3.0f * glm::degrees(want_path - path),
                           -8.0f, 8.0f);
            // Full throttle movement is asked for once the speed is about 3.3 units/s off.
            const float throttle = std::clamp((approach_speed - speed) * 0.3f, -1.0f, 1.0f);
            // Along the centre line with small banks.
            const float bank = std::clamp(-p.x * 0.3f - v.x * 1.0f, -10.0f, 10.0f) / kMaxBank;
            t.stick(bank, -nose / 80.0f, throttle);
        }
        t.frame();
    }
    // Touching anything but the runway fails the landing, and this reason takes precedence over
    // those below; with several such hits the last one is named.
    for (const std::string& tag : t.hits)
        if (tag != "OBSTACLE") f.approach_problem = "hit the " + tag;
    const Vec3 p = t.plane->transform().position();
    const bool on_runway = std::abs(p.x) < kRunwayWidth * 0.5f && p.z > kThresholdZ &&
                           p.z < kThresholdZ + kRunwayLength;
    if (f.approach_problem.empty()) {
        if (!down)
            f.approach_problem = "never touched down";
        else if (!stopped)
            f.approach_problem = "did not stop";
        else if (!on_runway)
            f.approach_problem = "stopped off the runway";
        else if (f.touchdown_along < 0.0f)
            f.approach_problem = "touched down short";
    }
    f.landed = f.approach_problem.empty();
}

}  // namespace

HandlingFigures fly_handling_trials(int aeroplane) {
    HandlingFigures f;
    f.aeroplane = aeroplane;
    const Aerodynamics a = aerodynamics(aeroplane_tuning(aeroplane));
    f.stall_speed = a.stall_speed;
    f.cruise_speed = a.cruise_speed;
    f.cruise_power = aeroplane_tuning(aeroplane).cruise_power;
    // Must be negative before the power cut is flown, since that trial records a time only while
    // it is.
    f.cut_descending_after = -1.0f;
    power_cut(aeroplane, f);
    cruise_hold(aeroplane, f);
    bank_hold(aeroplane, f);
    stall(aeroplane, f);
    approach(aeroplane, f);
    return f;
}

}  // namespace ondrivel
