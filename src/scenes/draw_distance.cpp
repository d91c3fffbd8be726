#include "scenes/draw_distance.h"

#include <algorithm>
#include <iterator>

#include "platform/engine.h"

namespace ondrivel {

float draw_distance_share(GraphicsQuality q) {
    switch (q) {
        case GraphicsQuality::Low:
            return 0.6f;
        case GraphicsQuality::Medium:
            return 0.8f;
        case GraphicsQuality::High:
            return 1.0f;
    }
    return 1.0f;
}

void DrawDistance::start() {
    // The distances as the scene was built: every quality is a share of them.
    if (const RenderSettings* rs = look.get()) {
        fog_start_ = rs->fog_start;
        fog_end_ = rs->fog_end;
    }
    if (const Camera* cam = camera.get()) far_plane_ = cam->far_plane;
    // Terrain patches of the scenery there is (the mission controller has switched its set on,
    // which makes it, before the first frame), each lod once.
    engine().visit_all([&](GameObject& o) {
        for (const MeshRenderer* r : o.get_components<MeshRenderer>()) {
            if (!r->mesh || !r->mesh->lod) continue;
            const std::shared_ptr<PatchLod>& lod = r->mesh->lod;
            const bool known = std::any_of(terrain_.begin(), terrain_.end(),
                                           [&](const auto& t) { return t.lod.lock() == lod; });
            if (known) continue;
            TerrainSteps t{lod, {}};
            std::copy(std::begin(lod->distances), std::end(lod->distances), t.distances);
            terrain_.push_back(t);
        }
    });
    update();
}

void DrawDistance::update() {
    const Settings* s = engine().service<Settings>();
    const GraphicsQuality q = s ? s->current().quality : GraphicsQuality::High;
    if (!applied_ || q != quality_) apply(q);
}

void DrawDistance::apply(GraphicsQuality q) {
    quality_ = q;
    applied_ = true;
    const float share = draw_distance_share(q);
    if (RenderSettings* rs = look.get()) {
        rs->fog_start = fog_start_ * share;
        rs->fog_end = fog_end_ * share;
    }
    if (Camera* cam = camera.get()) cam->far_plane = far_plane_ * share;
    for (const TerrainSteps& t : terrain_)
        if (auto lod = t.lod.lock())
            for (int i = 0; i < PatchLod::kLevels - 1; ++i)
                lod->distances[i] = t.distances[i] * share;
}

}  // namespace ondrivel
