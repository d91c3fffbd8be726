#pragma once
// The "where to go" readout of the flight panel: an arrow toward the next thing to fly to, as
// seen from the player's aeroplane, with its name and distance. The next thing is the aeroplane
// to keep near on an escort (AEROPLANE) or chase (TARGET), else the chain's next GATE or RING
// (LAST GATE, LAST RING before the landing), else the parking BAY, else the END POINT. Above or
// below by more than a shallow climb, a second arrow says so.
//
// Instead of the name the line can give a hint, with its arrow on what the hint is about: the
// hints are a short list, most pressing first, and the first with something to say is shown.
// Past the edge of the mission area it says TURN BACK, its arrow and distance to home (the
// area's centre), until the aeroplane is inside again: a hint, not a rule; nothing is lost out
// there. A gate or ring flown past (beside it through its plane, or close by and now moving
// away) says "MISSED — TURN BACK" until the nose is turned toward it again.
//
// Sits on a label of the flight panel (hidden with it during pauses); main thread, per frame.

#include <optional>
#include <string>

#include "platform/object.h"
#include "platform/ui.h"

namespace ondrivel {

class CheckPoint;

class WayPointer : public Behaviour<WayPointer> {
  public:
    WayPointer() : Behaviour(kUpdate) {}

    static constexpr const char* kMissedWords = "MISSED \u2014 TURN BACK";
    // A missed item is turned toward again once it lies within this of the nose (radians).
    static constexpr float kFacing = 0.7f;  // 40 degrees

    // The label's colour for the plain line and for a hint (scene data).
    Vec4 plain_colour{1.0f};
    Vec4 hint_colour{1.0f, 0.5f, 0.2f, 1.0f};

    // What it points at now (null when nothing is left, and while it turns the player back)
    // and what the label says.
    GameObject* target() const { return target_.get(); }
    const std::string& readout() const { return readout_; }
    bool turning_back() const { return turning_back_; }
    // The next gate or ring has been flown past and not turned toward since.
    bool missed() const { return missed_; }

    void update() override;

    // The eight-way arrow for a bearing relative to the nose (radians, positive to the right).
    static const char* arrow_for(float relative_bearing);

  private:
    // What the line says in place of the next thing's name, and where its arrow points.
    struct Hint {
        std::string words;
        GameObject* at = nullptr;  // or else this point
        Vec3 point{0.0f};
    };
    using HintSource = std::optional<Hint> (WayPointer::*)(GameObject& plane, GameObject* next,
                                                           const char* kind);
    std::optional<Hint> first_hint(GameObject& plane, GameObject* next, const char* kind);
    std::optional<Hint> turn_back(GameObject& plane, GameObject* next, const char* kind);
    std::optional<Hint> missed_gate(GameObject& plane, GameObject* next, const char* kind);
    // The arrow toward `to` from the aeroplane, its distance and the climb or descent marks.
    static std::string point_at(const GameObject& plane, const Vec3& to, const std::string& what);

    GameObject* next_target(const char*& kind) const;
    mutable Ref<CheckPoint> chain_;
    Ref<GameObject> target_;
    std::string readout_;
    bool turning_back_ = false;

    // The chain item being watched for a miss, and how the aeroplane has moved about it.
    Ref<GameObject> watched_;
    float last_along_ = 0.0f;     // world units in front of its plane (behind: negative)
    float last_distance_ = 0.0f;  // world units
    float closest_ = 0.0f;        // world units, since it was revealed or last turned toward
    bool missed_ = false;
};

}  // namespace ondrivel
