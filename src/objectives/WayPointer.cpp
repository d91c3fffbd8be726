#include "objectives/WayPointer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "mission/GameManager.h"
#include "mission/MissionCatalogue.h"
#include "objectives/CheckPoint.h"
#include "platform/physics.h"

namespace ondrivel {

namespace {
constexpr float kSteepSlope = 0.27f;  // about 15 degrees up or down

// When a chain item counts as flown past, in world units and by its opening's size: crossed
// its plane no farther than this to the side of it, or came this close and then drew away by
// the margin.
constexpr float kBesideReach = 600.0f;
constexpr float kNearReach = 250.0f;
constexpr float kNearReachPerSize = 4.0f;
constexpr float kRecedeMargin = 40.0f;

float opening_of(const GameObject& item) {
    for (const auto* box : item.get_components<BoxCollider>())
        if (box->is_trigger) return std::max(box->size.x, box->size.y);
    return 0.0f;
}

// Bearing of `to` from the nose, from +z toward +x the way a right turn goes.
float bearing_from(Vec3 nose, Vec3 to) {
    return std::remainder(std::atan2(to.x, to.z) - std::atan2(nose.x, nose.z),
                          2.0f * std::numbers::pi_v<float>);
}

bool is_chain_kind(const char* kind) {
    const std::string k = kind;
    return k == "GATE" || k == "RING" || k == "LAST GATE" || k == "LAST RING";
}
}  // namespace

const char* WayPointer::arrow_for(float b) {
    static const char* const kArrows[8] = {"\u2191", "\u2197", "\u2192", "\u2198",
                                           "\u2193", "\u2199", "\u2190", "\u2196"};
    // Rounds to the nearest 45 degree sector. The double modulo brings negative sectors into 0 to
    // 7: a bearing of -90 degrees gives sector -2, then index 6, the left arrow.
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
    // A chain that is being destroyed or hidden can still be reachable through the reference, so
    // being non-null is not enough to keep using it.
    if (!chain || chain->being_destroyed() || !chain->game_object().active_in_hierarchy()) {
        chain = engine().find_component<CheckPoint>();
        chain_ = chain;
    }
    if (chain) {
        // The counter of passed items is also the index of the item now showing. Past the end of
        // the list, or when that item is hidden, the search falls through to the bay and then the
        // end point.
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

std::optional<WayPointer::Hint> WayPointer::first_hint(GameObject& plane, GameObject* next,
                                                       const char* kind) {
    // Most pressing first; every source runs each frame, so each keeps its own watch going.
    static constexpr HintSource kSources[] = {&WayPointer::turn_back, &WayPointer::missed_gate};
    std::optional<Hint> shown;
    for (HintSource source : kSources) {
        std::optional<Hint> hint = (this->*source)(plane, next, kind);
        if (hint && !shown) shown = std::move(hint);
    }
    return shown;
}

std::optional<WayPointer::Hint> WayPointer::turn_back(GameObject& plane, GameObject*, const char*) {
    if (!turning_back_) return std::nullopt;
    // Home at the height the aeroplane flies: the arrow says which way, not to dive.
    return Hint{"TURN BACK", nullptr, Vec3(0.0f, plane.transform().position().y, 0.0f)};
}

std::optional<WayPointer::Hint> WayPointer::missed_gate(GameObject& plane, GameObject* next,
                                                        const char* kind) {
    if (!next || !is_chain_kind(kind)) {
        watched_ = nullptr;
        missed_ = false;
        return std::nullopt;
    }
    const Transform& gate = next->transform();
    const Vec3 off = plane.transform().position() - gate.position();
    const float along = glm::dot(off, gate.forward());
    const float distance = glm::length(off);
    if (watched_.get() != next) {
        // A new item revealed: nothing flown past yet.
        watched_ = next;
        missed_ = false;
        last_along_ = along;
        last_distance_ = closest_ = distance;
        return std::nullopt;
    }
    if (missed_) {
        const float b = bearing_from(plane.transform().forward(), -off);
        if (std::abs(b) < kFacing) {
            // Turned toward it: the watch starts again from here.
            missed_ = false;
            closest_ = distance;
        }
    } else {
        const float beside = glm::length(off - gate.forward() * along);
        const bool crossed = (along >= 0.0f) != (last_along_ >= 0.0f);
        const float near = std::max(kNearReach, kNearReachPerSize * opening_of(*next));
        const bool receding =
            closest_ < near && distance > closest_ + kRecedeMargin && distance > last_distance_;
        missed_ = (crossed && beside < kBesideReach) || receding;
        closest_ = std::min(closest_, distance);
    }
    last_along_ = along;
    last_distance_ = distance;
    if (!missed_) return std::nullopt;
    return Hint{kMissedWords, next};
}

std::string WayPointer::point_at(const GameObject& plane, const Vec3& at, const std::string& what) {
    const Vec3 to = at - plane.transform().position();
    const float flat = std::hypot(to.x, to.z);
    std::string updown;
    if (flat > 1.0f && to.y > kSteepSlope * flat) updown = "  \u25B2";
    if (flat > 1.0f && to.y < -kSteepSlope * flat) updown = "  \u25BC";
    if (flat <= 1.0f) updown = to.y >= 0.0f ? "  \u25B2" : "  \u25BC";
    return std::string(arrow_for(bearing_from(plane.transform().forward(), to))) + "  " + what +
           "  " + std::to_string(static_cast<long>(std::lround(glm::length(to)))) + updown;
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
    const std::optional<Hint> hint =
        plane ? first_hint(*plane, target, kind) : std::optional<Hint>();
    if (hint) {
        readout_ = point_at(*plane, hint->at ? hint->at->transform().position() : hint->point,
                            hint->words);
    } else if (target) {
        readout_ = point_at(*plane, target->transform().position(), kind);
    } else {
        readout_.clear();
    }
    if (auto* label = game_object().get_component<Text>()) {
        label->text = readout_;
        label->colour = hint ? hint_colour : plain_colour;
    }
}

}  // namespace ondrivel
