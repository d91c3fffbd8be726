#pragma once
// A camera component that stops its camera drawing objects of chosen layers beyond distances of
// their own; other layers are drawn out to the far plane. Set up once, at creation, from the
// list the scene fills in; later changes to the list do nothing. Main thread.

#include <string>
#include <vector>

#include "platform/object.h"
#include "platform/render.h"

namespace ondrivel {

struct LayerRenderLimitData {
    std::string LayerName;
    float RenderDistance = 200.0f;  // world units
};

class LimitRenderDistance : public Behaviour<LimitRenderDistance> {
  public:
    static constexpr const char* kNoCameraError =
        "LimitRenderDistance was not attached to a camera!";

    Ref<Camera> SelfCamera;  // the camera on this object, found at creation
    std::vector<LayerRenderLimitData> RenderLimitData;

    // An entry whose name is no layer is skipped (the layer table logs the name once).
    void awake() override;
    void visit_refs(RefVisitor& v) override { v(SelfCamera); }
};

}  // namespace ondrivel
