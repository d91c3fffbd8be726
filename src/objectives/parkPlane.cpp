/*
 * Sorts contacts by tag and passes them on to the GameManager or the checkpoint chain. The flag
 * once, cleared in start, is shared by water, end point, parking and crash: each tests it before
 * acting and sets it afterwards, even when there is no manager to tell. The brake button and the
 * rings do not depend on it.
 */
#include "objectives/parkPlane.h"

#include "mission/GameManager.h"
#include "mission/MissionCatalogue.h"
#include "platform/aircraft.h"
#include "platform/physics.h"
#include "platform/trace.h"
#include "promo/IAS_Manager.h"

namespace ondrivel {

void parkPlane::start() {
    once = false;
    checkPointObj = engine().find_component<CheckPoint>();
    // Every mission start moves the promotion banners on to their next candidates.
    if (IAS_Manager* ias = IAS_Manager::Instance) ias->ResetMainBanners();
}

void parkPlane::update() {
    if (!ISPropeller) return;
    speed = forward_speed();
    // Per frame and unscaled on purpose: a paused aeroplane's propellers keep their spin.
    const std::size_t parts = Pro2 ? 2 : Pro4 ? 4 : 0;
    // speed serves as the angle in degrees for one frame; the test against Pro.size() allows for a
    // list shorter than the chosen count.
    for (std::size_t i = 0; i < parts && i < Pro.size(); ++i)
        if (GameObject* p = Pro[i].get()) p->transform().rotate(Vec3(0.0f, 0.0f, speed));
}

void parkPlane::disable_box_trigger(GameObject& volume) {
    for (auto* box : volume.get_components<BoxCollider>())
        if (box->is_trigger) {
            // Only the first trigger box is switched off; solid boxes on the same object are
            // skipped.
            box->set_enabled(false);
            return;
        }
}

void parkPlane::on_trigger_enter(GameObject& other) {
    GameManager* gm = GameManager::Instance;
    if (other.compare_tag("OBSTACLE")) {
        if (gm)
            if (GameObject* brake = gm->Brake_Btn.get()) brake->set_active(true);
    } else if (other.compare_tag("WATER")) {
        if (!once) {
            if (gm) {
                gm->FailedSoundFunc();
                gm->Drop_in_Water();
            }
            once = true;
        }
    } else if (other.compare_tag("ring")) {
        CheckPoint::ring_pass(checkPointObj.get(), other);
    } else if (other.compare_tag("EndPoint")) {
        // On a chase the end point is where the target flees to: getting there first arrests
        // nobody, only an emptied health bar does.
        const bool chase =
            gm && MissionCatalogue::opponent(gm->CurrentLevelNumber) == OpponentRole::Chase;
        // Traced before the rule is applied, so an entry that changes nothing is logged too, as
        // "none" or "over".
        if (Trace* t = engine().service<Trace>())
            t->line("end-point", "by=player name=" + trace_quoted(other.name()) + " rule=" +
                                     (chase  ? "none"
                                      : once ? "over"
                                             : "wins"));
        if (chase) return;
        if (!once) {
            if (gm) gm->Mission_Complete();
            disable_box_trigger(other);
            once = true;
        }
    }
}

// Tested on stay rather than on enter, so an aeroplane that comes in too fast can still win once
// it has slowed below kParkingSpeed inside the bay.
void parkPlane::on_trigger_stay(GameObject& other) {
    if (!other.compare_tag("1park") || once) return;
    if (body_speed() < kParkingSpeed) {
        if (GameManager* gm = GameManager::Instance) gm->Mission_Complete();
        disable_box_trigger(other);
        once = true;
    }
}

void parkPlane::on_trigger_exit(GameObject& other) {
    if (!other.compare_tag("OBSTACLE")) return;
    if (GameManager* gm = GameManager::Instance)
        if (GameObject* brake = gm->Brake_Btn.get()) brake->set_active(false);
}

void parkPlane::on_collision_enter(const Collision& collision) {
    if (!collision.other) return;
    // The runway takes a touchdown however hard, but not a dive into it nose first.
    if (collision.other->compare_tag("OBSTACLE") && !nose_first(collision)) return;
    if (once) return;
    if (GameObject* fire = Fire.get()) fire->set_active(true);
    if (GameManager* gm = GameManager::Instance) gm->Player_Got_Hit();
    once = true;
}

// Both limits must be exceeded: with a stall speed of 40, a hit at 0.3 radians nose down counts
// only above 60, and a flat one does not count at any speed. Without an Aeroplane component no hit
// is nose first.
bool parkPlane::nose_first(const Collision& collision) const {
    auto* fm = game_object().get_component<Aeroplane>();
    return fm && fm->pitch_angle() > kNoseFirstPitch &&
           collision.relative_speed > kNoseFirstSpeed * fm->stall_speed();
}

float parkPlane::forward_speed() const {
    auto* fm = game_object().get_component<Aeroplane>();
    return fm ? fm->forward_speed() : 0.0f;
}

// Measures the whole velocity, so sideways or vertical motion also holds off the parking win,
// unlike forward_speed.
float parkPlane::body_speed() const {
    auto* rb = game_object().get_component<Rigidbody>();
    return rb ? glm::length(rb->velocity()) : 0.0f;
}

}  // namespace ondrivel
