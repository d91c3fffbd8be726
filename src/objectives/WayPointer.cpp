#include "objectives/WayPointer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "mission/GameManager.h"
#include "mission/MissionCatalogue.h"
#include "objectives/CheckPoint.h"

namespace ondrivel {

namespace {
constexpr float kSteepSlope = 0.27f;  // about 15 degrees up or down
}  // namespace

const char* WayPointer::arrow_for(float b) {
    static const char* const kArrows[8] = {"\u2191", "\u2197", "\u2192", "\u2198",
                                           "\u2193", "\u2199", "\u2190", "\u2196"};
    const int sector = static_cast<int>(std::lround(b / (std::numbers::pi_v<float> / 4.0f)));
    return kArrows[((sector % 8) + 8) % 8];
}

GameObject* WayPointer::next_target(const char*& kind) const {
    GameManager* gm = GameManager::Instance;
    if (gm && gm->StartCalculatingDistance)
        if (GameObject* other = gm->Opponent.get()) {
            // As the briefing calls it: the aeroplane escorted, or the target chased.
            kind = MissionCatalogue::opponent(gm->CurrentLevelNumber) == OpponentRole::Chase
                       ? "TARGET"
                       : "AEROPLANE";
            return other;
        }
    // The chain lives as long as its mission: search the scene again only once it has gone.
    CheckPoint* chain = chain_.get();
    if (!chain || chain->being_destroyed() || !chain->game_object().active_in_hierarchy()) {
        chain = engine().find_component<CheckPoint>();
        chain_ = chain;
    }
    if (chain) {
        const int i = CheckPoint::CheckPointCounter(engine());
        if (i >= 0 && static_cast<std::size_t>(i) < chain->checkPointObjects.size()) {
            GameObject* item = chain->checkPointObjects[static_cast<std::size_t>(i)].get();
            if (item && item->active_in_hierarchy()) {
                // A square gate is built of frame bars; a ring (plain or staged) has none.
                const bool gate = item->find_child("Frame") != nullptr;
                if (item->name() == "Last")
                    kind = gate ? "LAST GATE" : "LAST RING";
                else
                    kind = gate ? "GATE" : "RING";
                return item;
            }
        }
    }
    if (GameObject* bay = engine().find_with_tag("1park")) {
        kind = "BAY";
        return bay;
    }
    if (GameObject* end = engine().find_with_tag("EndPoint")) {
        kind = "END POINT";
        return end;
    }
    return nullptr;
}

std::string WayPointer::point_at(const GameObject& plane, const Vec3& at, const char* kind) {
    const Vec3 to = at - plane.transform().position();
    const Vec3 nose = plane.transform().forward();
    const float flat = std::hypot(to.x, to.z);
    // Bearings from +z toward +x, the way a right turn goes.
    float b = std::atan2(to.x, to.z) - std::atan2(nose.x, nose.z);
    b = std::remainder(b, 2.0f * std::numbers::pi_v<float>);
    std::string updown;
    if (flat > 1.0f && to.y > kSteepSlope * flat) updown = "  \u25B2";
    if (flat > 1.0f && to.y < -kSteepSlope * flat) updown = "  \u25BC";
    if (flat <= 1.0f) updown = to.y >= 0.0f ? "  \u25B2" : "  \u25BC";
    return std::string(arrow_for(b)) + "  " + kind + "  " +
           std::to_string(static_cast<long>(std::lround(glm::length(to)))) + updown;
}

void WayPointer::update() {
    GameManager* gm = GameManager::Instance;
    GameObject* plane = gm ? gm->CurrentPlane.get() : nullptr;
    const Vec3 at = plane ? plane->transform().position() : Vec3(0.0f);
    turning_back_ = plane && gm->mission_area > 0.0f &&
                    std::max(std::abs(at.x), std::abs(at.z)) > gm->mission_area;
    const char* kind = "";
    GameObject* target = plane && !turning_back_ ? next_target(kind) : nullptr;
    target_ = target;
    if (turning_back_) {
        // Home at the height the aeroplane flies: the arrow says which way, not to dive.
        readout_ = point_at(*plane, Vec3(0.0f, at.y, 0.0f), "TURN BACK");
    } else if (!target) {
        readout_.clear();
    } else {
        readout_ = point_at(*plane, target->transform().position(), kind);
    }
    if (auto* label = game_object().get_component<Text>()) label->text = readout_;
}

}  // namespace ondrivel
