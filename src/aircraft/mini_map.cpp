/*
 * Keeps a downward-looking camera above a target and fits its picture into a frame on the canvas.
 * Each late update finds a target if there is none, matches the camera to the canvas's visibility,
 * sets how much ground it covers and where it draws, then moves it over the target. Converting a
 * world point to map coordinates uses the same height and heading, so marks agree with the
 * picture. The camera and canvas are found by child index, in the order the builder creates them.
 */
#include "aircraft/mini_map.h"

#include <algorithm>
#include <cmath>

#include "platform/aircraft.h"
#include "platform/prefs.h"
#include "platform/ui.h"
#include "ui/theme.h"

namespace ondrivel {

namespace {
// At a height of 500 the map reaches 250 units from its centre to each edge.
constexpr float kViewPerHeight = 0.5f;  // half the shown ground per unit of camera height
}

void MiniMap::set_height(float h) {
    // A NaN would pass through the clamp and be stored, so non-finite heights leave both the map
    // and the preference as they were.
    if (!std::isfinite(h)) return;
    height_ = std::clamp(h, min_height, max_height);
    prefs().set_float(kHeightKey, height_);
}

bool MiniMap::shown() const {
    GameObject* canvas = game_object().child(1);
    if (!canvas || !canvas->active_in_hierarchy()) return false;
    auto* c = canvas->get_component<Canvas>();
    // A canvas object without a Canvas component counts as shown as long as it is active.
    return !c || c->enabled();
}

Camera* MiniMap::map_camera() const {
    GameObject* cam = game_object().child(0);
    return cam ? cam->get_component<Camera>() : nullptr;
}

namespace {
// Radians from +Z toward +X. When the target points almost straight up or down its forward has no
// usable ground direction, and the map falls back to north up.
float map_heading(const GameObject& target, bool rotate) {
    if (!rotate) return 0.0f;
    const Vec3 f = target.transform().forward();
    return f.x * f.x + f.z * f.z > 1e-6f ? std::atan2(f.x, f.z) : 0.0f;
}
}  // namespace

std::optional<Vec2> MiniMap::map_position(const Vec3& world) const {
    const GameObject* t = target.get();
    if (!t) return std::nullopt;
    // Only the ground offset matters; height is ignored. With the target facing +X at map height
    // 500, a point 125 units further along +X gives (0, 0.5), halfway to the top edge.
    const Vec3 d = world - t->transform().position();
    const float h = map_heading(*t, rotate_with_target);
    // The camera's right and up on the ground (see late_update); the map is square.
    const Vec2 right(std::cos(h), -std::sin(h)), up(std::sin(h), std::cos(h));
    const float half = height_ * kViewPerHeight;
    return Vec2(d.x * right.x + d.z * right.y, d.x * up.x + d.z * up.y) / half;
}

void MiniMap::start() {
    const float stored = prefs().get_float(kHeightKey, kDefaultHeight);
    // The stored value may be unusable or outside this map's limits, so it is checked again; the
    // corrected height is not written back.
    height_ = std::isfinite(stored) ? std::clamp(stored, min_height, max_height) : kDefaultHeight;
    if (!target) target = Ref<GameObject>(engine().state<CurrentAeroplane>().plane.get());
}

void MiniMap::late_update() {
    if (!target) target = Ref<GameObject>(engine().state<CurrentAeroplane>().plane.get());
    Camera* cam = map_camera();
    if (!cam) return;
    // Only drawing is switched off: the steps below still run, so the camera is in place when the
    // canvas returns.
    cam->set_enabled(shown());
    cam->orthographic = true;
    cam->orthographic_size = height_ * kViewPerHeight;
    // The camera sits its own height above the target, so this reaches 2000 units below the target
    // at any zoom.
    cam->far_plane = height_ + 2000.0f;
    // The map fills its frame wherever the UI laid it out.
    GameObject* canvas = game_object().child(1);
    GameObject* frame = canvas ? canvas->find_child("MiniMapFrame") : nullptr;
    auto* rect = frame ? frame->get_component<RectTransform>() : nullptr;
    auto* c = canvas ? canvas->get_component<Canvas>() : nullptr;
    // Until the layout has run there is no rectangle to use, and a canvas of zero size would
    // divide by zero.
    if (rect && c && rect->laid_out() && c->size().x > 0.0f && c->size().y > 0.0f) {
        const UiRect& r = rect->canvas_rect();
        cam->viewport = {r.min.x / c->size().x, r.min.y / c->size().y, r.size().x / c->size().x,
                         r.size().y / c->size().y};
    } else {
        cam->viewport = fallback_viewport;
    }
    GameObject* t = target.get();
    if (!t) return;
    const Vec3 p = t->transform().position();
    Transform& ct = cam->transform();
    ct.set_position(p + Vec3(0.0f, height_, 0.0f));
    // The tilt about X applies first, turning the view from +Z to straight down with +Z at the
    // top; the turn about Y then swings the top to the heading.
    const float heading = map_heading(*t, rotate_with_target);
    // Looking straight down, the top of the map along the heading.
    ct.set_rotation(glm::angleAxis(heading, Vec3(0, 1, 0)) *
                    glm::angleAxis(glm::half_pi<float>(), Vec3(1, 0, 0)));
}

GameObject& build_mini_map(Engine& engine, GameObject* parent) {
    // Keep the camera as the first child and the canvas as the second, as MiniMap looks them up by
    // those positions.
    GameObject& root = engine.create_object("MiniMap", parent);
    GameObject& cam_obj = engine.create_object("MiniMapCamera", &root);
    auto& cam = cam_obj.add_component<Camera>();
    cam.orthographic = true;
    cam.depth = 10.0f;
    cam.clear_mode = ClearMode::SolidColour;
    cam.background = Vec4(0.12f, 0.2f, 0.28f, 1.0f);
    cam.near_plane = 1.0f;
    // A small map: 20 pictures a second are plenty, and it saves drawing the ground twice.
    cam.redraw_interval = 3;

    GameObject& canvas = engine.create_object("MiniMapCanvas", &root);
    canvas.add_component<RectTransform>().stretch();
    canvas.add_component<Canvas>().sort_order = 2;
    GameObject& frame =
        ui::element(canvas, "MiniMapFrame", Vec2(1, 1), Vec2(-24, -24), Vec2(230, 230));
    // The frame hangs from its own top right corner, so the offset of -24 is the gap to the canvas
    // corner.
    frame.get_component<RectTransform>()->pivot = Vec2(1, 1);
    const Vec4 rim = theme::kMiniMapRim;
    const float w = 4.0f;
    // Four edges, so the map itself shows through.
    ui::image(frame, "Top", Vec2(0.5f, 1), Vec2(0, 0), Vec2(230 + w, w), rim);
    ui::image(frame, "Bottom", Vec2(0.5f, 0), Vec2(0, 0), Vec2(230 + w, w), rim);
    ui::image(frame, "Left", Vec2(0, 0.5f), Vec2(0, 0), Vec2(w, 230 + w), rim);
    ui::image(frame, "Right", Vec2(1, 0.5f), Vec2(0, 0), Vec2(w, 230 + w), rim);
    // The rim must not catch pointer rays, or it would take touches meant for what lies beneath;
    // the marker is treated likewise.
    for (auto* edge : {"Top", "Bottom", "Left", "Right"})
        frame.find_child(edge)->get_component<UiImage>()->raycast_target = false;
    // Room for a mark of where to go, under the player's own marker (filled by the flight panel).
    ui::element(frame, "GoalMark", Vec2(0.5f, 0.5f), Vec2(0, 0), Vec2(18, 18));
    auto& marker =
        ui::image(frame, "Marker", Vec2(0.5f, 0.5f), Vec2(0, 0), Vec2(10, 14), theme::kMarker);
    marker.get_component<UiImage>()->raycast_target = false;
    root.add_component<MiniMap>();
    return root;
}

}  // namespace ondrivel
