/*
 * Turns the active scene into one sorted draw list per camera. plan_frame walks the scene once for
 * cameras, renderers, light and settings, works out world bounds once per renderer, then lets each
 * camera with a non-empty viewport cull and sort against that shared list. Terrain steps are
 * chosen while an item is built, since they depend on the camera's position. Apart from the
 * default material nothing carries over between calls, and the plan holds raw pointers to
 * components, meshes and materials, which must outlive it.
 */
#include "render/frame_plan.h"

#include <algorithm>
#include <cmath>

#include "platform/engine.h"
#include "platform/object.h"

namespace ondrivel {

namespace {

// Frustum planes (normal . p + d >= 0 inside) from a clip matrix, after Gribb and Hartmann.
struct Frustum {
    Vec4 planes[6];

    explicit Frustum(const Mat4& clip) {
        const glm::mat4 t = glm::transpose(clip);
        planes[0] = t[3] + t[0];
        planes[1] = t[3] - t[0];
        planes[2] = t[3] + t[1];
        planes[3] = t[3] - t[1];
        planes[4] = t[3] + t[2];
        planes[5] = t[3] - t[2];
        // Unit normals make the plane equation yield a true distance, which touches_sphere
        // compares with a radius. A degenerate plane is left undivided.
        for (Vec4& p : planes) {
            const float len = glm::length(Vec3(p));
            if (len > 0.0f) p /= len;
        }
    }

    // Errs toward drawing: a sphere just outside a corner of the frustum may lie behind no single
    // plane and still pass.
    bool touches_sphere(const Vec3& c, float r) const {
        for (const Vec4& p : planes)
            if (glm::dot(Vec3(p), c) + p.w < -r) return false;
        return true;
    }
};

float segment_distance(const Vec3& p, const Vec3& a, const Vec3& b) {
    const Vec3 ab = b - a;
    const float len2 = glm::dot(ab, ab);
    // The clamp keeps the nearest point between the ends; a segment of zero length falls back to
    // its point a.
    const float t = len2 > 0.0f ? std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    return glm::length(a + t * ab - p);
}

// The comparison is strict, so a distance exactly on a threshold keeps the finer level. The last
// level has no threshold of its own.
int lod_level(const PatchLod& lod, float distance) {
    int level = 0;
    while (level + 1 < PatchLod::kLevels && distance > lod.distances[level]) ++level;
    return level;
}

// How far toward the next step a part at `level` and `distance` has blended.
float lod_blend(const PatchLod& lod, int level, float distance) {
    if (level + 1 >= PatchLod::kLevels) return 0.0f;
    const float end = lod.distances[level];
    // The band ends at the switch distance. With a switch at 100 and morph_band 0.2 it runs from
    // 80 to 100, so a distance of 90 gives 0.5 and the blend reaches 1 just as lod_level moves on.
    const float band = std::max(lod.morph_band, 0.0f) * end;
    if (band <= 0.0f) return 0.0f;
    return std::clamp((distance - (end - band)) / band, 0.0f, 1.0f);
}

}  // namespace

PatchLodChoice choose_patch_lod(const PatchLod& lod, const Vec3& eye, float eye_distance_scale) {
    PatchLodChoice c;
    // An eye inside the box is its own nearest point, so the distance is 0 and the inner part
    // stays at its finest.
    const Vec3 nearest = glm::clamp(eye, lod.bounds_min, lod.bounds_max);
    const float inner_distance = glm::length(nearest - eye) * eye_distance_scale;
    // A patch may have fewer inner levels than PatchLod::kLevels; the inner max keeps the index at
    // 0 when it has none.
    c.inner = std::min(lod_level(lod, inner_distance), std::max(0, lod.inner_levels - 1));
    if (c.inner + 1 < lod.inner_levels)
        c.blend[PatchLod::morph_slot(PatchLod::kInnerPart, c.inner + 1)] =
            lod_blend(lod, c.inner, inner_distance);
    for (int side = 0; side < 4; ++side) {
        // A side is judged by its own edge alone, never by the inner level, so two patches given
        // the same edge, thresholds and scale pick the same step along it.
        const float d = segment_distance(eye, lod.side_ends[side][0], lod.side_ends[side][1]) *
                        eye_distance_scale;
        c.sides[side] = lod_level(lod, d);
        if (c.sides[side] + 1 < PatchLod::kLevels)
            c.blend[PatchLod::morph_slot(side, c.sides[side] + 1)] =
                lod_blend(lod, c.sides[side], d);
    }
    return c;
}

const Material& default_material() {
    static const Material m = [] {
        Material d;
        d.name = "default";
        return d;
    }();
    return m;
}

PixelRect viewport_pixels(const ViewportRect& rect, int width, int height) {
    const float x0 = std::clamp(rect.x, 0.0f, 1.0f), y0 = std::clamp(rect.y, 0.0f, 1.0f);
    const float x1 = std::clamp(rect.x + rect.width, 0.0f, 1.0f);
    const float y1 = std::clamp(rect.y + rect.height, 0.0f, 1.0f);
    PixelRect r;
    // Edges are rounded, not sizes, so neighbouring viewports meet exactly. In a window 101 wide,
    // halves share the edge 50.5, rounded to 51, and get widths 51 and 50; rounding each width
    // would give 102.
    r.x = static_cast<int>(std::lround(x0 * static_cast<float>(width)));
    r.y = static_cast<int>(std::lround(y0 * static_cast<float>(height)));
    r.width = std::max(0, static_cast<int>(std::lround(x1 * static_cast<float>(width))) - r.x);
    r.height = std::max(0, static_cast<int>(std::lround(y1 * static_cast<float>(height))) - r.y);
    return r;
}

namespace {

// The active scene's cameras in depth order and its mesh renderers in scene order; the first
// light and render settings go into `plan`.
struct SceneDrawables {
    std::vector<const Camera*> cameras;
    std::vector<const MeshRenderer*> renderers;
};

SceneDrawables find_drawables(const Engine& engine, FramePlan& plan) {
    SceneDrawables found;
    engine.visit_active([&](GameObject& o) {
        for (const auto& c : o.components()) {
            if (!c->enabled() || c->being_destroyed()) continue;
            const Component* comp = c.get();
            if (auto* r = comp->as<MeshRenderer>()) {
                found.renderers.push_back(r);
            } else if (auto* cam = comp->as<Camera>()) {
                found.cameras.push_back(cam);
            } else if (auto* l = comp->as<Light>()) {
                if (!plan.light) plan.light = l;
            } else if (auto* s = comp->as<RenderSettings>()) {
                if (!plan.settings) plan.settings = s;
            }
        }
    });
    std::stable_sort(found.cameras.begin(), found.cameras.end(),
                     [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    return found;
}

// A renderer's world bounds, worked out once and shared by every camera.
struct Placed {
    const MeshRenderer* r;
    Mat4 model;
    Vec3 centre;
    float radius;
    bool mirrored;
    int layer;
    Mat4 to_mesh;  // world to mesh space, for patches with coarser versions
};

std::vector<Placed> place_renderers(const std::vector<const MeshRenderer*>& renderers) {
    std::vector<Placed> placed;
    placed.reserve(renderers.size());
    for (const MeshRenderer* r : renderers) {
        // Later steps dereference the mesh unchecked and rely on this skip.
        if (!r->mesh || r->mesh->indices.empty()) continue;
        const Mat4 model = r->transform().world_matrix();
        const Mesh& mesh = *r->mesh;
        const Vec3 local_centre = 0.5f * (mesh.bounds_min + mesh.bounds_max);
        const float local_radius = 0.5f * glm::length(mesh.bounds_max - mesh.bounds_min);
        // The longest axis keeps the sphere around an unevenly scaled mesh: scale (1, 3, 2) turns
        // a radius of 2 into 6.
        const float scale = std::max({glm::length(Vec3(model[0])), glm::length(Vec3(model[1])),
                                      glm::length(Vec3(model[2]))});
        // A negative determinant means an odd number of mirrored axes: scale (-1, 1, 1) flips the
        // winding, while (-1, -1, 1) is only a rotation.
        placed.push_back({r, model, Vec3(model * Vec4(local_centre, 1.0f)), local_radius * scale,
                          glm::determinant(glm::mat3(model)) < 0.0f, r->game_object().layer(),
                          mesh.lod ? glm::inverse(model) : Mat4(1.0f)});
    }
    return placed;
}

// A terrain patch seen by a perspective camera at `eye` (world space): the steps it is drawn
// at, and its blend toward the coarser ones when its vertices carry them.
void choose_patch_steps(DrawItem& item, const Placed& p, const PatchLod& lod, const Vec3& eye) {
    // The x axis alone supplies the scale, so distances are in world units provided the patch is
    // scaled evenly.
    const PatchLodChoice c =
        choose_patch_lod(lod, Vec3(p.to_mesh * Vec4(eye, 1.0f)), glm::length(Vec3(p.model[0])));
    if (lod.morph.size() == item.mesh->vertices.size()) {
        item.morph = true;
        std::copy(std::begin(c.blend), std::end(c.blend), item.morph_blend);
    }
    const bool fine =
        c.inner == 0 && c.sides[0] == 0 && c.sides[1] == 0 && c.sides[2] == 0 && c.sides[3] == 0;
    // No ranges means the whole mesh. The blend is already set by now, because a patch at its
    // finest may be moving toward the next step.
    if (fine) return;
    // One inner piece and four sides fill the five ranges. Each side is looked up by its own step
    // and the inner one, as it has to fit both.
    item.ranges[item.range_count++] = lod.inner[c.inner];
    for (int side = 0; side < 4; ++side)
        item.ranges[item.range_count++] = lod.sides[side][c.sides[side]][c.inner];
}

DrawItem draw_item(const Placed& p, const Camera& cam, const Vec3& eye, float centre_distance) {
    DrawItem item;
    item.renderer = p.r;
    item.mesh = p.r->mesh.get();
    item.material = p.r->material ? p.r->material.get() : &default_material();
    item.model = p.model;
    item.distance = centre_distance;
    // Only the material colour's alpha decides this; a texture's alpha has no say.
    item.blended = item.material->colour.w < 1.0f;
    item.mirrored = p.mirrored;
    const PatchLod* lod = item.mesh->lod.get();
    if (lod && lod->inner_levels > 0 && !cam.orthographic) choose_patch_steps(item, p, *lod, eye);
    return item;
}

// Opaque items by their material's queue and nearest first within it, then blended items
// farthest first.
bool draws_before(const DrawItem& a, const DrawItem& b) {
    // Blended items ignore the queue: distance alone orders them.
    if (a.blended != b.blended) return !a.blended;
    if (a.blended) return a.distance > b.distance;
    if (a.material->queue != b.material->queue) return a.material->queue < b.material->queue;
    return a.distance < b.distance;
}

// What the pass's camera draws of `placed`: inside its layer distances and its frustum.
void add_items(CameraPass& pass, const std::vector<Placed>& placed) {
    const Camera& cam = *pass.camera;
    const Frustum frustum(pass.projection * pass.view);
    const Vec3 ahead = cam.transform().forward();
    for (const Placed& p : placed) {
        const float centre_distance = glm::length(p.centre - pass.position);
        // The flat measure counts depth along the view only: a centre 30 ahead and 40 to the side
        // is at 30, against 50 for the spherical one.
        const float measured =
            cam.layer_cull_spherical ? centre_distance : glm::dot(p.centre - pass.position, ahead);
        // Tests the sphere's near side: with a limit of 100, a centre at 105 with radius 10 counts
        // as 95 and stays. Spheres around or behind the camera count as 0 and are left to the
        // frustum.
        if (!cam.draws(p.layer, std::max(0.0f, measured - p.radius))) continue;
        if (!frustum.touches_sphere(p.centre, p.radius)) continue;
        pass.items.push_back(draw_item(p, cam, pass.position, centre_distance));
    }
    // Stability keeps ties in scene order, so equal items do not swap from frame to frame.
    std::stable_sort(pass.items.begin(), pass.items.end(), draws_before);
}

}  // namespace

FramePlan plan_frame(const Engine& engine, int width, int height) {
    FramePlan plan;
    const SceneDrawables found = find_drawables(engine, plan);
    const std::vector<Placed> placed = place_renderers(found.renderers);
    for (const Camera* cam : found.cameras) {
        CameraPass pass;
        pass.camera = cam;
        pass.viewport = viewport_pixels(cam->viewport, width, height);
        // Must come before the aspect ratio, which divides by the height.
        if (pass.viewport.width <= 0 || pass.viewport.height <= 0) continue;
        pass.view = cam->view_matrix();
        pass.projection = cam->projection_matrix(static_cast<float>(pass.viewport.width) /
                                                 static_cast<float>(pass.viewport.height));
        pass.position = cam->transform().position();
        add_items(pass, placed);
        plan.passes.push_back(std::move(pass));
    }
    return plan;
}

}  // namespace ondrivel
