#pragma once
// The flight panel while a lost flight runs out its last seconds (after a crash or a splash,
// or a rival or target at its end point, before the failure panel): the readouts go (the
// instruments, the gauges, the where-to-go line, the escort's readouts, the marks over the
// other aeroplanes) and a status line says what happened; the banners and panels are not
// touched. If nothing else is being watched, the camera rig draws back to watch the player's
// aeroplane. Sits on the flight panel; main thread, per frame.

#include <vector>

#include "mission/GameManager.h"
#include "platform/engine.h"
#include "platform/ui.h"

namespace ondrivel {

class EndingHud : public Behaviour<EndingHud> {
  public:
    EndingHud() : Behaviour(kUpdate) {}

    Ref<GameManager> gm;
    std::vector<Ref<GameObject>> readouts;  // everything drawn under these goes
    Ref<Text> status;                       // the line saying what happened

    bool shown() const { return shown_; }

    void update() override;
    void visit_refs(RefVisitor& v) override {
        v(gm);
        v(readouts);
        v(status);
    }

  private:
    bool shown_ = false;
};

}  // namespace ondrivel
