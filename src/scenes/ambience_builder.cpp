#include "scenes/ambience_builder.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <glm/gtc/matrix_transform.hpp>

#include "ambience/Boat.h"
#include "ambience/LimitRenderDistance.h"
#include "ambience/MovingWaterSingleton.h"
#include "ambience/RealSky.h"
#include "platform/engine.h"
#include "platform/layers.h"

namespace ondrivel {

namespace {

constexpr float kDomeRadius = 1000.0f;
const Vec3 kDomeCentre(0.0f, -40000.0f, 0.0f);

MaterialPtr vertex_painted(const std::string& name) {
    auto m = std::make_shared<Material>();
    m->name = name;
    return m;
}

Mat4 at(Vec3 p, float yaw_degrees = 0.0f, Vec3 scale = Vec3(1.0f)) {
    Mat4 m = glm::translate(Mat4(1.0f), p);
    m = glm::rotate(m, glm::radians(yaw_degrees), Vec3(0, 1, 0));
    return glm::scale(m, scale);
}

// A hull `length` long along +Z (bow forward), `beam` wide, its deck `freeboard` above the water
// line and its keel `draught` below: a block with a pointed bow, one colour below and a band
// above.
void add_hull(Mesh& boat, float length, float beam, float freeboard, float draught, Vec4 paint,
              Vec4 band) {
    const float height = freeboard + draught;
    const float body = length - beam * 0.5f;
    const float mid_y = (freeboard - draught) * 0.5f;
    boat.append(*meshes::box(Vec3(beam, height, body)), at(Vec3(0.0f, mid_y, -beam * 0.25f)),
                paint);
    // The bow: the same block turned 45 degrees, half of it sticking out ahead.
    const float side = beam / std::sqrt(2.0f);
    boat.append(*meshes::box(Vec3(side, height, side)),
                at(Vec3(0.0f, mid_y, body * 0.5f - beam * 0.25f), 45.0f), paint);
    boat.append(*meshes::box(Vec3(beam * 1.02f, 0.35f, body * 1.005f)),
                at(Vec3(0.0f, freeboard - 0.25f, -beam * 0.25f)), band);
}

// A flat triangle seen from both sides (the boats' material culls back faces).
void add_sail(Mesh& boat, Vec3 head, Vec3 tack, Vec3 clew, Vec4 colour) {
    Mesh sail;
    const Vec3 n = glm::normalize(glm::cross(tack - head, clew - head));
    for (const Vec3& side : {n, -n})
        for (const Vec3& p : {head, tack, clew}) {
            Vertex v;
            v.position = p + side * 0.02f;
            v.normal = side;
            sail.vertices.push_back(v);
        }
    sail.indices = {0, 1, 2, 3, 5, 4};
    boat.append(sail, Mat4(1.0f), colour);
}

MeshPtr fishing_boat() {
    auto m = std::make_shared<Mesh>();
    m->name = "FishingBoat";
    add_hull(*m, 14.0f, 4.4f, 1.4f, 0.9f, Vec4(0.78f, 0.2f, 0.16f, 1),
             Vec4(0.95f, 0.95f, 0.92f, 1));
    const Vec4 white(0.93f, 0.93f, 0.9f, 1.0f), glass(0.2f, 0.3f, 0.4f, 1.0f);
    m->append(*meshes::box(Vec3(3.2f, 2.4f, 3.6f)), at(Vec3(0.0f, 2.6f, 1.2f)), white);
    m->append(*meshes::box(Vec3(3.3f, 0.7f, 3.7f)), at(Vec3(0.0f, 3.1f, 1.2f)), glass);
    m->append(*meshes::box(Vec3(3.6f, 0.25f, 4.0f)), at(Vec3(0.0f, 3.9f, 1.2f)), white);
    // A derrick aft with its boom.
    m->append(*meshes::cylinder(0.12f, 6.0f, 6), at(Vec3(0.0f, 1.4f, -4.0f)),
              Vec4(0.25f, 0.25f, 0.25f, 1));
    Mat4 boom = glm::rotate(at(Vec3(0.0f, 6.0f, -4.0f)), glm::radians(-60.0f), Vec3(1, 0, 0));
    m->append(*meshes::cylinder(0.08f, 4.0f, 6), boom, Vec4(0.25f, 0.25f, 0.25f, 1));
    m->recompute_bounds();
    return m;
}

MeshPtr sailing_boat() {
    auto m = std::make_shared<Mesh>();
    m->name = "SailingBoat";
    add_hull(*m, 10.0f, 3.0f, 1.0f, 0.6f, Vec4(0.95f, 0.95f, 0.93f, 1), Vec4(0.15f, 0.3f, 0.6f, 1));
    m->append(*meshes::box(Vec3(1.8f, 0.8f, 2.6f)), at(Vec3(0.0f, 1.3f, -0.6f)),
              Vec4(0.85f, 0.75f, 0.55f, 1));
    const Vec4 spar(0.35f, 0.33f, 0.3f, 1.0f), canvas(0.98f, 0.97f, 0.92f, 1.0f);
    m->append(*meshes::cylinder(0.1f, 13.0f, 6), at(Vec3(0.0f, 1.0f, 1.0f)), spar);
    // Main sail aft of the mast and a jib to the bow.
    add_sail(*m, Vec3(0.0f, 13.6f, 1.0f), Vec3(0.0f, 2.2f, 1.0f), Vec3(0.0f, 2.2f, -3.6f), canvas);
    add_sail(*m, Vec3(0.0f, 12.6f, 1.2f), Vec3(0.0f, 1.4f, 5.0f), Vec3(0.0f, 1.6f, 1.3f), canvas);
    m->recompute_bounds();
    return m;
}

MeshPtr motor_yacht() {
    auto m = std::make_shared<Mesh>();
    m->name = "MotorYacht";
    const Vec4 white(0.96f, 0.96f, 0.95f, 1.0f), glass(0.12f, 0.16f, 0.22f, 1.0f);
    add_hull(*m, 22.0f, 5.6f, 2.0f, 1.0f, white, Vec4(0.1f, 0.14f, 0.3f, 1));
    m->append(*meshes::box(Vec3(4.6f, 2.0f, 10.0f)), at(Vec3(0.0f, 3.0f, -2.0f)), white);
    m->append(*meshes::box(Vec3(4.7f, 0.8f, 9.0f)), at(Vec3(0.0f, 3.3f, -1.8f)), glass);
    m->append(*meshes::box(Vec3(3.6f, 1.5f, 5.0f)), at(Vec3(0.0f, 4.7f, -3.0f)), white);
    m->append(*meshes::box(Vec3(3.7f, 0.6f, 4.0f)), at(Vec3(0.0f, 4.9f, -2.8f)), glass);
    m->recompute_bounds();
    return m;
}

}  // namespace

void name_scene_layers(Engine& engine) {
    engine.layers().name_layer(kSkyLayer, "Skybox");
}

DaySkyLook day_sky_for(const RenderSettings* settings, const Light* sun) {
    DaySkyLook look;
    if (settings) look.horizon = settings->fog_colour;
    if (sun) look.toward_sun = -sun->transform().forward();
    return look;
}

GameObject& build_sky(Engine& engine, Camera& main, const DaySkyLook& look,
                      float degrees_per_second) {
    name_scene_layers(engine);
    auto& dome = engine.create_object("SkyDome");
    dome.set_active(false);  // wakes once filled in, also outside a scene build
    dome.transform().set_position(kDomeCentre);
    // Only the upper half: below the horizon the picture is the haze alone, which the sky
    // camera's clear paints for nothing (it copies the main camera's background).
    main.background = Vec4(look.horizon, 1.0f);
    auto mesh = meshes::sky_dome(kDomeRadius, 48, 24);
    std::vector<std::uint32_t> upper;
    for (std::size_t i = 0; i + 2 < mesh->indices.size(); i += 3) {
        const std::uint32_t a = mesh->indices[i], b = mesh->indices[i + 1],
                            c = mesh->indices[i + 2];
        if (std::min({mesh->vertices[a].position.y, mesh->vertices[b].position.y,
                      mesh->vertices[c].position.y}) > -1e-3f * kDomeRadius)
            upper.insert(upper.end(), {a, b, c});
    }
    mesh->indices = std::move(upper);
    mesh->recompute_bounds();
    auto paint = std::make_shared<Material>();
    paint->name = "Sky";
    paint->unlit = true;
    paint->fog = false;
    dome.add_component<MeshRenderer>(mesh, paint);
    auto& sky = dome.add_component<RealSky>();
    // Headless nobody sees it: a small picture spares every scene load the painting.
    sky.dayTime = paint_day_sky(look, engine.renders() ? 1024 : 32);
    // On the dome from the start (the sky puts it there again when it starts), so a window can
    // have it painted while it opens.
    paint->set_texture("_Texture01", sky.dayTime);
    sky.skySpeed = degrees_per_second;
    sky.mainCamera = Ref<Camera>(main);
    sky.skyBoxLayer = kSkyLayer;
    dome.set_active(true);
    return dome;
}

void add_moving_water(GameObject& surface, const MaterialPtr& material) {
    surface.add_component<MovingWaterSingleton>().m_SelfMaterial = material;
}

void build_boats(Engine& engine, GameObject& root, const WorldLayout& world) {
    if (!world.sea || world.islands.empty()) return;
    const MeshPtr kinds[] = {fishing_boat(), sailing_boat(), motor_yacht(), sailing_boat()};
    auto paint = vertex_painted("Boat");
    auto& fleet = engine.create_object("Boats", &root);
    std::uint32_t seed = 2024u;
    auto rnd = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    };
    constexpr int kBoats = 16;
    int placed = 0;
    for (int attempt = 0; attempt < 400 && placed < kBoats; ++attempt) {
        // Off the shore of an island, the airfields' islands most often.
        const Island& isl = world.islands[static_cast<std::size_t>(
            rnd() < 0.7f ? placed % 3 : static_cast<int>(rnd() * 5.99f))];
        const float angle = rnd() * 6.2831853f;
        const float reach = isl.radius * (1.0f + 0.1f + rnd() * 0.5f);
        const float x = isl.centre.x + std::sin(angle) * reach;
        const float z = isl.centre.y + std::cos(angle) * reach;
        if (terrain_height(world, x, z) > world.water_level - 6.0f) continue;
        if (on_runway(world, x, z)) continue;
        auto& boat = engine.create_object("Boat", &fleet);
        boat.transform().set_position(Vec3(x, world.water_level, z));
        boat.transform().set_euler_angles(Vec3(0.0f, rnd() * 360.0f, 0.0f));
        boat.add_component<MeshRenderer>(kinds[placed % 4], paint);
        auto& bob = boat.add_component<Boat>();
        bob.waveSpeed = 0.8f + rnd() * 0.5f;  // not all in step
        ++placed;
    }
}

void limit_world_distance(GameObject& camera, float distance) {
    // Set up when it wakes: give it its list first, also outside a scene build.
    LimitRenderDistance limit;
    LayerRenderLimitData world;
    world.LayerName = "Default";
    world.RenderDistance = distance;
    limit.RenderLimitData.push_back(world);
    camera.add_component<LimitRenderDistance>(limit);
}

}  // namespace ondrivel
