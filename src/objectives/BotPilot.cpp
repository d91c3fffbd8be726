/*
 * Flies the aeroplane by writing virtual stick, throttle and brake values every frame of a running
 * mission. update picks one goal in a fixed order: the chased aeroplane, the next chain item, a
 * parking bay, an end point, and otherwise a shallow climb. fly_to and fly_landing turn the goal
 * into bank, pitch and speed, which set_controls scales to stick positions. phase_ and
 * landing_direction_ carry decisions from frame to frame, so the take-off climb, the landing
 * direction and the rollout are not decided afresh each time.
 */
#include "objectives/BotPilot.h"

#include <algorithm>
#include <cmath>

#include "mission/GameManager.h"
#include "mission/MissionCatalogue.h"
#include "objectives/CheckPoint.h"
#include "objectives/GateSway.h"
#include "platform/aircraft.h"
#include "platform/input.h"
#include "platform/physics.h"

namespace ondrivel {

namespace {
constexpr float kPi = 3.14159265f;
constexpr float kMaxAttitude = 80.0f * kPi / 180.0f;  // what a full stick asks for

// Brings a heading difference into -pi to pi so that a turn goes the short way round: from -170 to
// 170 degrees the raw difference is 340, which becomes -20.
float wrap(float a) {
    while (a > kPi) a -= 2 * kPi;
    while (a < -kPi) a += 2 * kPi;
    return a;
}
// Zero along +z and growing toward +x; the height of the vector plays no part.
float heading_of(const Vec3& v) {
    return std::atan2(v.x, v.z);
}
}  // namespace

const char* BotPilot::phase_name() const {
    switch (phase_) {
        case Phase::TakeOff:
            return "take-off";
        case Phase::Chain:
            return "chain";
        case Phase::EndPoint:
            return "end-point";
        case Phase::Approach:
            return "approach";
        case Phase::Rollout:
            return "rollout";
        case Phase::Chase:
            return "chase";
        case Phase::Done:
            return "done";
    }
    return "?";
}

void BotPilot::set_controls(float bank, float pitch_up, float speed, bool brake) {
    auto* fm = game_object().get_component<Aeroplane>();
    const float v = fm ? fm->forward_speed() : 0.0f;
    FlightInputs stick;
    stick.roll = std::clamp(bank / kMaxAttitude, -1.0f, 1.0f);
    // The stick pushed forward (positive) asks for the nose down.
    stick.pitch = std::clamp(-pitch_up / kMaxAttitude, -1.0f, 1.0f);
    // Proportional to the speed error: 4 units a second too slow gives 0.6, and full throttle
    // comes at about 6.7.
    stick.throttle = std::clamp((speed - v) * 0.15f, -1.0f, 1.0f);
    stick.air_brakes = brake;
    write_controls(input(), stick);
}

GameObject* BotPilot::next_chain_item() const {
    // The chain lives as long as its mission: search the scene again only once it has gone.
    CheckPoint* chain = chain_.get();
    if (!chain || chain->being_destroyed() || !chain->game_object().active_in_hierarchy()) {
        chain = engine().find_component<CheckPoint>();
        chain_ = chain;
    }
    if (!chain) return nullptr;
    const int i = CheckPoint::CheckPointCounter(engine());
    // A counter past the last item means the chain is done. The null result is what lets update go
    // on to the parking bay or the end point.
    if (i < 0 || static_cast<std::size_t>(i) >= chain->checkPointObjects.size()) return nullptr;
    GameObject* item = chain->checkPointObjects[static_cast<std::size_t>(i)].get();
    return item && item->active_in_hierarchy() ? item : nullptr;
}

Vec3 BotPilot::lead(const GameObject& item) const {
    const Vec3 now = item.transform().position();
    // A swinging gate: aim where it will be when the aeroplane gets there.
    auto* fm = game_object().get_component<Aeroplane>();
    // The floor of 20 keeps the arrival time finite at a standstill: a gate 400 units off is then
    // 20 seconds away.
    const float v = std::max(fm ? fm->forward_speed() : cruise_speed, 20.0f);
    const double eta = glm::length(now - transform().position()) / v;
    for (GateSway* sway : engine().find_components<GateSway>())
        if (auto at = sway->predict(item, eta)) return *at;
    return now;
}

// Chooses by horizontal distance alone, among tagged objects that have a parent and a solid box
// collider. fly_landing depends on that collider when it reads the runway's length.
GameObject* BotPilot::runway_under(const Vec3& point) const {
    GameObject* best = nullptr;
    float best_d = 1e9f;
    for (GameObject* r : engine().find_all_with_tag("OBSTACLE")) {
        if (!r->get_component<BoxCollider>() || r->parent() == nullptr) continue;
        if (r->get_component<BoxCollider>()->is_trigger) continue;
        const float d = glm::length(
            Vec2(r->transform().position().x - point.x, r->transform().position().z - point.z));
        if (d < best_d) {
            best_d = d;
            best = r;
        }
    }
    return best;
}

void BotPilot::fly_to(const Vec3& target, float speed) {
    const Vec3 p = transform().position();
    const Vec3 to = target - p;
    const float err = wrap(heading_of(to) - heading_of(transform().forward()));
    // Full bank of 1 radian is asked for from an error of 0.625 radians, about 36 degrees.
    const float bank = std::clamp(err * 1.6f, -1.0f, 1.0f);
    const float flat = std::max(glm::length(Vec2(to.x, to.z)), 1.0f);
    // The path it wants, up or down toward the target.
    float climb = std::clamp(std::atan2(to.y, flat) * 1.3f, -0.3f, 0.35f);
    // Hills between two gates: keep clear of the ground below and a few seconds ahead, whatever
    // the aim.
    const float clearance = std::min(altitude_ahead(), altitude_ahead(3.0f));
    // Raises the climb but never lowers it: at a clearance of 45 the floor is 0.05 radians, at 9
    // it is 0.25 and at 0 it is 0.3.
    if (clearance < 45.0f) climb = std::max(climb, 0.25f * (1.0f - clearance / 45.0f) + 0.05f);
    set_controls(bank, climb + angle_of_attack(), speed, false);
}

float BotPilot::angle_of_attack() const {
    // The wings fly a little nose-up of the path: the attitude that holds a path is the path's
    // angle plus this.
    auto* fm = game_object().get_component<Aeroplane>();
    auto* rb = game_object().get_component<Rigidbody>();
    if (!fm || !rb) return 0.0f;
    const Vec3 v = rb->velocity();
    const float speed = glm::length(v);
    // Almost at rest the velocity gives no usable path angle, and on the ground the wings' angle
    // does not matter.
    if (speed < 1.0f || fm->grounded()) return 0.0f;
    const float path = std::asin(std::clamp(v.y / speed, -1.0f, 1.0f));
    // pitch_angle is negated to count nose-up as positive. A nose 0.15 up on a path 0.10 up gives
    // 0.05.
    return std::clamp(-fm->pitch_angle() - path, -0.1f, 0.25f);
}

float BotPilot::altitude_ahead(float seconds) const {
    auto* fm = game_object().get_component<Aeroplane>();
    if (!fm) return 1e9f;
    if (seconds <= 0.0f) return fm->altitude();
    auto* rb = game_object().get_component<Rigidbody>();
    const Vec3 v = rb ? rb->velocity() : Vec3(0.0f);
    const Vec3 p = transform().position();
    Vec3 ahead = p + Vec3(v.x, 0.0f, v.z) * seconds;
    // The ray starts 500 units above the present height so that it meets a hill taller than the
    // aeroplane from above. The result is then negative: a top 30 units higher gives -30. Where
    // nothing is hit, the huge value returned means no ground to avoid.
    ahead.y = p.y + 500.0f;
    RayQuery q;
    q.ignore = &game_object();
    RaycastHit hit;
    if (!physics::raycast(engine(), ahead, Vec3(0, -1, 0), 5000.0f, &hit, q)) return 1e9f;
    return p.y - hit.point.y;
}

void BotPilot::fly_landing(GameObject& bay) {
    GameObject* runway = runway_under(bay.transform().position());
    if (!runway) return fly_to(bay.transform().position(), approach_speed);
    auto* fm = game_object().get_component<Aeroplane>();
    const Vec3 c = runway->transform().position();
    const Vec3 axis = glm::normalize(
        Vec3(runway->transform().forward().x, 0.0f, runway->transform().forward().z));
    const float length = runway->get_component<BoxCollider>()->size.z - 20.0f;
    const Vec3 p = transform().position();
    // Chosen once, from the side the aeroplane arrives on, and then kept; the sign of the dot
    // product changes at the runway's centre and would turn the landing round there.
    if (landing_direction_ == 0) landing_direction_ = glm::dot(p - c, axis) < 0.0f ? 1 : -1;
    const Vec3 d = axis * static_cast<float>(landing_direction_);
    // A collider 1020 long gives a length of 1000, which puts the touchdown point 350 units before
    // the centre.
    const Vec3 threshold = c - d * (length * 0.5f - 150.0f);
    const float along = glm::dot(p - threshold, d);  // negative before the touchdown point
    const Vec3 side = Vec3(d.z, 0.0f, -d.x);
    const float off = glm::dot(p - c, side);
    const bool grounded = fm && fm->grounded();
    // The first touch latches Rollout, so a bounce does not bring the approach back.
    if (grounded || phase_ == Phase::Rollout) {
        phase_ = Phase::Rollout;
        // Roll straight down the centreline and creep into the bay.
        const Vec3 ahead = c + d * (glm::dot(p - c, d) + 60.0f);
        const float err =
            wrap(heading_of(ahead - side * off - p) - heading_of(transform().forward()));
        const float v = fm ? fm->forward_speed() : 0.0f;
        FlightInputs stick;
        stick.roll = std::clamp(err * 2.0f, -1.0f, 1.0f);
        stick.throttle = v > taxi_speed ? -1.0f : 0.6f;
        stick.air_brakes = v > taxi_speed + 3.0f;
        write_controls(input(), stick);
        return;
    }
    // A carrot on the extended centreline, and a glide slope down to the touchdown point.
    const Vec3 carrot = threshold + d * (along + 350.0f);
    const float ground = c.y + 0.3f;
    // The height follows the aeroplane's own distance, not the carrot's: 1000 units short it is 75
    // + 6, and with the 1.5 added below the aim lies 82.5 above the ground. Past the touchdown
    // point only the 1.5 remains.
    const float glide = std::max(0.0f, -along) * 0.075f + (along < 0.0f ? 6.0f : 0.0f);
    Vec3 aim = carrot;
    aim.y = ground + (along < 0.0f ? glide : 0.0f) + 1.5f;
    const Vec3 to = aim - p;
    const float err = wrap(heading_of(to) - heading_of(transform().forward()));
    const float bank = std::clamp(err * 2.0f, -0.6f, 0.6f);
    const float height = p.y - ground;
    float pitch_up = std::clamp((aim.y - p.y) * 0.02f, -0.12f, 0.12f);
    // Never below the slope short of the runway: that is where the beach and the hills are.
    if (along < 0.0f && fm && fm->altitude() < 20.0f) pitch_up = std::max(pitch_up, 0.15f);
    // Tested last, so it replaces both pitch values worked out above.
    if (height < 6.0f) pitch_up = 0.05f;  // flare
    const float v = fm ? fm->forward_speed() : 0.0f;
    set_controls(bank, pitch_up, height < 10.0f ? approach_speed - 8.0f : approach_speed, false);
    // Air brakes while too fast for the approach.
    input().set_button(controls::kBrakeButton, v > approach_speed + 12.0f);
}

float BotPilot::speed_to_keep(GameObject& other, float keep, bool stay_behind) const {
    auto* theirs = other.get_component<Aeroplane>();
    const float v = theirs ? theirs->forward_speed() : cruise_speed;
    const Vec3 gap = transform().position() - other.transform().position();
    if (stay_behind && glm::dot(gap, other.transform().forward()) > 0.0f)
        return std::max(v - 20.0f, approach_speed);  // ahead of it: let it catch up
    // Closes the gap in proportion: 250 units behind an aeroplane doing 80, with 150 to keep,
    // gives 80 + 30 = 110.
    return std::clamp(v + (glm::length(gap) - keep) * 0.3f, approach_speed, 120.0f);
}

void BotPilot::update() {
    GameManager* gm = GameManager::Instance;
    if (!gm || !gm->MissionContinue) {
        phase_ = Phase::Done;
        return;
    }
    auto* fm = game_object().get_component<Aeroplane>();
    const float altitude = fm ? fm->altitude() : 0.0f;
    // Null until AeroplaneRoute::start has registered the aeroplane and raised the flag.
    GameObject* watched = gm->StartCalculatingDistance ? gm->Opponent.get() : nullptr;
    const OpponentRole role = MissionCatalogue::opponent(gm->CurrentLevelNumber);
    const float speed = watched && role == OpponentRole::Escort
                            ? speed_to_keep(*watched, escort_distance, true)
                            : cruise_speed;

    if (watched && role == OpponentRole::Chase) {
        // TakeOff is only the initial phase and is not set again, so a later dip below 30 units
        // does not bring this straight climb back.
        if (phase_ == Phase::TakeOff && altitude < 30.0f) {
            set_controls(0.0f, 0.2f, cruise_speed, false);
            return;
        }
        phase_ = Phase::Chase;
        fly_to(watched->transform().position(), speed_to_keep(*watched, pursuit_distance, false));
        return;
    }
    if (GameObject* item = next_chain_item()) {
        // Climb out straight before turning toward the first gate.
        if (phase_ == Phase::TakeOff && altitude < 30.0f) {
            set_controls(0.0f, 0.2f, cruise_speed, false);
            return;
        }
        phase_ = Phase::Chain;
        fly_to(lead(*item), speed);
        return;
    }
    if (GameObject* bay = engine().find_with_tag("1park")) {
        // Rollout is kept, since fly_landing reads it to stay on the ground steering.
        if (phase_ != Phase::Rollout) phase_ = Phase::Approach;
        fly_landing(*bay);
        return;
    }
    if (GameObject* end = engine().find_with_tag("EndPoint")) {
        phase_ = Phase::EndPoint;
        // An escort keeps its matched speed here; otherwise the speed is 48 + 20 = 68 by default.
        fly_to(end->transform().position(), watched ? speed : approach_speed + 20.0f);
        return;
    }
    set_controls(0.0f, 0.05f, cruise_speed, false);
}

}  // namespace ondrivel
