#include "scenes/scenery_builder.h"

#include <cmath>
#include <cstdint>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/engine.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "scenes/ambience_builder.h"
#include "scenes/world_layout.h"

namespace ondrivel {

namespace {

// The drawn ground or sea beyond the scenery: wider than the farthest flight out (full power
// until the fuel is gone, then the glide) from any level's centre.
constexpr float kBeyondSize = 200000.0f;

constexpr float kCell = 60.0f;

MaterialPtr material(const std::string& name, Vec4 colour, ImagePtr texture = nullptr,
                     Vec2 tiling = Vec2(1.0f)) {
    auto m = std::make_shared<Material>();
    m->name = name;
    m->colour = colour;
    m->main_texture = std::move(texture);
    m->texture_scale = tiling;
    return m;
}

Vec4 ground_colour(const WorldLayout& w, float h, float slope) {
    const Vec4 sand(0.86f, 0.8f, 0.58f, 1.0f);
    const Vec4 grass(0.36f, 0.6f, 0.27f, 1.0f);
    const Vec4 dry(0.55f, 0.55f, 0.3f, 1.0f);
    const Vec4 rock(0.5f, 0.46f, 0.42f, 1.0f);
    const Vec4 seabed(0.55f, 0.5f, 0.38f, 1.0f);
    if (h < w.water_level) return seabed;
    if (w.sea && h < w.water_level + 7.0f) return sand;
    Vec4 c = glm::mix(grass, dry, std::clamp(h / 260.0f, 0.0f, 1.0f));
    return glm::mix(c, rock, std::clamp((slope - 0.45f) * 2.5f, 0.0f, 1.0f));
}

// The terrain as drawn: patches the renderer culls one by one.
void build_ground_patches(Engine& engine, GameObject& ground, const WorldLayout& w,
                          const std::vector<float>& heights, int n) {
    auto mesh = meshes::heightfield(heights, n, n, kCell);
    share_out(n, [&](int r) {
        for (int c = 0; c < n; ++c) {
            Vertex& v = mesh->vertices[static_cast<std::size_t>(r * n + c)];
            const float slope = 1.0f - std::clamp(v.normal.y, 0.0f, 1.0f);
            v.colour = ground_colour(w, v.position.y, slope * 3.0f);
        }
    });
    mesh->touch();
    auto tex = textures::noise(256, Vec4(0.82f, 0.82f, 0.82f, 1), Vec4(1.0f), 11u, 24.0f);
    auto look = material("Ground", Vec4(1.0f), tex, Vec2(60.0f));
    // After the runways, trees and aeroplanes that stand on it, so the ground under them is
    // never coloured only to be painted over (the patch under a parked aeroplane is nearer
    // than the runway's middle, and nearest-first drew it first).
    look->queue = 1;
    // Drawn in patches so the renderer culls what the camera does not see.
    auto patches = meshes::heightfield_patches(*mesh, n, n, 32);
    // The sea is opaque and covers the world: the sea bed under it is never seen.
    if (w.sea)
        share_out(static_cast<int>(patches.size()), [&](int i) {
            meshes::cut_below(*patches[static_cast<std::size_t>(i)], w.water_level);
        });
    int index = 0;
    for (auto& patch : patches) {
        if (patch->indices.empty()) continue;
        patch->drawn_only = true;  // the collider has the heights; only GL needs the rest
        auto& part = engine.create_object("GroundPatch" + std::to_string(++index), &ground);
        part.add_component<MeshRenderer>(patch, look);
    }
}

void build_ground(Engine& engine, GameObject& root, const WorldLayout& w) {
    const int n = static_cast<int>(2.0f * w.half_size / kCell) + 1;
    const TerrainSampler ground_at(w);
    auto make_row = [ground_at, n, half = w.half_size](int r, float* out) {
        for (int c = 0; c < n; ++c)
            out[c] = ground_at.height(-half + static_cast<float>(c) * kCell,
                                      -half + static_cast<float>(r) * kCell);
    };
    auto& ground = engine.create_object("Terrain", &root);
    ground.set_tag("Terrain");
    ground.transform().set_position(Vec3(-w.half_size, 0.0f, -w.half_size));
    auto& collider = ground.add_component<TerrainCollider>();
    collider.columns = n;
    collider.rows = n;
    collider.cell = kCell;
    const TerrainBounds bounds = terrain_bounds(w);
    collider.low = bounds.low;
    collider.high = bounds.high;
    if (engine.renders()) {
        std::vector<float> heights(static_cast<std::size_t>(n * n));
        share_out(n, [&](int r) { make_row(r, heights.data() + static_cast<std::size_t>(r * n)); });
        build_ground_patches(engine, ground, w, heights, n);
        collider.heights = std::move(heights);
    } else {
        // Headless nothing is drawn: the patches and their picture are left out, and of the
        // ground's heights only the rows a flight comes over are made.
        collider.make_row = make_row;
    }

    // Past the terrain's edge the land (or the sea bed) goes on flat without end, so every
    // flight out comes down on something. It lies below the lowest terrain, hidden under it
    // inside.
    const float skirt_top = w.water_level - 26.0f;
    const float skirt_size = 6.0f * w.half_size;
    auto& skirt = engine.create_object("Skirt", &root);
    skirt.set_tag("Terrain");
    skirt.transform().set_position(Vec3(0.0f, skirt_top, 0.0f));
    if (!w.sea) {
        // Plain colour: it is seen only far off in the fog. (Under the opaque sea it never
        // shows, so there it is only ground to hit.)
        auto skirt_look = material("Skirt", ground_colour(w, w.water_level + 4.0f, 0.0f));
        skirt_look->fog_per_pixel = true;  // two triangles to the horizon
        skirt_look->queue = 2;             // under the terrain: drawn after it, where it shows
        // Only round the terrain (a cell in under its edge): a whole plane cost software GL a
        // depth test at every pixel of ground, for land that never shows there.
        skirt.add_component<MeshRenderer>(
            meshes::frame_plane(skirt_size, 2.0f * (w.half_size - kCell)), skirt_look);
        // And on past it for farther than any flight gets on its fuel, so flying away never
        // comes to the end of the drawn world.
        engine.create_object("SkirtBeyond", &skirt)
            .add_component<MeshRenderer>(meshes::frame_plane(kBeyondSize, skirt_size), skirt_look);
    }
    auto& ground_beyond = engine.create_object("SkirtGround", &skirt);
    ground_beyond.set_tag("Terrain");
    ground_beyond.add_component<PlaneCollider>();
}

// Asphalt with edge lines and a dashed centre line; one tile is 120 units of runway.
ImagePtr runway_texture() {
    return Image::deferred("Runway", 64, 256, [](Image& img) {
        auto grain = textures::noise(64, Vec4(0.25f, 0.25f, 0.27f, 1), Vec4(0.33f, 0.33f, 0.35f, 1),
                                     3u, 16.0f);
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x) {
                const bool edge = x == 2 || x == 3 || x == 60 || x == 61;
                const bool dash = (x >= 31 && x <= 32) && (y % 128) < 72;
                img.set_pixel(
                    x, y, edge || dash ? Vec4(0.92f, 0.92f, 0.9f, 1.0f) : grain->pixel(x, y % 64));
            }
    });
}

void build_runways(Engine& engine, GameObject& root, const WorldLayout& w) {
    auto asphalt = material("Runway", Vec4(1.0f), runway_texture(), Vec2(1.0f, 900.0f / 120.0f));
    auto tarmac = material("Tarmac", Vec4(0.3f, 0.3f, 0.32f, 1.0f));
    int index = 0;
    for (const auto& a : w.airfields) {
        // The surface is a slab whose top stands a little above the flattened ground.
        auto& runway = engine.create_object("Runway" + std::to_string(++index), &root);
        runway.set_tag("OBSTACLE");
        runway.transform().set_position(a.centre + Vec3(0.0f, -0.7f, 0.0f));
        runway.transform().set_euler_angles(Vec3(0.0f, a.heading, 0.0f));
        runway.add_component<MeshRenderer>(meshes::box(Vec3(a.width, 2.0f, a.length)), asphalt);
        // Shoulders of tarmac round it, so a wheel off the edge is not a crash at once; drawn
        // as far as the slab is solid and no farther, or the runway looks laid on a second,
        // wider one.
        constexpr float kShoulders = 20.0f;  // both sides together
        runway.add_component<BoxCollider>(Vec3(a.width + kShoulders, 2.0f, a.length + kShoulders));
        auto& apron = engine.create_object("Apron", &runway);
        apron.set_tag("OBSTACLE");
        apron.transform().set_local_position(Vec3(0.0f, -0.15f, 0.0f));
        apron.add_component<MeshRenderer>(
            meshes::box(Vec3(a.width + kShoulders, 2.0f, a.length + kShoulders)), tarmac);
        // The brake zone: a tall volume over the runway.
        auto& zone = engine.create_object("RunwayZone", &runway);
        zone.set_tag("OBSTACLE");
        zone.transform().set_local_position(Vec3(0.0f, 15.0f, 0.0f));
        zone.add_component<BoxCollider>(Vec3(a.width + 40.0f, 30.0f, a.length + 40.0f), true);
    }
}

void build_water(Engine& engine, GameObject& root, const WorldLayout& w) {
    const Vec4 deep(0.16f, 0.42f, 0.62f, 1), shallow(0.3f, 0.6f, 0.78f, 1);
    auto water = [&](const std::string& name, Vec3 position) -> GameObject& {
        auto& v = engine.create_object(name, &root);
        v.set_tag("WATER");
        v.set_layer(kWaterLayer);
        v.transform().set_position(position);
        return v;
    };
    auto volume = [&](const std::string& name, Vec3 centre, Vec3 size) {
        water(name, centre).add_component<BoxCollider>(size, true);
    };
    if (w.sea) {
        // The sea is opaque, with the sea bed's colour mixed into its own as the see-through
        // lakes show theirs, and drawn after the land: only the pixels no island covers are
        // coloured, and the sea bed under it need not be drawn at all.
        const Vec4 bed = ground_colour(w, w.water_level - 25.0f, 0.0f);
        auto sea_tex = textures::noise(128, glm::mix(deep, bed, 0.15f),
                                       glm::mix(shallow, bed, 0.15f), 5u, 10.0f);
        auto sea_mat = material("Water", Vec4(1.0f), sea_tex, Vec2(40.0f));
        // Flat water is two triangles (its fog per pixel): a fine grid cost thousands of
        // triangles a camera for nothing but the fog's corners.
        sea_mat->fog_per_pixel = true;
        sea_mat->queue = 2;
        // Surfaces stay on layer 0, which the main camera draws; the volumes are the water
        // the aeroplane meets.
        auto& sea = engine.create_object("Sea", &root);
        add_moving_water(sea, sea_mat);
        sea.transform().set_position(Vec3(0.0f, w.water_level, 0.0f));
        // As wide as the ground beyond the edge under it: sea to the horizon.
        sea.add_component<MeshRenderer>(meshes::grid_plane(6.0f * w.half_size, 1), sea_mat);
        // Past it, plain water of its colour for farther than any flight gets on its fuel: there
        // it is only ever seen far off in the fog.
        auto beyond_mat =
            material("SeaBeyond", glm::mix(glm::mix(deep, shallow, 0.5f), bed, 0.15f));
        beyond_mat->fog_per_pixel = true;
        beyond_mat->queue = 2;
        engine.create_object("SeaBeyond", &sea)
            .add_component<MeshRenderer>(meshes::frame_plane(kBeyondSize, 6.0f * w.half_size),
                                         beyond_mat);
        // The water is all there is below a face a little above the surface, out to any
        // distance; islands and runways stand higher.
        water("SeaWater", Vec3(0.0f, w.water_level + 0.5f, 0.0f))
            .add_component<PlaneCollider>(true);
    } else {
        auto water_mat = material("Water", Vec4(1.0f, 1.0f, 1.0f, 0.85f),
                                  textures::noise(128, deep, shallow, 5u, 10.0f), Vec2(40.0f));
        water_mat->double_sided = true;
        water_mat->fog_per_pixel = true;
        int i = 0;
        for (const auto& lake : w.lakes) {
            auto& surface = engine.create_object("Lake" + std::to_string(++i), &root);
            add_moving_water(surface, water_mat);
            surface.transform().set_position(Vec3(lake.centre.x, w.water_level, lake.centre.y));
            surface.add_component<MeshRenderer>(meshes::grid_plane(2.4f * lake.radius, 1),
                                                water_mat);
            volume("LakeWater" + std::to_string(i),
                   Vec3(lake.centre.x, w.water_level - 15.0f, lake.centre.y),
                   Vec3(1.6f * lake.radius, 31.0f, 1.6f * lake.radius));
        }
    }
}

void build_trees(Engine& engine, GameObject& root, const WorldLayout& w) {
    // One mesh a tree, coloured by its vertices: a few hundred draws, not a thousand.
    auto tree_mesh = std::make_shared<Mesh>();
    tree_mesh->name = "Tree";
    tree_mesh->append(*meshes::cylinder(1.6f, 8.0f, 5), Mat4(1.0f), Vec4(0.42f, 0.3f, 0.2f, 1.0f));
    tree_mesh->append(*meshes::cone(9.0f, 26.0f, 7), glm::translate(Mat4(1.0f), Vec3(0, 6, 0)),
                      w.sea ? Vec4(0.25f, 0.55f, 0.25f, 1.0f) : Vec4(0.2f, 0.45f, 0.22f, 1.0f));
    tree_mesh->recompute_bounds();
    auto paint = material("Tree", Vec4(1.0f));
    auto& forest = engine.create_object("Trees", &root);
    std::uint32_t seed = w.sea ? 77u : 13u;
    auto rnd = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    };
    int planted = 0;
    const TerrainSampler ground_at(w);
    for (int attempt = 0; attempt < 4000 && planted < 300; ++attempt) {
        const float x = (rnd() * 2.0f - 1.0f) * (w.half_size - 200.0f);
        const float z = (rnd() * 2.0f - 1.0f) * (w.half_size - 200.0f);
        const float h = ground_at.height(x, z);
        if (h < w.water_level + 8.0f) continue;
        bool near_runway = false;
        for (const auto& a : w.airfields)
            near_runway = near_runway || glm::length(Vec2(x - a.centre.x, z - a.centre.z)) <
                                             a.length * 0.5f + 250.0f;
        if (near_runway) continue;
        auto& tree = engine.create_object("Tree", &forest);
        tree.set_tag("Tree");
        tree.transform().set_position(Vec3(x, h - 1.0f, z));
        tree.transform().set_local_scale(Vec3(0.7f + rnd() * 0.8f));
        tree.add_component<MeshRenderer>(tree_mesh, paint);
        auto& trunk = tree.add_component<CapsuleCollider>();
        trunk.radius = 6.0f;
        trunk.height = 30.0f;
        trunk.center = Vec3(0.0f, 15.0f, 0.0f);
        ++planted;
    }
}

void fill_scenery(Engine& engine, GameObject& root, const WorldLayout& w) {
    build_ground(engine, root, w);
    build_runways(engine, root, w);
    build_water(engine, root, w);
    build_trees(engine, root, w);
    build_boats(engine, root, w);
}

// Fills its object with the set the first time the object is switched on. Each part wakes as it
// is made, which for these parts comes to the order a scene build wakes them in: a collider is
// added to the world before the next object that has one is made.
class SceneryContent : public Behaviour<SceneryContent> {
  public:
    Scenery scenery = Scenery::Hills;
    bool built = false;
    void on_enable() override {
        if (built) return;
        built = true;
        fill_scenery(engine(), game_object(), world_layout(scenery));
    }
};

const char* root_name(Scenery scenery) {
    return scenery == Scenery::Hills ? "hills_Env" : "beach_env";
}

}  // namespace

GameObject& build_scenery(Engine& engine, Scenery scenery) {
    auto& root = engine.create_object(root_name(scenery));
    fill_scenery(engine, root, world_layout(scenery));
    return root;
}

GameObject& build_scenery_on_demand(Engine& engine, Scenery scenery) {
    auto& root = engine.create_object(root_name(scenery));
    root.set_active(false);
    root.add_component<SceneryContent>().scenery = scenery;
    return root;
}

GameObject& build_mission_16_airport(Engine& engine) {
    auto& root = engine.create_object("mission_16_airport");
    const Airfield& a = world_layout(Scenery::Beach).airfields.front();
    auto wall = material("Hangar", Vec4(0.75f, 0.75f, 0.78f, 1.0f));
    auto roof = material("Roof", Vec4(0.7f, 0.2f, 0.18f, 1.0f));
    auto glass = material("Tower", Vec4(0.35f, 0.55f, 0.7f, 1.0f));
    for (int i = 0; i < 3; ++i) {
        auto& hangar = engine.create_object("Hangar", &root);
        hangar.transform().set_position(
            a.centre + Vec3(110.0f, 12.0f, -250.0f + 160.0f * static_cast<float>(i)));
        hangar.add_component<MeshRenderer>(meshes::box(Vec3(60.0f, 24.0f, 80.0f)), wall);
        hangar.add_component<BoxCollider>(Vec3(60.0f, 24.0f, 80.0f));
        auto& top = engine.create_object("Roof", &hangar);
        top.transform().set_local_position(Vec3(0.0f, 13.0f, 0.0f));
        top.add_component<MeshRenderer>(meshes::box(Vec3(64.0f, 3.0f, 84.0f)), roof);
    }
    auto& tower = engine.create_object("ControlTower", &root);
    tower.transform().set_position(a.centre + Vec3(-110.0f, 0.0f, 150.0f));
    tower.add_component<MeshRenderer>(meshes::cylinder(8.0f, 40.0f, 10), wall);
    tower.add_component<CapsuleCollider>().height = 80.0f;
    auto& cab = engine.create_object("Cab", &tower);
    cab.transform().set_local_position(Vec3(0.0f, 40.0f, 0.0f));
    cab.add_component<MeshRenderer>(meshes::cylinder(12.0f, 8.0f, 10), glass);
    root.set_active(false);
    return root;
}

void build_sky_and_light(Engine& engine) {
    auto& sun = engine.create_object("Sun");
    sun.transform().set_euler_angles(Vec3(50.0f, -30.0f, 0.0f));
    sun.add_component<Light>();
    auto& look = engine.create_object("RenderSettings");
    auto& rs = look.add_component<RenderSettings>();
    rs.fog_start = 1500.0f;
    rs.fog_end = 7000.0f;
    rs.fog_colour = Vec3(0.72f, 0.82f, 0.92f);
}

}  // namespace ondrivel
