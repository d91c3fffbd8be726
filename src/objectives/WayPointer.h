#pragma once
// The "where to go" readout of the flight panel: an arrow toward the next thing to fly to, as
// seen from the player's aeroplane, with its name and distance. The next thing is the aeroplane
// to keep near on an escort (AEROPLANE) or chase (TARGET), else the chain's next GATE or RING
// (LAST GATE, LAST RING before the landing), else the parking BAY, else the END POINT. Above or
// below by more than a shallow climb, a second arrow says so.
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

    // What it points at now (null when nothing is left) and what the label says.
    GameObject* target() const { return target_.get(); }
    const std::string& readout() const { return readout_; }

    void update() override;

    // The eight-way arrow for a bearing relative to the nose (radians, positive to the right).
    static const char* arrow_for(float relative_bearing);

  private:
    GameObject* next_target(const char*& kind) const;
    mutable Ref<CheckPoint> chain_;
    Ref<GameObject> target_;
    std::string readout_;
};

}  // namespace ondrivel
