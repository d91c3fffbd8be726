#pragma once
// The "where to go" readout of the flight panel: an arrow toward the next thing to fly to, as
// seen from the player's aeroplane, with its name and distance. The next thing is the aeroplane
// to keep near on an escort (AEROPLANE) or chase (TARGET), else the chain's next GATE or RING
// (LAST GATE, LAST RING before the landing), else the parking BAY, else the END POINT. Above or
// below by more than a shallow climb, a second arrow says so. Past the edge of the mission area
// it says TURN BACK instead, its arrow and distance to home (the area's centre), until the
// aeroplane is inside again: a hint, not a rule; nothing is lost out there.
//
// Sits on a label of the flight panel (hidden with it during pauses); main thread, per frame.

#include <string>

#include "platform/object.h"
#include "platform/ui.h"

namespace ondrivel {

class CheckPoint;

class WayPointer : public Behaviour<WayPointer> {
  public:
    WayPointer() : Behaviour(kUpdate) {}

    // What it points at now (null when nothing is left, and while it turns the player back)
    // and what the label says.
    GameObject* target() const { return target_.get(); }
    const std::string& readout() const { return readout_; }
    bool turning_back() const { return turning_back_; }

    void update() override;

    // The eight-way arrow for a bearing relative to the nose (radians, positive to the right).
    static const char* arrow_for(float relative_bearing);

  private:
    GameObject* next_target(const char*& kind) const;
    // The arrow toward `to` from the aeroplane, its distance and the climb or descent marks.
    static std::string point_at(const GameObject& plane, const Vec3& to, const char* kind);
    mutable Ref<CheckPoint> chain_;
    Ref<GameObject> target_;
    std::string readout_;
    bool turning_back_ = false;
};

}  // namespace ondrivel
