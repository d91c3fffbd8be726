/*
 * Turns the list of layer names and distances into a per-layer table and hands it to the camera on
 * the same object, once, at creation. When a trace service is present, it then reports the
 * resulting table rather than the list.
 */
#include "ambience/LimitRenderDistance.h"

#include <array>

#include "platform/engine.h"
#include "platform/layers.h"
#include "platform/log.h"
#include "platform/trace.h"

namespace ondrivel {

void LimitRenderDistance::awake() {
    Camera* cam = game_object().get_component<Camera>();
    SelfCamera = Ref<Camera>(cam);
    if (!cam) {
        log().error(std::string(kNoCameraError) + " (object \"" + game_object().name() + "\")");
        // Without a camera nothing is applied, and SelfCamera stays empty.
        return;
    }
    // Starts at zero for all layers, so a layer the list does not name keeps zero, which stands
    // for no limit of its own.
    std::array<float, Layers::kCount> distances{};
    const Layers& layers = engine().layers();
    // Templates are left out of the trace, though their camera still gets the table.
    Trace* trace = game_object().is_template() ? nullptr : engine().service<Trace>();
    const std::string camera = trace ? "camera=" + trace_quoted(game_object().name()) : "";
    for (const LayerRenderLimitData& entry : RenderLimitData) {
        const int layer = layers.name_to_layer(entry.LayerName);
        if (layer < 0 || layer >= Layers::kCount) {
            if (trace)
                trace->line("render-limit",
                            camera + " layer=" + trace_quoted(entry.LayerName) + " skipped");
            continue;
        }
        distances[static_cast<std::size_t>(layer)] = entry.RenderDistance;
    }
    cam->layer_cull_distances = distances;
    if (!trace) return;
    // What the camera was given, a later entry for a layer having replaced an earlier one.
    bool any = false;
    for (int layer = 0; layer < Layers::kCount; ++layer) {
        const float d = distances[static_cast<std::size_t>(layer)];
        // A zero entry in the list reads the same as an unlisted layer, so it is not traced
        // either.
        if (d == 0.0f) continue;
        any = true;
        trace->line("render-limit", camera + " layer=" + std::to_string(layer) +
                                        " name=" + trace_quoted(layers.layer_to_name(layer)) +
                                        " distance=" + trace_number(d, 1));
    }
    if (!any) trace->line("render-limit", camera + " none");
}

}  // namespace ondrivel
