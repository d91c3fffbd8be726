#pragma once
// What one frame draws, worked out on the CPU so that the GL renderer only issues calls and
// tests can check culling and ordering headless. Built each frame on the main thread from the
// active scene; the plan points into scene components and is only valid until the engine runs
// its next step.

#include <vector>

#include "platform/render.h"

namespace ondrivel {

struct DrawItem {
    const MeshRenderer* renderer = nullptr;
    const Mesh* mesh = nullptr;
    const Material* material = nullptr;  // never null: a renderer without one gets the default
    Mat4 model{1.0f};
    float distance = 0.0f;  // camera to the centre of the bounding sphere
    bool blended = false;
    bool mirrored = false;  // the model matrix flips handedness: front faces swap winding
    // A terrain patch drawn coarser: these ranges of its indices (see PatchLod) instead of all.
    int range_count = 0;
    PatchLod::Range ranges[5];
    // A terrain patch whose vertices blend toward the coarser steps (see PatchLod::morph).
    bool morph = false;
    float morph_blend[PatchLod::kMorphSlots] = {};
};

// The steps (levels into PatchLod) a patch is drawn at.
struct PatchLodChoice {
    int inner = 0;
    int sides[4] = {0, 0, 0, 0};
    // By PatchLod::morph_slot: how far (0 to 1) the vertices the next step leaves out have
    // moved toward it; 1 at the switch.
    float blend[PatchLod::kMorphSlots] = {};
};
// From a perspective camera at `eye`, in the patch mesh's own space; `eye_distance_scale`
// turns mesh units into world units. (A map camera looking straight down draws patches whole:
// it shows a few of them, small.)
PatchLodChoice choose_patch_lod(const PatchLod& lod, const Vec3& eye, float eye_distance_scale);

struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0;  // origin bottom left, as glViewport wants
};

struct CameraPass {
    const Camera* camera = nullptr;
    PixelRect viewport;
    Mat4 view{1.0f};
    Mat4 projection{1.0f};
    Vec3 position{0.0f};
    // Opaque items by their material's queue and nearest first within it (cheaper depth
    // testing), then blended items farthest first.
    std::vector<DrawItem> items;
};

struct FramePlan {
    // Active, enabled cameras in increasing depth; equal depths keep scene order.
    std::vector<CameraPass> passes;
    const Light* light = nullptr;              // first active one, or none
    const RenderSettings* settings = nullptr;  // first active one, or none
};

// The window is `width` x `height` pixels.
FramePlan plan_frame(const Engine& engine, int width, int height);

// A camera viewport in window pixels; empty when the rectangle lies outside the window.
PixelRect viewport_pixels(const ViewportRect& rect, int width, int height);

// The material drawn for renderers that have none.
const Material& default_material();

}  // namespace ondrivel
