#include "ambience/LimitRenderDistance.h"

#include <array>

#include "platform/engine.h"
#include "platform/layers.h"
#include "platform/log.h"

namespace ondrivel {

void LimitRenderDistance::awake() {
    Camera* cam = game_object().get_component<Camera>();
    SelfCamera = Ref<Camera>(cam);
    if (!cam) {
        log().error(std::string(kNoCameraError) + " (object \"" + game_object().name() + "\")");
        return;
    }
    std::array<float, Layers::kCount> distances{};
    const Layers& layers = engine().layers();
    for (const LayerRenderLimitData& entry : RenderLimitData) {
        const int layer = layers.name_to_layer(entry.LayerName);
        if (layer < 0 || layer >= Layers::kCount) continue;
        distances[static_cast<std::size_t>(layer)] = entry.RenderDistance;
    }
    cam->layer_cull_distances = distances;
}

}  // namespace ondrivel
