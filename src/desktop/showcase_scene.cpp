/*
 * Builds a whole demonstration scene from code: an airfield among hills, a lake, trees, clouds,
 * circling aeroplanes and a corner map, with meshes and textures made on the spot. One height
 * function shapes the ground and also decides where trees stand, so the two agree. Layers split
 * the objects among three cameras: sky, world and map. Once built, the scene runs by small
 * behaviours that move the aeroplanes, propellers, rings and water, while a director places the
 * cameras in the late update and keeps the sky camera turned the same way as the main one.
 */
#include "desktop/showcase_scene.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>

#include "platform/render.h"
#if ONDRIVEL_HAVE_UI
#include "platform/ui.h"
#endif

namespace ondrivel {

namespace {

// The ground runs from -3200 to 3200 on both axes.
constexpr float kTerrainHalf = 3200.0f;
// 129 samples make 128 cells of 50 units, which split evenly into patches of 16 cells.
constexpr int kTerrainSamples = 129;
// 40 cells of 160 units, enough for the small map picture.
constexpr int kMapTerrainSamples = 41;
// The second component is a z coordinate, so `kLake.y` is used for z throughout.
constexpr Vec2 kLake{950.0f, 750.0f};
constexpr float kLakeRadius = 420.0f;
// Shared by the fog, the sky gradient and the sky camera's background, so that far ground fades
// into the same colour as the sky behind it.
const Vec4 kHorizon{0.74f, 0.84f, 0.93f, 1.0f};

// Eases from 0 at `a` to 1 at `b` and holds outside them: smoothstep(0, 260, 130) is 0.5. `a` and
// `b` must differ, as their difference is a divisor.
float smoothstep(float a, float b, float x) {
    const float t = std::clamp((x - a) / (b - a), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// Applied to a point, this scales first, then rotates, then moves, so `scale` acts along the
// shape's own axes.
Mat4 trs(Vec3 position, Vec3 euler_degrees = Vec3(0), Vec3 scale = Vec3(1)) {
    return glm::scale(
        glm::translate(Mat4(1.0f), position) * glm::mat4_cast(quat_from_euler(euler_degrees)),
        scale);
}

MaterialPtr material(const std::string& name, Vec4 colour, ImagePtr texture = nullptr) {
    auto m = std::make_shared<Material>();
    m->name = name;
    m->colour = colour;
    m->main_texture = std::move(texture);
    return m;
}

// The position, angles and scale are local, so with a `parent` they are measured in the parent's
// scaled units. Mesh and material are shared pointers: passing the same one to several objects
// makes them share it.
GameObject& place(Engine& e, const std::string& name, MeshPtr mesh, MaterialPtr mat, Vec3 position,
                  Vec3 euler = Vec3(0), Vec3 scale = Vec3(1), GameObject* parent = nullptr) {
    GameObject& o = e.create_object(name, parent);
    o.transform().set_local_position(position);
    o.transform().set_local_euler_angles(euler);
    o.transform().set_local_scale(scale);
    o.add_component<MeshRenderer>(std::move(mesh), std::move(mat));
    return o;
}

// A small low-poly aeroplane along +Z, wings along X, about 12 units long.
MeshPtr aeroplane_mesh(Vec4 body, Vec4 wings, Vec4 trim) {
    auto m = std::make_shared<Mesh>();
    m->name = "showcase_aeroplane";
    const Mat4 along_z = trs(Vec3(0), Vec3(90, 0, 0));  // +Y of the primitives to +Z
    const Mat4 along_minus_z = trs(Vec3(0), Vec3(-90, 0, 0));
    // The body runs from z = -4 to 4, because the cylinder rises from its base. The nose cone
    // starts at 4 and the tail cone at -4, giving a length from -7 to 5.4.
    m->append(*meshes::cylinder(0.9f, 8.0f, 12), trs(Vec3(0, 0, -4)) * along_z, body);
    m->append(*meshes::cone(0.9f, 1.4f, 12), trs(Vec3(0, 0, 4)) * along_z, trim);
    m->append(*meshes::cone(0.9f, 3.0f, 12), trs(Vec3(0, 0, -4)) * along_minus_z, body);
    m->append(*meshes::box(Vec3(11.5f, 0.2f, 1.9f)), trs(Vec3(0, -0.35f, 0.9f)), wings);
    // The wing tips are slightly thicker and deeper than the wing they overlap (0.22 against 0.2,
    // 1.95 against 1.9), so their faces do not coincide and flicker.
    m->append(*meshes::box(Vec3(1.2f, 0.22f, 1.95f)), trs(Vec3(5.2f, -0.34f, 0.9f)), trim);
    m->append(*meshes::box(Vec3(1.2f, 0.22f, 1.95f)), trs(Vec3(-5.2f, -0.34f, 0.9f)), trim);
    m->append(*meshes::box(Vec3(4.2f, 0.14f, 1.1f)), trs(Vec3(0, 0.15f, -6.2f)), wings);
    m->append(*meshes::box(Vec3(0.14f, 1.8f, 1.3f)), trs(Vec3(0, 1.0f, -6.3f), Vec3(-12, 0, 0)),
              trim);
    m->append(*meshes::sphere(0.75f, 12, 8),
              trs(Vec3(0, 0.6f, 1.2f), Vec3(0), Vec3(0.9f, 0.75f, 1.9f)),
              Vec4(0.15f, 0.22f, 0.3f, 1.0f));
    // Wheels, so the parked one stands on something.
    for (float x : {-1.4f, 1.4f})
        m->append(*meshes::cylinder(0.45f, 0.3f, 10),
                  trs(Vec3(x - 0.15f, -1.5f, 1.6f), Vec3(0, 0, 90)), Vec4(0.1f, 0.1f, 0.1f, 1.0f));
    // The struts reach from y = -0.3 down to -1.5, the height of the wheels' axles.
    m->append(*meshes::box(Vec3(0.15f, 1.2f, 0.15f)), trs(Vec3(1.4f, -0.9f, 1.6f)), body);
    m->append(*meshes::box(Vec3(0.15f, 1.2f, 0.15f)), trs(Vec3(-1.4f, -0.9f, 1.6f)), body);
    return m;
}

// A separate mesh, so that it can hang on an object of its own and spin without turning the
// aeroplane. The blade lies along X and the hub along Z, the axis it turns about.
MeshPtr propeller_mesh() {
    auto m = std::make_shared<Mesh>();
    m->append(*meshes::box(Vec3(3.0f, 0.25f, 0.08f)), Mat4(1.0f), Vec4(0.15f, 0.15f, 0.15f, 1.0f));
    m->append(*meshes::cone(0.35f, 0.6f, 10), trs(Vec3(0), Vec3(90, 0, 0)),
              Vec4(0.85f, 0.85f, 0.85f, 1.0f));
    m->recompute_bounds();
    return m;
}

// The terrain's shape: rolling hills, mountains toward the edges, a flat strip for the
// airfield and a basin for the lake.
float ground(float x, float z) {
    // The waves add up to at most 58 either way, so the hills lie between -32 and 84 before the
    // steps below.
    float h = 26.0f + 30.0f * std::sin(x * 0.0021f + 1.3f) * std::cos(z * 0.0017f - 0.4f) +
              18.0f * std::sin(x * 0.0049f + z * 0.0036f) +
              7.0f * std::sin(x * 0.013f - z * 0.011f) + 3.0f * std::cos(x * 0.031f + z * 0.027f);
    const float r = std::sqrt(x * x + z * z);
    // Nothing is added within 1400 of the centre; from 3100 outward the full 130 to 310 is.
    h += smoothstep(1400.0f, 3100.0f, r) * (220.0f + 90.0f * std::sin(x * 0.003f + z * 0.002f));
    // Keeps the hills above the water level of 0, so that only the lake's basin, cut afterwards,
    // goes below it.
    h = std::max(h, 4.0f);
    // The airfield: flat at 2 around the runway, blending into the hills.
    const float strip = std::max(std::abs(x) - 160.0f, std::abs(z) - 700.0f);
    // `strip` is zero or less within 160 by 700 of the centre, which gives a flat 2. The hills are
    // back in full 260 further out, at x = 420 beside the runway.
    h = glm::mix(2.0f, h, smoothstep(0.0f, 260.0f, strip));
    // The lake's basin dips below the water at y = 0.
    const float lake = std::sqrt((x - kLake.x) * (x - kLake.x) + (z - kLake.y) * (z - kLake.y));
    // Flat at -14 within 231 of the lake's centre and untouched beyond 483. On the airfield's side
    // that reaches x = 467, clear of the blend that ends at 420, so the lake does not cut into the
    // strip.
    h = glm::mix(-14.0f, h, smoothstep(kLakeRadius * 0.55f, kLakeRadius * 1.15f, lake));
    return h;
}

// Lays each colour over the last, so later lines win. `slope` is 0 on the level and nears 1 on a
// cliff.
Vec4 ground_colour(float h, float slope, float x, float z) {
    const float n = 0.5f + 0.5f * std::sin(x * 0.021f + std::sin(z * 0.017f) * 2.0f);
    Vec4 c = glm::mix(Vec4(0.30f, 0.52f, 0.22f, 1), Vec4(0.40f, 0.60f, 0.26f, 1), n);
    c = glm::mix(c, Vec4(0.20f, 0.40f, 0.17f, 1), smoothstep(40.0f, 90.0f, h));
    // The product means that rock shows only where the ground is both steep and high; a steep low
    // bank stays green.
    c = glm::mix(c, Vec4(0.45f, 0.42f, 0.36f, 1),
                 smoothstep(0.35f, 0.7f, slope) * smoothstep(60.0f, 120.0f, h));
    c = glm::mix(c, Vec4(0.93f, 0.94f, 0.96f, 1), smoothstep(250.0f, 300.0f, h));
    // The arguments are the other way round from the lines above: low ground turns to sand and `c`
    // returns by 1.8. The airfield, at 2, therefore stays green.
    c = glm::mix(Vec4(0.76f, 0.70f, 0.52f, 1), c, smoothstep(0.2f, 1.8f, h));  // sand by the water
    return c;
}

// Samples the ground row by row, z by row and x by column. The mesh keeps its corner at the
// origin, so whoever places it must shift it by -kTerrainHalf on x and z.
MeshPtr terrain_mesh(int samples) {
    const float cell = 2.0f * kTerrainHalf / static_cast<float>(samples - 1);
    std::vector<float> heights;
    heights.reserve(static_cast<std::size_t>(samples) * samples);
    for (int r = 0; r < samples; ++r)
        for (int c = 0; c < samples; ++c)
            heights.push_back(ground(-kTerrainHalf + cell * static_cast<float>(c),
                                     -kTerrainHalf + cell * static_cast<float>(r)));
    MeshPtr m = meshes::heightfield(heights, samples, samples, cell);
    for (Vertex& v : m->vertices) {
        // Back from mesh to world coordinates, so that the colour pattern is the same whatever the
        // number of samples.
        const float x = v.position.x - kTerrainHalf, z = v.position.z - kTerrainHalf;
        v.colour = ground_colour(v.position.y, 1.0f - v.normal.y, x, z);
    }
    m->name = "showcase_terrain";
    return m;
}

ImagePtr runway_texture() {
    auto img = std::make_shared<Image>("runway", 64, 256);
    // A fixed seed gives the same grain on every run.
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> grit(-0.03f, 0.03f);
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 64; ++x) {
            const float g = 0.26f + grit(rng);
            Vec4 c(g, g, g + 0.01f, 1.0f);
            const bool edge = x == 3 || x == 4 || x == 59 || x == 60;
            // Each 64 rows hold 36 painted and 28 bare, so the 256 rows carry four dashes.
            const bool centre = (x >= 31 && x <= 32) && (y % 64) < 36;
            if (edge || centre) c = Vec4(0.92f, 0.92f, 0.9f, 1.0f);
            img->set_pixel(x, y, c);
        }
    }
    return img;
}

ImagePtr sky_texture() {
    // Zenith to horizon on one smooth curve (a kink would show as a line across the sky), then
    // a hazy underside; the horizon sits at v = 0.5. Rows fine enough for nearest sampling.
    constexpr int kRows = 1024;
    auto img = std::make_shared<Image>("sky", 2, kRows);
    // Without repeating, the zenith row cannot wrap round to the underside's colour.
    img->repeat = false;
    img->smooth = false;  // cheaper to fill the screen with, and the rows are too fine to see
    const Vec4 zenith(0.18f, 0.40f, 0.78f, 1.0f);
    for (int y = 0; y < kRows; ++y) {
        const float v = static_cast<float>(y) / static_cast<float>(kRows - 1);
        // Both halves give exactly the horizon colour at v = 0.5, so they join without a step. The
        // power keeps the upper sky blue for longer: halfway down to the horizon, at v = 0.25,
        // only about 0.19 of the horizon colour is mixed in.
        const Vec4 c = v < 0.5f
                           ? glm::mix(zenith, kHorizon, std::pow(v / 0.5f, 2.4f))
                           : glm::mix(kHorizon, Vec4(0.62f, 0.7f, 0.74f, 1.0f), (v - 0.5f) * 2.0f);
        for (int x = 0; x < 2; ++x) img->set_pixel(x, y, c);
    }
    return img;
}

// Flies its object round a level circle, nose along the path. Position and heading are worked out
// afresh from `angle` each frame, so no error builds up between them.
class Orbit : public Behaviour<Orbit> {
  public:
    Orbit() : Behaviour(kUpdate) {}
    Vec3 centre{0.0f};
    float radius = 400.0f;
    float degrees_per_second = 12.0f;  // positive: clockwise seen from above
    float angle = 0.0f;
    float bob = 6.0f;

    void update() override {
        angle += degrees_per_second * static_cast<float>(time().delta_time());
        const float a = glm::radians(angle);
        const float t = static_cast<float>(time().time());
        // Angle 0 lies on the +Z side of the centre and 90 on the +X side. The angle also shifts
        // the bob, so aeroplanes at different points rise and fall at different times.
        transform().set_position(centre + Vec3(radius * std::sin(a), bob * std::sin(t * 0.7f + a),
                                               radius * std::cos(a)));
        const float dir = degrees_per_second >= 0.0f ? 1.0f : -1.0f;
        // The direction of travel is the derivative of (sin a, cos a), turned round for a negative
        // speed. At angle 0 with a positive speed it is +X, a yaw of 90.
        const Vec3 heading = dir * Vec3(std::cos(a), 0.0f, -std::sin(a));
        const float yaw = glm::degrees(std::atan2(heading.x, heading.z));
        // The bank takes its sign from the direction, so opposite circles lean opposite ways.
        transform().set_euler_angles(Vec3(-2.0f, yaw, -28.0f * dir));
    }
};

// Turns its object at a steady rate whatever the frame rate. The default of 900 degrees a second
// is two and a half turns.
class Spin : public Behaviour<Spin> {
  public:
    Spin() : Behaviour(kUpdate) {}
    Vec3 degrees_per_second{0.0f, 0.0f, 900.0f};
    void update() override {
        transform().rotate(degrees_per_second * static_cast<float>(time().delta_time()));
    }
};

// Ripples the water's vertices and drifts its texture, as a moving water surface does.
class Ripple : public Behaviour<Ripple> {
  public:
    Ripple() : Behaviour(kUpdate) {}
    MeshPtr mesh;
    MaterialPtr mat;
    void update() override {
        // Both are set after the component is added, so the behaviour does nothing until it has
        // them.
        if (!mesh || !mat) return;
        const float t = static_cast<float>(time().time());
        for (Vertex& v : mesh->vertices) {
            const float x = v.position.x, z = v.position.z;
            // Computed from x, z and the time rather than from the last height, so the waves never
            // drift. They stay within 0.85 of the water level.
            v.position.y =
                0.5f * std::sin(x * 0.045f + t * 1.2f) + 0.35f * std::cos(z * 0.06f + t * 0.9f);
            // The slopes of the height formula above along x and z, which give the normal
            // directly. A change to the waves must be made in both places.
            const float dx = 0.5f * 0.045f * std::cos(x * 0.045f + t * 1.2f);
            const float dz = -0.35f * 0.06f * std::sin(z * 0.06f + t * 0.9f);
            v.normal = glm::normalize(Vec3(-dx, 1.0f, -dz));
        }
        mesh->touch();
        // Swings to and fro instead of scrolling, so the offset stays small however long the scene
        // runs.
        mat->texture_offset = Vec2(std::sin(t * 0.05f) * 0.1f, std::cos(t * 0.04f) * 0.1f - 0.01f);
    }
};

// The main camera drifts round the airfield; the sky camera copies its rotation, as a sky
// camera behind a depth-only main camera does. A click on "NextView" rides behind the lead.
class ShowcaseDirector : public Behaviour<ShowcaseDirector> {
  public:
    // Runs in the late update, after the aeroplanes have moved, so the following camera does not
    // trail them by a frame.
    ShowcaseDirector() : Behaviour(kLateUpdate) {}
    Ref<Camera> main;
    Ref<Camera> sky;
    Ref<GameObject> lead;
    int view = 0;
    float angle = 200.0f;
#if ONDRIVEL_HAVE_UI
    Ref<Text> status;
    double frames_since = 0.0, seconds_since = 0.0;
#endif

    void late_update() override {
        if (!main) return;
        Transform& cam = main->transform();
        const float dt = static_cast<float>(time().delta_time());
        // Falls back to the circling view when there is no lead to follow.
        if (view == 0 || !lead) {
            // Three degrees a second makes one round in two minutes.
            angle += 3.0f * dt;
            const float a = glm::radians(angle);
            cam.set_position(Vec3(430.0f * std::sin(a), 85.0f, 430.0f * std::cos(a) - 60.0f));
            cam.look_at(Vec3(0.0f, 22.0f, -40.0f));
        } else {
            const Transform& p = lead->transform();
            // Flattened to the horizontal, so the aeroplane's pitch does not raise or lower the
            // camera.
            const Vec3 fwd = glm::normalize(Vec3(p.forward().x, 0.0f, p.forward().z));
            cam.set_position(p.position() - fwd * 70.0f + Vec3(0, 18, 0));
            cam.look_at(p.position() + fwd * 40.0f);
        }
        // Only the rotation is copied. As the sky camera never moves, the sky seems endlessly far
        // away.
        if (sky) sky->transform().set_rotation(cam.rotation());
        if (input().back_pressed()) app().quit();
#if ONDRIVEL_HAVE_UI
        frames_since += 1.0;
        // Unscaled time, so that slowing the game does not change the figure. The rate is an
        // average over at least half a second: 30 frames in 0.5 s show as 60 fps.
        seconds_since += time().unscaled_delta_time();
        if (status && seconds_since >= 0.5) {
            char line[64];
            std::snprintf(line, sizeof line, "%.0f fps", frames_since / seconds_since);
            status->text = line;
            frames_since = seconds_since = 0.0;
        }
#endif
    }
    // Hands every Ref held here to the visitor; a new Ref member has to be added to this list or
    // the visitor will not see it.
    void visit_refs(RefVisitor& v) override {
        v(main);
        v(sky);
        v(lead);
#if ONDRIVEL_HAVE_UI
        v(status);
#endif
    }
};

// Scatters up to 420 trees at random spots that pass the height and airfield tests. Their vertices
// are stored in world coordinates, which is why the patches are all placed at the origin.
void build_trees(Engine& e) {
    // Trees in 16 patches, each one mesh, so the per-layer distance limit culls patch by patch.
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> coord(-2200.0f, 2200.0f), unit(0.0f, 1.0f);
    std::vector<Mesh> patches(16);
    const MeshPtr trunk = meshes::cylinder(0.8f, 5.0f, 6);
    const MeshPtr crown = meshes::cone(5.0f, 14.0f, 8);
    int placed = 0;
    // The limit on tries ends the loop even if too few spots pass.
    for (int tries = 0; tries < 4000 && placed < 420; ++tries) {
        const float x = coord(rng), z = coord(rng);
        const float h = ground(x, z);
        // The lower bound keeps trees off the lake and its shore, the upper one off the high
        // mountains.
        if (h < 8.0f || h > 140.0f) continue;
        if (std::abs(x) < 260.0f && std::abs(z) < 820.0f) continue;  // keep the airfield clear
        const float s = 0.7f + 0.8f * unit(rng);
        const Vec4 leaf =
            glm::mix(Vec4(0.13f, 0.33f, 0.14f, 1), Vec4(0.22f, 0.45f, 0.18f, 1), unit(rng));
        // The 4400-unit square splits into four columns of 1100: x = 150 gives 2350 / 1100, column
        // 2. The clamp catches a value right on the upper edge.
        const int px = std::clamp(static_cast<int>((x + 2200.0f) / 1100.0f), 0, 3);
        const int pz = std::clamp(static_cast<int>((z + 2200.0f) / 1100.0f), 0, 3);
        Mesh& patch = patches[static_cast<std::size_t>(pz * 4 + px)];
        // The trunk starts one unit below the ground, so that no gap shows on a slope.
        patch.append(*trunk, trs(Vec3(x, h - 1.0f, z), Vec3(0), Vec3(s)),
                     Vec4(0.4f, 0.28f, 0.18f, 1));
        patch.append(*crown, trs(Vec3(x, h + 4.0f * s, z), Vec3(0, unit(rng) * 90.0f, 0), Vec3(s)),
                     leaf);
        ++placed;
    }
    const MaterialPtr mat = material("tree", Vec4(1.0f));
    for (std::size_t i = 0; i < patches.size(); ++i) {
        // A patch in which no tree landed gets no object.
        if (patches[i].vertices.empty()) continue;
        auto mesh = std::make_shared<Mesh>(std::move(patches[i]));
        mesh->name = "trees";
        GameObject& o = place(e, "Trees" + std::to_string(i), mesh, mat, Vec3(0));
        o.set_layer(kShowcaseTreeLayer);
    }
}

void build_clouds(Engine& e) {
    std::mt19937 rng(23);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const MaterialPtr mat = material("cloud", Vec4(1.0f, 1.0f, 1.0f, 0.88f));
    const MeshPtr puff = meshes::sphere(1.0f, 12, 8);
    for (int i = 0; i < 10; ++i) {
        auto cloud = std::make_shared<Mesh>();
        cloud->name = "cloud";
        // Three to five puffs a cloud, set 55 apart so that they overlap into one shape.
        const int puffs = 3 + static_cast<int>(unit(rng) * 3.0f);
        for (int k = 0; k < puffs; ++k) {
            const float s = 40.0f + unit(rng) * 40.0f;
            cloud->append(*puff,
                          trs(Vec3(k * 55.0f - puffs * 25.0f, unit(rng) * 15.0f, unit(rng) * 40.0f),
                              Vec3(0), Vec3(s * 1.3f, s * 0.55f, s)));
        }
        // Spreads the clouds in a ring 900 to 2500 from the centre, at a random angle and
        // distance.
        const float a = unit(rng) * 6.283f, r = 900.0f + unit(rng) * 1600.0f;
        GameObject& o = place(e, "Cloud" + std::to_string(i), cloud, mat,
                              Vec3(r * std::sin(a), 420.0f + unit(rng) * 200.0f, r * std::cos(a)),
                              Vec3(0, unit(rng) * 180.0f, 0));
        o.set_layer(kShowcaseCloudLayer);  // kept off the map
    }
}

}  // namespace

// The ground's own height, not the water's: over the middle of the lake it returns -14.
float showcase_ground_height(float x, float z) {
    return ground(x, z);
}

// Creates everything in the running scene. The order matters where a later part uses an earlier
// one: the sun's direction places its disc, and the director comes last because it needs the
// cameras and the lead aeroplane.
void build_showcase_scene(Engine& e, bool with_ui) {
    auto& look = e.create_object("RenderSettings").add_component<RenderSettings>();
    look.ambient = Vec3(0.46f, 0.5f, 0.58f);
    look.fog = true;
    look.fog_colour = Vec3(kHorizon);
    look.fog_start = 900.0f;
    // The fog is complete at 5200, short of the main camera's far plane at 6000, so ground is
    // hidden before it is cut off.
    look.fog_end = 5200.0f;

    auto& sun = e.create_object("Sun");
    sun.transform().set_euler_angles(Vec3(48.0f, -35.0f, 0.0f));
    auto& light = sun.add_component<Light>();
    light.colour = Vec3(1.0f, 0.96f, 0.88f);
    light.intensity = 0.85f;

    // Sky: its own camera behind the world, drawing only the sky layer.
    auto& dome = place(e, "SkyDome", meshes::sky_dome(1000.0f, 32, 16), material("sky", Vec4(1.0f)),
                       Vec3(0));
    dome.set_layer(kShowcaseSkyLayer);
    {
        auto& m = *dome.get_component<MeshRenderer>()->material;
        m.unlit = true;
        m.set_texture("_Texture01", sky_texture());
    }
    // The light shines along its forward axis, so the disc goes the opposite way. At 900 it sits
    // inside the dome of radius 1000, which would otherwise cover it.
    const Vec3 to_sun = -sun.transform().forward();
    auto& sun_disc = place(e, "SunDisc", meshes::sphere(28.0f, 16, 10),
                           material("sun", Vec4(1.0f, 0.97f, 0.85f, 1.0f)), to_sun * 900.0f);
    sun_disc.set_layer(kShowcaseSkyLayer);
    sun_disc.get_component<MeshRenderer>()->material->unlit = true;

    auto& sky_cam_obj = e.create_object("SkyboxCamera");
    auto& sky_cam = sky_cam_obj.add_component<Camera>();
    // Cameras draw in order of depth: sky at -10, world at 0, map at 5. The world camera clears
    // depth only, which leaves the sky's picture standing behind it.
    sky_cam.depth = -10.0f;
    sky_cam.clear_mode = ClearMode::SolidColour;
    sky_cam.background = kHorizon;
    sky_cam.culling_mask = 1u << kShowcaseSkyLayer;
    sky_cam.far_plane = 2000.0f;

    auto& main_obj = e.create_object("MainCamera");
    auto& main = main_obj.add_component<Camera>();
    main.depth = 0.0f;
    main.clear_mode = ClearMode::DepthOnly;
    // Leaves out the sky and map layers, so the markers and the coarse map ground never show in
    // the main view.
    main.culling_mask = (1u << 0) | (1u << kShowcaseTreeLayer) | (1u << kShowcaseCloudLayer);
    main.layer_cull_distances[kShowcaseTreeLayer] = 2600.0f;
    main.near_plane = 0.5f;
    main.far_plane = 6000.0f;
    main.field_of_view = 55.0f;

    // Map in the bottom-right corner: straight down, orthographic, with markers on its own layer.
    auto& map_obj = e.create_object("MapCamera");
    map_obj.transform().set_position(Vec3(0.0f, 1500.0f, 0.0f));
    map_obj.transform().set_euler_angles(Vec3(90.0f, 0.0f, 0.0f));
    auto& map = map_obj.add_component<Camera>();
    map.depth = 5.0f;
    map.orthographic = true;
    map.orthographic_size = 1300.0f;
    map.near_plane = 10.0f;
    map.far_plane = 3000.0f;
    map.culling_mask = 1u << kShowcaseMapLayer;
    map.background = Vec4(0.1f, 0.14f, 0.2f, 1.0f);
    // The height is scaled by 16/9 to make the map square in a 16:9 window: at 1280x720 it is
    // about 218 by 218 pixels. Other shapes of window stretch it.
    map.viewport = ViewportRect{0.815f, 0.03f, 0.17f, 0.17f * 16.0f / 9.0f};

    // Ground, runway, buildings, water.
    // Vertex colours alone: a repeated detail texture over most of the screen halves the frame
    // rate on software GL.
    auto terrain_mat = material("terrain", Vec4(1.0f));
    // In patches, so that only what the camera looks at is drawn.
    const MeshPtr field = terrain_mesh(kTerrainSamples);
    // The patches keep the heightfield's coordinates, which start at 0, and this parent shifts
    // them all so that the ground is centred.
    GameObject& terrain = e.create_object("Terrain");
    terrain.transform().set_position(Vec3(-kTerrainHalf, 0.0f, -kTerrainHalf));
    int patch_index = 0;
    for (const MeshPtr& patch :
         meshes::heightfield_patches(*field, kTerrainSamples, kTerrainSamples, 16))
        place(e, "TerrainPatch" + std::to_string(patch_index++), patch, terrain_mat, Vec3(0),
              Vec3(0), Vec3(1), &terrain);
    // The map draws a coarse copy of the ground and flat shapes for the runway and the lake.
    auto map_ground = material("map_ground", Vec4(1.0f));
    // The map camera hangs 1500 up, beyond the 900 where fog begins, so fog would tint the whole
    // map.
    map_ground->fog = false;
    place(e, "MapTerrain", terrain_mesh(kMapTerrainSamples), map_ground,
          Vec3(-kTerrainHalf, 0.0f, -kTerrainHalf))
        .set_layer(kShowcaseMapLayer);
    auto map_flat = [&](const std::string& name, MeshPtr mesh, Vec4 colour, Vec3 at) {
        auto mat = material(name, colour);
        mat->unlit = true;
        place(e, name, std::move(mesh), mat, at).set_layer(kShowcaseMapLayer);
    };
    // At height 8 it lies over the map's ground, which is 2 at the airfield.
    map_flat("MapRunway", meshes::box(Vec3(60.0f, 1.0f, 1000.0f)), Vec4(0.3f, 0.3f, 0.32f, 1),
             Vec3(0, 8, 0));
    map_flat("MapLake", meshes::cylinder(kLakeRadius * 0.95f, 1.0f, 32),
             Vec4(0.25f, 0.5f, 0.75f, 1), Vec3(kLake.x, 6.0f, kLake.y));
    auto runway_mat = material("runway", Vec4(1.0f), runway_texture());
    runway_mat->texture_scale = Vec2(1.0f, 6.0f);
    // The top is at 2.1 + 0.3 = 2.4 and the underside at 1.8, just below the ground at 2, so no
    // gap shows.
    place(e, "Runway", meshes::box(Vec3(60.0f, 0.6f, 1000.0f)), runway_mat, Vec3(0.0f, 2.1f, 0.0f));
    // Runs from x = -110, the hangar's wall, to x = -30, the runway's edge.
    place(e, "Taxiway", meshes::box(Vec3(80.0f, 0.5f, 24.0f)),
          material("taxiway", Vec4(0.33f, 0.33f, 0.34f, 1)), Vec3(-70.0f, 2.05f, -120.0f));
    auto concrete =
        material("hangar", Vec4(0.72f, 0.7f, 0.66f, 1),
                 textures::stripes(64, Vec4(1), Vec4(0.88f, 0.88f, 0.88f, 1), 16, true));
    // Stands from the ground at 2 up to 24, the height at which the roof is placed.
    place(e, "Hangar", meshes::box(Vec3(60.0f, 22.0f, 48.0f)), concrete,
          Vec3(-140.0f, 13.0f, -120.0f));
    // A cylinder laid along X over the hangar's full length, from -170 to -110. Its local X points
    // up after the turn, so the 0.4 flattens the arch to 9.6 high while its radius of 24 still
    // spans the hangar's depth.
    place(e, "HangarRoof", meshes::cylinder(24.0f, 60.0f, 16),
          material("roof", Vec4(0.55f, 0.22f, 0.18f, 1)), Vec3(-170.0f, 24.0f, -120.0f),
          Vec3(0, 0, -90), Vec3(0.4f, 1.0f, 1.0f));
    place(e, "Tower", meshes::cylinder(5.0f, 34.0f, 12),
          material("tower", Vec4(0.85f, 0.85f, 0.82f, 1)), Vec3(-120.0f, 2.0f, 60.0f));
    // The tower ends at 2 + 34 = 36, and the cab, 7 high about 39.5, begins there.
    place(e, "TowerCab", meshes::box(Vec3(16.0f, 7.0f, 16.0f)),
          material("cab", Vec4(0.25f, 0.4f, 0.5f, 1)), Vec3(-120.0f, 39.5f, 60.0f));
    // The plane reaches 525 from the lake's centre, past the 483 where the basin ends. Its edges
    // are hidden under ground that is at least 4 high there, above any ripple.
    auto water_mesh = meshes::grid_plane(2.0f * kLakeRadius * 1.25f, 48);
    water_mesh->dynamic = true;
    auto water_mat = material(
        "water", Vec4(0.22f, 0.45f, 0.62f, 0.8f),
        textures::noise(64, Vec4(0.8f, 0.9f, 1.0f, 1), Vec4(1.1f, 1.1f, 1.1f, 1), 9, 4.0f));
    water_mat->texture_scale = Vec2(6.0f);
    auto& water = place(e, "Water", water_mesh, water_mat, Vec3(kLake.x, 0.0f, kLake.y));
    auto& ripple = water.add_component<Ripple>();
    // The same mesh and material that the renderer holds, so changes made by the behaviour show on
    // the water.
    ripple.mesh = water_mesh;
    ripple.mat = water_mat;

    build_trees(e);
    build_clouds(e);

    // Rings to fly through over the approach, see-through so they draw after the solid world.
    auto ring_mat = material("ring", Vec4(1.0f, 0.82f, 0.15f, 0.75f));
    // The second ring is further out and higher, at z = 780 and y = 95 after z = 520 and y = 70,
    // which makes a slope down to the runway.
    for (int i = 0; i < 2; ++i) {
        auto& ring = place(e, "Ring" + std::to_string(i), meshes::torus(26.0f, 2.4f, 40, 10),
                           ring_mat, Vec3(0.0f, 70.0f + 25.0f * i, 520.0f + 260.0f * i));
        ring.add_component<Spin>().degrees_per_second = Vec3(0, 0, 20.0f);
    }

    // Aeroplanes: one parked, three circling, each with a marker for the map.
    const MeshPtr prop = propeller_mesh();
    const MeshPtr marker = meshes::cone(1.0f, 2.0f, 3);
    struct Livery {
        Vec4 body, wings, trim;
    };
    const Livery liveries[] = {
        {{0.85f, 0.18f, 0.15f, 1}, {0.95f, 0.95f, 0.95f, 1}, {0.2f, 0.2f, 0.25f, 1}},
        {{0.95f, 0.8f, 0.2f, 1}, {0.2f, 0.35f, 0.75f, 1}, {0.95f, 0.95f, 0.95f, 1}},
        {{0.2f, 0.6f, 0.35f, 1}, {0.92f, 0.9f, 0.82f, 1}, {0.7f, 0.2f, 0.2f, 1}},
        {{0.9f, 0.9f, 0.92f, 1}, {0.85f, 0.3f, 0.1f, 1}, {0.15f, 0.3f, 0.6f, 1}}};
    const MaterialPtr plane_mat = material("aeroplane", Vec4(1.0f));
    const MaterialPtr marker_mat = material("marker", Vec4(1.0f, 0.9f, 0.2f, 1.0f));
    marker_mat->unlit = true;
    GameObject* lead = nullptr;
    for (int i = 0; i < 4; ++i) {
        const Livery& l = liveries[i];
        auto& plane =
            place(e, "Aeroplane" + std::to_string(i), aeroplane_mesh(l.body, l.wings, l.trim),
                  plane_mat, Vec3(0), Vec3(0), Vec3(3.0f));
        plane.set_tag("plane");
        // A child of the aeroplane, so it follows every move. 5.45 is in the aeroplane's own
        // units, just ahead of the nose tip at 5.4.
        auto& p =
            place(e, "Propeller", prop, plane_mat, Vec3(0, 0, 5.45f), Vec3(0), Vec3(1), &plane);
        p.add_component<Spin>();
        if (i == 0) {
            // 2.4 is the top of the runway. The wheels reach about 2 units below the aeroplane's
            // centre, which the scale of 3 turns into 6.
            plane.transform().set_position(Vec3(12.0f, 2.4f + 3.0f * 2.0f, -330.0f));
            plane.transform().set_euler_angles(Vec3(-6.0f, 8.0f, 0.0f));
            p.get_component<Spin>()->degrees_per_second = Vec3(0, 0, 240.0f);
        } else {
            auto& o = plane.add_component<Orbit>();
            // Each aeroplane gets a higher, wider and slower circle than the last. The first has
            // height 165, radius 390 and 22 degrees a second; the second has 210, 520 and -18, so
            // it flies the other way round.
            o.centre = Vec3(0.0f, 120.0f + 45.0f * i, 80.0f * i);
            o.radius = 260.0f + 130.0f * i;
            o.degrees_per_second = (i % 2 ? 1.0f : -1.0f) * (26.0f - 4.0f * i);
            o.angle = 110.0f * i;
            // The first circling aeroplane becomes the one the camera can follow; the parked one
            // never does.
            if (!lead) lead = &plane;
        }
        // Turned to point along the nose, so the map shows which way the aeroplane heads. The
        // parent's scale applies too: 20 up becomes 60, and a size of 25 becomes 75.
        auto& m = place(e, "MapMarker", marker, marker_mat, Vec3(0, 20.0f, 0), Vec3(90, 0, 0),
                        Vec3(25.0f), &plane);
        m.set_layer(kShowcaseMapLayer);
    }

    auto& director = e.create_object("Director").add_component<ShowcaseDirector>();
    director.main = Ref<Camera>(&main);
    director.sky = Ref<Camera>(&sky_cam);
    director.lead = Ref<GameObject>(lead);

#if ONDRIVEL_HAVE_UI
    if (with_ui) {
        GameObject& canvas = ui::canvas(e, "ShowcaseCanvas");
        GameObject& title =
            ui::label(canvas, "Title", "Ondrivel", Vec2(0, 1), Vec2(28, -22), Vec2(420, 64), 52.0f);
        auto* t = title.get_component<Text>();
        t->bold = true;
        t->alignment = TextAnchor::UpperLeft;
        t->shadow = true;
        GameObject& hint =
            ui::label(canvas, "Hint", "F11 full screen  \xC2\xB7  Esc quits", Vec2(0, 1),
                      Vec2(30, -86), Vec2(520, 34), 22.0f, Vec4(1.0f, 1.0f, 1.0f, 0.9f));
        hint.get_component<Text>()->alignment = TextAnchor::UpperLeft;
        hint.get_component<Text>()->shadow = true;
        GameObject& fps =
            ui::label(canvas, "Status", "", Vec2(1, 1), Vec2(-24, -22), Vec2(220, 34), 22.0f);
        fps.get_component<Text>()->alignment = TextAnchor::UpperRight;
        fps.get_component<Text>()->shadow = true;
        // Without the UI this stays empty, and the director then skips writing the frame rate.
        director.status = Ref<Text>(fps.get_component<Text>());
        // The button keeps a Ref rather than a plain reference, so a press after the director is
        // gone does nothing.
        Ref<ShowcaseDirector> dir(&director);
        ui::button(canvas, "NextView", "Change view", Vec2(0, 0), Vec2(28, 28), Vec2(230, 64),
                   [dir] {
                       if (dir) dir->view = (dir->view + 1) % 2;
                   });
    }
#else
    (void)with_ui;
#endif
}

}  // namespace ondrivel
