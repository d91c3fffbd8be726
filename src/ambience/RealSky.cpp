#include "ambience/RealSky.h"

#include <algorithm>

#include "platform/engine.h"
#include "platform/time.h"

namespace ondrivel {

namespace {
constexpr const char* kDayTextureProperty = "_Texture01";
}

void RealSky::awake() {
    start_routine(sky_rotation());
    Camera* main = mainCamera.get();
    if (!main) return;
    GameObject& dome = game_object();
    dome.set_layer(skyBoxLayer);
    const int layer = dome.layer();  // clamped to a real slot

    GameObject& holder = engine().create_object("SkyboxCamera");
    auto& cam = holder.add_component<Camera>();
    cam.depth = kSkyCameraDepth;
    cam.clear_mode = ClearMode::SolidColour;
    cam.background = main->background;
    cam.culling_mask = 1u << static_cast<unsigned>(layer);
    // Same lens and frame as the main camera, or the sky would not sit behind its picture.
    cam.field_of_view = main->field_of_view;
    cam.viewport = main->viewport;
    cam.lens_shift = main->lens_shift;
    if (auto* r = dome.get_component<MeshRenderer>(); r && r->mesh) {
        const Vec3 extent = glm::max(glm::abs(r->mesh->bounds_min), glm::abs(r->mesh->bounds_max));
        const Vec3 scale = dome.transform().lossy_scale();
        const float reach = glm::length(extent * glm::abs(scale));
        cam.near_plane = std::max(0.01f, reach * 0.001f);
        cam.far_plane = std::max(cam.near_plane * 2.0f, reach * 1.5f);
    }
    holder.transform().set_position(dome.transform().position());
    holder.transform().set_rotation(main->transform().rotation());
    skyCamera = Ref<GameObject>(holder);

    main->culling_mask = 1u << 0;
    main->clear_mode = ClearMode::DepthOnly;
}

void RealSky::start() {
    auto* r = game_object().get_component<MeshRenderer>();
    if (r && r->material) r->material->set_texture(kDayTextureProperty, dayTime);
}

void RealSky::late_update() {
    Camera* main = mainCamera.get();
    GameObject* holder = skyCamera.get();
    if (!main || !holder) return;
    holder->transform().set_rotation(main->transform().rotation());
    if (Camera* cam = sky_camera()) {
        cam->field_of_view = main->field_of_view;
        cam->viewport = main->viewport;
        // A picture shifted on the screen (the chase view sits low) shifts the sky with it, or
        // the sky's horizon stands above the world's with a band of bare haze between.
        cam->lens_shift = main->lens_shift;
    }
}

Camera* RealSky::sky_camera() const {
    GameObject* holder = skyCamera.get();
    return holder ? holder->get_component<Camera>() : nullptr;
}

Routine RealSky::sky_rotation() {
    for (;;) {
        co_await WaitNextFrame{};
        const float degrees = skySpeed * static_cast<float>(time().delta_time());
        if (degrees != 0.0f) {
            Transform& t = transform();
            t.set_rotation(glm::angleAxis(glm::radians(degrees), Vec3(0.0f, 1.0f, 0.0f)) *
                           t.rotation());
        }
    }
}

}  // namespace ondrivel
