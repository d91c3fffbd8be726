#pragma once
// What the game and its packages see of rendering: CPU-side images, meshes and materials, and
// the components a scene places (mesh renderers, cameras, a directional light, scene-wide
// render settings). Everything here is plain data, usable headless; the OpenGL renderer
// (render/) reads it each frame and uploads images and meshes when first drawn or when their
// version changed. Main thread only.
//
// Axes: Y up, +Z forward, +X right (the engine's convention); the renderer converts to GL's.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/component.h"
#include "platform/math.h"

namespace ondrivel {

// RGBA8 pixels in memory, row 0 at the top; texture coordinate (0, 0) is the top-left pixel.
// Bump `version` (touch()) after changing pixels.
//
// A picture made in code can be deferred: its drawing is kept and only run when its pixels are
// first needed (the renderer's upload, a PNG write, rgba(), pixel() or set_pixel()), so that a
// headless run, which shows nothing, never pays for it. Everything that reads or writes pixels
// goes through those, which draw first; width and height are known from the start.
struct Image {
    using Draw = std::function<void(Image&)>;

    std::string name;
    int width = 0;
    int height = 0;
    bool repeat = true;   // wrap, else clamp to edge
    bool smooth = true;   // linear filtering, else nearest
    bool mipmaps = true;  // with smooth: for pictures only ever seen enlarged (a sky), none is
                          // cheaper to sample on software GL
    // One byte a pixel (a glyph atlas' coverage) instead of four: rgba() holds width x height
    // bytes, pixel() reads one as all four channels and set_pixel() writes the red. Set before
    // the pixels are made.
    bool coverage = false;
    std::uint64_t version = 1;

    Image() = default;
    Image(std::string n, int w, int h);  // opaque white, to paint into
    // Pixels loaded from elsewhere (a file, the network), used as given.
    Image(std::string n, int w, int h, std::vector<std::uint8_t> pixels);
    // An image whose pixels `draw` paints, starting from opaque white, when first needed.
    static std::shared_ptr<Image> deferred(std::string n, int w, int h, Draw draw);

    // The pixels (width x height x 4 bytes unless set otherwise), drawn first if deferred.
    const std::vector<std::uint8_t>& rgba() const;
    std::vector<std::uint8_t>& rgba();
    // Runs a deferred drawing now (once); a no-op for any other image.
    const Image& ready() const;
    // False while a deferred drawing has not run yet (a picture whose pixels were let go
    // counts as drawn: they come back when asked for).
    bool drawn() const { return !draw_ || let_go_; }
    // For a picture whose pixels are only needed elsewhere now (uploaded to GL): frees them
    // when a deferred drawing made them and nothing changed them since (no touch(), no
    // writing access), keeping the drawing to make them again on the next need. False, and
    // nothing freed, for any other image.
    bool let_pixels_go() const;
    void touch() { ++version; }
    void set_pixel(int x, int y, Vec4 colour);  // colour 0..1
    Vec4 pixel(int x, int y) const;

    // Pictures painted in this process: each image made blank with a size to paint into, and
    // each deferred drawing that ran (pixels loaded from elsewhere are not counted). A headless
    // run, which shows nothing, adds none.
    static std::uint64_t paintings();

    // For a drawing whose rows can each be made on their own: calls row(y) for every row, the
    // rows dealt out in turn among a few threads (`threads`; 0: as share_out, but one for a
    // small picture). Each call may write only its own row's pixels, and only through
    // set_pixel() or the pixels already made (rgba() from inside the drawing). The picture comes
    // out the same whatever the threads; all have ended when this returns.
    void paint_rows(const std::function<void(int y)>& row, int threads = 0);

  private:
    // Mutable: drawing on first need happens behind const readers. Deferred images are only
    // made by deferred(), never const objects, so ready() writing into one is sound.
    mutable std::vector<std::uint8_t> rgba_;
    mutable Draw draw_;
    // The drawing that made the pixels, the version it made them at, and whether anything
    // may have written into them since.
    mutable Draw made_by_;
    mutable std::uint64_t made_at_ = 0;
    mutable bool written_ = false;
    mutable bool let_go_ = false;
    mutable bool drawing_ = false;  // writes now are the drawing's own
    // Only reads once set, so the threads of paint_rows() may all call it.
    void note_write() const {
        if (!drawing_ && !written_) written_ = true;
    }
};
using ImagePtr = std::shared_ptr<Image>;

// Calls job(i) once for each i from 0 to count - 1, the calls dealt out in turn among a few
// threads (`threads`; 0: one for each core this process may run on, at most 4). Each call may
// write only what belongs to its own i. All have ended when this returns.
void share_out(int count, const std::function<void(int i)>& job, int threads = 0);
// Marks the calling thread, for the rest of its life, as one working beside a busy thread:
// share_out(..., 0) on it then does all the work there, leaving the other cores to the rest.
void share_out_on_this_thread_only();

struct Vertex {
    Vec3 position{0.0f};
    Vec3 normal{0.0f, 1.0f, 0.0f};
    Vec2 uv{0.0f};
    Vec4 colour{1.0f};  // multiplied with the material colour; lets one mesh carry several colours
};

// Coarser versions of a terrain patch (made by meshes::heightfield_patches). The renderer
// draws the patch's inner grid with every vertex, every second or every fourth by the
// distance from the camera to the nearest point of the patch's bounds, and each side with the
// step its own distance gives (to the straight line between its two end vertices). Both
// patches at a side see the same two ends, so they always meet on the same vertices whatever
// their inner steps. A border ring one inner step wide joins each side to the inner grid.
struct PatchLod {
    static constexpr int kLevels = 3;  // steps 1, 2 and 4
    struct Range {
        std::uint32_t first = 0;  // into the mesh's indices followed by `indices` below
        std::uint32_t count = 0;
    };
    std::vector<std::uint32_t> indices;  // drawn after the mesh's own
    Range inner[kLevels];                // the grid inside the ring (level 0: the mesh's prefix)
    Range sides[4][kLevels][kLevels];    // side (-z, +x, +z, -x) at a step, by the inner step
    int inner_levels = kLevels;          // fewer on a patch too narrow for the coarse steps
    // Mesh space: the patch's bounds, and each side's end vertices (in a fixed order of their
    // own, so both patches at a side work out the same distance to the last bit).
    Vec3 bounds_min{0.0f}, bounds_max{0.0f};
    Vec3 side_ends[4][2]{};
    // Beyond these distances from the camera the next coarser step is used.
    float distances[kLevels - 1] = {1000.0f, 3000.0f};

    // Blending between steps, so that nothing pops at a switch: each vertex a coarser step
    // leaves out moves toward that step's surface (height, normal and colour where it lies)
    // over the last `morph_band` share of the distance before the switch, and is there when
    // the switch comes. Its part (a side, or the inner grid) and that step pick which blend
    // moves it: both patches at a side blend its vertices alike.
    struct MorphTarget {
        float height = 0.0f;
        float slot = 0.0f;  // morph_slot(part, step), as a float for the vertex shader
        Vec3 normal{0.0f, 1.0f, 0.0f};
        Vec4 colour{1.0f};
    };
    static constexpr int kInnerPart = 4;  // parts 0-3 are the sides
    static constexpr int kMorphSlots = 2 * (kInnerPart + 1);
    // `level`: the step (1 or 2) that leaves the vertex out.
    static int morph_slot(int part, int level) { return part * 2 + level - 1; }
    std::vector<MorphTarget> morph;  // one per vertex of the patch
    float morph_band = 0.3f;
};

// Triangles (three indices each); (b - a) x (c - a) points out of the drawn side, as the
// vertex normals do. The renderer culls the other side unless the material is double sided.
struct Mesh {
    std::string name;
    std::vector<Vertex> vertices;
    std::vector<std::uint32_t> indices;
    Vec3 bounds_min{0.0f};
    Vec3 bounds_max{0.0f};
    std::uint64_t version = 1;
    bool dynamic = false;           // vertices change often (water): streamed, not kept static
    std::shared_ptr<PatchLod> lod;  // terrain patches only
    // Nothing reads its vertices once GL has them (terrain patches): the renderer's first
    // upload lets them go, and its coarser versions' indices and morph targets, keeping the
    // mesh's own indices, bounds and steps. It cannot be uploaded again: a static mesh only.
    bool drawn_only = false;

    void recompute_bounds();
    void touch() { ++version; }
    // Appends `other` transformed by `m` (for building one model from several parts).
    void append(const Mesh& other, const Mat4& m = Mat4(1.0f), Vec4 colour = Vec4(1.0f));
};
using MeshPtr = std::shared_ptr<Mesh>;

// Vertex `i` of a terrain patch as drawn with these blends (PatchLod::kMorphSlots of them,
// from choose_patch_lod); the vertex shader does the same.
Vertex morphed_vertex(const Mesh& patch, std::size_t i, const float* blends);

// Procedural meshes, centred on the origin unless said otherwise.
namespace meshes {
MeshPtr box(Vec3 size);
MeshPtr cylinder(float radius, float height, int segments = 16);  // along +Y, base at y = 0
MeshPtr cone(float radius, float height, int segments = 16);      // along +Y, base at y = 0
MeshPtr sphere(float radius, int segments = 16, int rings = 12);
// A whole sphere facing inward, texture v = 0 at the zenith and 1 at the nadir.
MeshPtr sky_dome(float radius, int segments = 32, int rings = 16);
// A ring in the XY plane facing +Z: `radius` to the tube's centre, `tube` its radius.
MeshPtr torus(float radius, float tube, int segments = 32, int sides = 12);
// A flat grid in the XZ plane facing +Y, `cells` squares a side (1 to 1024), UVs 0..1 across
// with the top of the texture toward +Z.
MeshPtr grid_plane(float size, int cells);
// A flat square in the XZ plane facing +Y, `size` a side, with a square hole `hole` a side
// (clamped to 0 to `size`) in its middle: eight triangles, UVs as grid_plane's.
MeshPtr frame_plane(float size, float hole);
// Heights row by row (z), `columns` x `rows` samples, `cell` units apart, corner at the origin,
// UVs as grid_plane's. Too few heights (or fewer than 2 x 2) give an empty mesh.
MeshPtr heightfield(const std::vector<float>& heights, int columns, int rows, float cell);
// Cuts a heightfield mesh made above (`columns` x `rows` samples) into patches of up to
// `cells` x `cells` cells, row by row from the origin corner. Patches share their border
// vertices (same positions, normals and colours: no cracks or seams) and are culled one by
// one, so a large terrain costs only what the camera sees. Each patch at least 2 cells each
// way carries its coarser versions (PatchLod). Empty for a mismatched mesh.
// The patches are made by a few threads at once (`threads` as share_out), the same whatever
// the threads.
std::vector<MeshPtr> heightfield_patches(const Mesh& field, int columns, int rows, int cells,
                                         int threads = 0);
// Leaves out the triangles lying wholly below `level` (ground under an opaque sea), from the
// mesh and from each of its coarser versions; the rest, bounds and steps stay as they were.
// Returns how many triangles of the mesh's own went.
std::size_t cut_below(Mesh& mesh, float level);
}  // namespace meshes

// Generated textures so that a fresh machine needs no asset files; deferred images, painted
// when first needed.
namespace textures {
ImagePtr solid(Vec4 colour, int size = 4);
ImagePtr noise(int size, Vec4 dark, Vec4 light, std::uint32_t seed, float scale = 8.0f);
ImagePtr stripes(int size, Vec4 a, Vec4 b, int count, bool vertical = false);
ImagePtr vertical_gradient(int height, Vec4 top, Vec4 bottom);
ImagePtr checker(int size, Vec4 a, Vec4 b, int cells);
}  // namespace textures

struct Material {
    std::string name;
    Vec4 colour{1.0f};  // alpha below 1 draws it blended, after the opaque objects
    ImagePtr main_texture;
    Vec2 texture_offset{0.0f};
    Vec2 texture_scale{1.0f};
    bool unlit = false;  // ignores light and fog (sky, effects)
    bool double_sided = false;
    bool fog = true;
    // Fog by each pixel's own distance rather than the corners': for a few huge triangles (a
    // sea to the horizon), at a little more cost per pixel.
    bool fog_per_pixel = false;
    // Opaque things draw in increasing queue, nearest first within one: ground that lies under
    // everything else (the land beyond the terrain's edge) goes last, so only what shows of it
    // is coloured.
    int queue = 0;
    // Further named textures ("_Texture01", "_BumpMap"); the name "_MainTex" is main_texture.
    void set_texture(const std::string& property, ImagePtr image);
    ImagePtr texture(const std::string& property) const;
    std::unordered_map<std::string, ImagePtr> textures;
};
using MaterialPtr = std::shared_ptr<Material>;

// Draws `mesh` with `material` at its object's transform, while active and enabled.
class MeshRenderer : public Behaviour<MeshRenderer> {
  public:
    MeshRenderer() = default;
    MeshRenderer(MeshPtr m, MaterialPtr mat) : mesh(std::move(m)), material(std::move(mat)) {}
    MeshPtr mesh;
    MaterialPtr material;  // shared between copies of a template unless replaced
};

enum class ClearMode { SolidColour, DepthOnly, Nothing };

struct ViewportRect {
    float x = 0.0f, y = 0.0f, width = 1.0f,
          height = 1.0f;  // fractions of the window, origin bottom left
};

class Camera : public Behaviour<Camera> {
  public:
    float field_of_view = 60.0f;  // vertical, degrees
    float near_plane = 0.3f;
    float far_plane = 5000.0f;
    float depth = 0.0f;  // cameras draw in increasing depth
    ClearMode clear_mode = ClearMode::SolidColour;
    Vec4 background{0.45f, 0.65f, 0.9f, 1.0f};
    std::uint32_t culling_mask = 0xFFFFFFFFu;  // bit n: draws layer n
    // Per layer: objects farther than this are not drawn; 0 means the far plane.
    std::array<float, 32> layer_cull_distances{};
    // How those distances are measured: along the view axis, like the far plane (false), or
    // straight from the camera (true).
    bool layer_cull_spherical = false;
    ViewportRect viewport;
    // Draws its picture anew only every n-th frame and shows the kept one in between (a
    // small map that need not move at the full frame rate).
    int redraw_interval = 1;
    bool orthographic = false;
    float orthographic_size = 100.0f;  // half the view height, in units
    // Moves the picture across the viewport without turning the camera, in halves of the
    // viewport (0.5 puts the view's centre three quarters of the way across).
    Vec2 lens_shift{0.0f};

    // World to view, in GL's convention (looking down -Z).
    Mat4 view_matrix() const;
    Mat4 projection_matrix(float aspect) const;
    // Whether an object on `layer` whose bounds come within `distance` of the camera is drawn
    // (the renderer measures to the near side of the object's bounding sphere, along the view
    // axis or straight as layer_cull_spherical says).
    bool draws(int layer, float distance) const;
};

// A directional light shining along its object's forward axis.
class Light : public Behaviour<Light> {
  public:
    Vec3 colour{1.0f, 0.97f, 0.9f};
    float intensity = 1.0f;
};

// Scene-wide look; the renderer uses the first active one it finds.
class RenderSettings : public Behaviour<RenderSettings> {
  public:
    Vec3 ambient{0.4f, 0.42f, 0.48f};
    bool fog = true;
    Vec3 fog_colour{0.7f, 0.8f, 0.9f};
    float fog_start = 400.0f;
    float fog_end = 3000.0f;
};

// The UI as triangles, drawn after every camera, in order, over the whole window.
struct UiVertex {
    Vec2 position{0.0f};  // window pixels, origin top left
    Vec2 uv{0.0f};
    Vec4 colour{1.0f};
};
struct UiBatch {
    ImagePtr texture;                // null: plain colour
    bool alpha_texture = false;      // texture holds coverage in its red channel (font atlas)
    std::vector<UiVertex> vertices;  // three per triangle
};
struct UiDrawList {
    std::vector<UiBatch> batches;
    void clear() { batches.clear(); }
};

}  // namespace ondrivel
