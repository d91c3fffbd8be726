#pragma once
// Fades the on-screen flight controls (stick, lever, brake) out while the player flies by
// keyboard or pad, and back in at the first touch or click: on a desktop they only hide the
// view. Faded, they still take presses, so that first touch works the control it lands on.
// Main thread; reads the keys, pad sticks and touches in the per-frame step.

#include <utility>
#include <vector>

#include "platform/object.h"
#include "platform/ui.h"

namespace ondrivel {

class TouchControlsFade : public Behaviour<TouchControlsFade> {
  public:
    TouchControlsFade() : Behaviour(kUpdate) {}
    // The controls faded together, each with everything drawn under it.
    std::vector<Ref<GameObject>> controls;
    float fade_seconds = 0.5f;  // from shown to hidden, or back
    float hidden_share = 0.0f;  // of each part's own opacity, once faded

    // 1 shown, `hidden_share` faded, in between while fading.
    float shown() const { return shown_; }

    void start() override;
    void update() override;

  private:
    void collect(GameObject& o);
    void apply();
    // Every graphic under the controls, with the opacity the scene gave it.
    std::vector<std::pair<Ref<Graphic>, float>> parts_;
    bool by_keys_ = false;
    float shown_ = 1.0f;
};

}  // namespace ondrivel
