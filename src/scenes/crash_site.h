#pragma once
// Where the player's flight came down, spawned there by the mission controller on a crash or a
// splash. On land it leaves the aeroplane as a wreck on the ground under it (the flying
// aeroplane is no longer drawn, and its fire moves onto the wreck); in the water it settles on
// the surface. Either way the camera rig draws back to watch the place (an aeroplane in the
// water goes under). Its children are the effects (fire, smoke, spray, ripples), which start
// where it settled. Main thread; its start step.

#include "platform/engine.h"

namespace ondrivel {

class CrashSite : public Behaviour<CrashSite> {
  public:
    enum class Where { Land, Water };
    Where where = Where::Land;

    void start() override;

  private:
    void settle_on_land(GameObject* plane);
    void settle_on_water();
};

}  // namespace ondrivel
