#pragma once
// The sky dome: gives the dome its day texture, turns it slowly about the vertical axis and
// draws it through a camera of its own at the dome's centre that copies the main camera's
// rotation, so the sky shows no parallax however far the player flies. The dome lives on its
// own layer, which the sky camera alone draws, under the main camera's picture: the main
// camera is left drawing layer 0 only and clearing only depth. Sits on the dome's object
// (with its MeshRenderer). Main thread; game clock.

#include <cstdint>

#include "platform/object.h"
#include "platform/render.h"
#include "platform/scheduler.h"

namespace ondrivel {

class RealSky : public Behaviour<RealSky> {
  public:
    RealSky() : Behaviour(kLateUpdate) {}

    static constexpr float kSkyCameraDepth = -10.0f;

    ImagePtr dayTime;       // the dome's day picture
    float skySpeed = 0.0f;  // degrees per second about the world's vertical axis
    Ref<Camera> mainCamera;
    int skyBoxLayer = 8;
    Ref<GameObject> skyCamera;  // made at creation

    void awake() override;
    void start() override;
    // After the follow camera has moved (late step), so the sky never lags a frame behind.
    void late_update() override;
    void visit_refs(RefVisitor& v) override {
        v(mainCamera);
        v(skyCamera);
    }

  private:
    Routine sky_rotation();
    Camera* sky_camera() const;
};

}  // namespace ondrivel
