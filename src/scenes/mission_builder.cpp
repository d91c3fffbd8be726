#include "scenes/mission_builder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "aircraft/aeroplane_ai_control.h"
#include "aircraft/aeroplane_models.h"
#include "objectives/AeroplaneRoute.h"
#include "objectives/CheckPoint.h"
#include "objectives/FlightCheckpoint.h"
#include "objectives/GateSway.h"
#include "objectives/StagedGate.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "scenes/world_layout.h"

namespace ondrivel {

namespace {

MaterialPtr paint(const char* name, Vec4 colour, bool unlit = false) {
    auto m = std::make_shared<Material>();
    m->name = name;
    m->colour = colour;
    m->unlit = unlit;
    return m;
}

void place(GameObject& o, const MissionTemplateData::Placed& p) {
    o.transform().set_position(p.position);
    o.transform().set_euler_angles(Vec3(0.0f, p.heading, 0.0f));
}

// A square gate: four posts around an opening `size` across, the trigger filling the opening.
void build_gate(Engine& engine, GameObject& gate, float size, const MaterialPtr& frame) {
    const float half = size * 0.5f, bar = 4.0f;
    const struct {
        Vec3 at, dims;
    } parts[] = {
        {{-half - bar * 0.5f, 0, 0}, {bar, size + 2 * bar, bar}},
        {{half + bar * 0.5f, 0, 0}, {bar, size + 2 * bar, bar}},
        {{0, half + bar * 0.5f, 0}, {size, bar, bar}},
        {{0, -half - bar * 0.5f, 0}, {size, bar, bar}},
    };
    for (const auto& p : parts) {
        auto& post = engine.create_object("Frame", &gate);
        post.transform().set_local_position(p.at);
        post.add_component<MeshRenderer>(meshes::box(p.dims), frame);
    }
}

void build_ring(Engine& engine, GameObject& ring, float size, const MaterialPtr& frame) {
    auto& hoop = engine.create_object("Hoop", &ring);
    hoop.add_component<MeshRenderer>(meshes::torus(size * 0.5f + 2.0f, 2.5f, 40, 10), frame);
}

// A staged checkpoint standing for one chain item: two concentric rings, each with a few
// studs so that their turning shows. It is the item's sibling, not its child, so it is still
// there to shrink away when the pass hides the item.
GameObject& build_staged(Engine& engine, GameObject& root, GameObject& item, int number,
                         const MissionTemplateData::ChainItem& data, const MaterialPtr& outer_look,
                         const MaterialPtr& inner_look) {
    auto& cp_object = engine.create_object("StagedCheckpoint", &root);
    place(cp_object, data);
    const float r = data.size * 0.5f;
    const struct {
        const char* name;
        float radius, tube;
        int studs;
        const MaterialPtr& look;
    } rings[] = {{"OuterRing", r + 8.0f, 3.0f, 4, outer_look},
                 {"InnerRing", r + 1.0f, 2.0f, 3, inner_look}};
    auto& cp = cp_object.add_component<FlightCheckpoint>();
    cp.Id = number;  // the item's place in the chain, from 1, for bug reports and the trace
    for (const auto& spec : rings) {
        auto& ring = engine.create_object(spec.name, &cp_object);
        ring.add_component<MeshRenderer>(meshes::torus(spec.radius, spec.tube, 40, 10), spec.look);
        for (int i = 0; i < spec.studs; ++i) {
            const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(spec.studs);
            auto& stud = engine.create_object("Stud", &ring);
            stud.transform().set_local_position(
                Vec3(std::cos(a) * spec.radius, std::sin(a) * spec.radius, 0.0f));
            stud.add_component<MeshRenderer>(meshes::box(Vec3(spec.tube * 3.0f)), spec.look);
        }
        (spec.name == std::string("OuterRing") ? cp.OuterRing : cp.InnerRing) = ring;
    }
    cp.SetNextState(true);
    auto& stager = cp_object.add_component<StagedGate>();
    stager.item = item;
    stager.checkpoint = cp;
    return cp_object;
}

GameObject& volume(Engine& engine, GameObject& root, const char* name, const char* tag,
                   const MissionTemplateData::Volume& v, const MaterialPtr& look) {
    auto& o = engine.create_object(v.name.empty() ? name : v.name, &root);
    o.set_tag(tag);
    place(o, v);
    o.add_component<BoxCollider>(v.size, true);
    if (look) o.add_component<MeshRenderer>(meshes::box(v.size), look);
    return o;
}

// Where a marking lies flat on what is under (x, z): the ground, a runway's top or the water.
float marking_height(const WorldLayout& world, float x, float z) {
    float y = terrain_height(world, x, z);
    if (on_runway(world, x, z))
        for (const auto& a : world.airfields) y = std::max(y, a.centre.y + 0.3f);
    return std::max(y, world.water_level) + 0.15f;
}

// How a place to go is drawn: its colour, and whether it is a bay painted on a runway or a
// field ringed with posts and flags.
struct PlaceLook {
    MaterialPtr paint;  // the flags, the bay's lines, the light
    MaterialPtr post;   // the posts and the mast
    bool bay = false;
};

// A flat ring `radius` to its middle across x and z (an ellipse when they differ), lying in
// the XZ plane, `width` wide.
MeshPtr flat_ring(Vec2 radius, float width, int segments = 48) {
    auto m = std::make_shared<Mesh>();
    m->name = "ring";
    for (int i = 0; i <= segments; ++i) {
        const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(segments);
        const Vec2 d(std::sin(a), std::cos(a));
        for (float side : {-0.5f, 0.5f}) {
            Vertex v;
            v.position =
                Vec3(d.x * (radius.x + side * width), 0.0f, d.y * (radius.y + side * width));
            v.uv = Vec2(static_cast<float>(i) / static_cast<float>(segments), side + 0.5f);
            m->vertices.push_back(v);
        }
    }
    for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(segments); ++i) {
        const std::uint32_t a = 2 * i, b = a + 1, c = a + 2, d = a + 3;
        m->indices.insert(m->indices.end(), {a, c, b, b, c, d});
    }
    m->recompute_bounds();
    return m;
}

// A place to go, seen from afar and from the mini-map's camera above, on the ground under
// `centre` (children of `volume`, drawn only: no colliders, so they come and go with it):
// "GroundMark" lying on the ground the size of `footprint` (a bay's painted outline and
// stripes, or a field's painted ring with posts and flags round it) and "Beacon", a mast up to
// the volume's top (at least well above the ground) with a light on it. A volume floating
// above the ground also gets a hoop at its middle height, where to fly.
void place_mark(Engine& engine, GameObject& volume, const WorldLayout& world, Vec3 centre,
                Vec3 size, const PlaceLook& look) {
    const float ground = marking_height(world, centre.x, centre.z);
    const float floor = ground - centre.y;  // the ground in the volume's own frame
    auto& mark = engine.create_object("GroundMark", &volume);
    mark.transform().set_local_position(Vec3(0.0f, floor, 0.0f));
    auto paint = [&](const char* name, Vec3 at, Vec3 dims, const MaterialPtr& m) {
        auto& part = engine.create_object(name, &mark);
        part.transform().set_local_position(at);
        part.add_component<MeshRenderer>(meshes::box(dims), m);
    };
    if (look.bay) {
        // An outline with a stripe across each end, as a stand painted on the apron.
        const float hx = size.x * 0.5f, hz = size.z * 0.5f, line = 1.6f;
        paint("Line", Vec3(-hx, 0.0f, 0.0f), Vec3(line, 0.2f, size.z), look.paint);
        paint("Line", Vec3(hx, 0.0f, 0.0f), Vec3(line, 0.2f, size.z), look.paint);
        for (float z : {-hz, hz, -hz + 6.0f, hz - 6.0f})
            paint("Line", Vec3(0.0f, 0.0f, z), Vec3(size.x, 0.2f, line), look.paint);
        for (float z : {-0.25f * size.z, 0.0f, 0.25f * size.z})
            paint("Chevron", Vec3(0.0f, 0.0f, z), Vec3(0.3f * size.x, 0.2f, line), look.paint);
    } else {
        const Vec2 r(size.x * 0.5f, size.z * 0.5f);
        auto& ring = engine.create_object("Ring", &mark);
        ring.transform().set_local_position(Vec3(0.0f, 0.1f, 0.0f));
        ring.add_component<MeshRenderer>(flat_ring(r, 8.0f), look.paint);
        const float around = 3.1415927f * (r.x + r.y);
        const int posts = std::clamp(static_cast<int>(around / 40.0f), 8, 24);
        for (int i = 0; i < posts; ++i) {
            const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(posts);
            const Vec3 at(std::sin(a) * r.x, 0.0f, std::cos(a) * r.y);
            auto& post = engine.create_object("Post", &mark);
            post.transform().set_local_position(at);
            post.transform().set_local_rotation(glm::angleAxis(a, Vec3(0.0f, 1.0f, 0.0f)));
            post.add_component<MeshRenderer>(meshes::cylinder(1.0f, 26.0f, 8), look.post);
            auto& flag = engine.create_object("Flag", &post);
            flag.transform().set_local_position(Vec3(4.5f, 22.5f, 0.0f));
            flag.add_component<MeshRenderer>(meshes::box(Vec3(8.0f, 5.0f, 0.3f)), look.paint);
        }
    }
    // The mast reaches the volume's top, or well above a flat bay's.
    const float top = std::max(size.y * 0.5f - floor, 90.0f);
    auto& beacon = engine.create_object("Beacon", &volume);
    beacon.transform().set_local_position(Vec3(0.0f, floor + top * 0.5f, 0.0f));
    auto& mast = engine.create_object("Mast", &beacon);
    mast.transform().set_local_position(Vec3(0.0f, -top * 0.5f, 0.0f));
    mast.add_component<MeshRenderer>(meshes::cylinder(1.6f, top, 8), look.post);
    auto& light = engine.create_object("Light", &beacon);
    light.transform().set_local_position(Vec3(0.0f, top * 0.5f + 4.0f, 0.0f));
    light.add_component<MeshRenderer>(meshes::sphere(7.0f, 12, 8), look.paint);
    if (floor < -20.0f) {
        auto& hoop = engine.create_object("Hoop", &volume);
        auto hoop_mesh = std::make_shared<Mesh>();
        const Vec2 r(size.x * 0.5f, size.z * 0.5f);
        hoop_mesh->append(*meshes::torus(1.0f, 0.012f, 64, 6),
                          glm::scale(Mat4(1.0f), Vec3(r.x, 0.5f * (r.x + r.y), r.y)) *
                              glm::rotate(Mat4(1.0f), 1.5707963f, Vec3(1.0f, 0.0f, 0.0f)));
        hoop_mesh->recompute_bounds();
        hoop.add_component<MeshRenderer>(std::move(hoop_mesh), look.paint);
    }
}

// The computer-flown aeroplane: a catalogue aeroplane with the computer pilot and its route.
// The waypoints and its end point are the mission's, so they stay put while it flies.
void build_opponent(Engine& engine, GameObject& root, const MissionTemplateData::Opponent& data,
                    const WorldLayout& world, const PlaceLook& end_look) {
    Template model = make_aeroplane_template(engine, data.plane);
    GameObject& plane = *model;
    plane.set_name("Opponent");
    place(plane, data);
    plane.set_parent(&root);  // a part of the mission template, spawned with it
    auto& pilot = plane.add_component<AeroplaneAiControl>();
    pilot.cruise_power = data.power;
    auto& route = plane.add_component<AeroplaneRoute>();
    for (std::size_t i = 0; i < data.waypoints.size(); ++i) {
        auto& w = engine.create_object("Waypoint" + std::to_string(i), &root);
        w.transform().set_position(data.waypoints[i]);
        route.waypoints.push_back(w);
    }
    if (data.end_point) {
        auto& end = volume(engine, root, "OpponentEndPoint", "EndPoint", *data.end_point, nullptr);
        place_mark(engine, end, world, data.end_point->position, data.end_point->size, end_look);
    }
}

}  // namespace

Template build_mission_template(Engine& engine, const MissionTemplateData& data) {
    char name[32];
    std::snprintf(name, sizeof name, "Mission%02d", static_cast<int>(data.level));
    Template root = engine.create_template(name);

    auto& spawn = engine.create_object("PlayerSpawn", root.get());
    spawn.set_tag("PTCP");
    place(spawn, data.spawn);

    auto gate_paint = paint("Gate", Vec4(1.0f, 0.78f, 0.1f, 1.0f), true);
    auto turn_paint = paint("TurnGate", Vec4(1.0f, 0.45f, 0.1f, 1.0f), true);
    auto last_paint = paint("LastGate", Vec4(0.2f, 0.9f, 0.35f, 1.0f), true);
    auto staged_inner_paint = paint("StagedInner", Vec4(0.95f, 0.95f, 0.85f, 1.0f), true);
    auto& chain = root->add_component<CheckPoint>();
    for (const auto& item : data.chain) {
        const std::string item_name = item.name.empty() ? (item.ring ? "Ring" : "Gate") : item.name;
        auto& o = engine.create_object(item_name, root.get());
        o.set_tag("ring");
        place(o, item);
        const auto& look = item_name == "Last"                          ? last_paint
                           : (item_name == "SSR" || item_name == "SSL") ? turn_paint
                                                                        : gate_paint;
        GameObject* staged =
            item.staged ? &build_staged(engine, *root, o,
                                        static_cast<int>(chain.checkPointObjects.size()) + 1, item,
                                        look, staged_inner_paint)
                        : nullptr;
        if (item.sway) {
            auto& swing = engine.create_object("GateSway", root.get());
            auto& sway = swing.add_component<GateSway>();
            sway.offset = item.sway->offset;
            sway.period = item.sway->period;
            sway.moved.push_back(o);
            if (staged) sway.moved.push_back(*staged);
        }
        if (!staged) {
            if (item.ring)
                build_ring(engine, o, item.size, look);
            else
                build_gate(engine, o, item.size, look);
        }
        // Deep enough that a fast aeroplane cannot step over it between two physics steps.
        o.add_component<BoxCollider>(Vec3(item.size, item.size, 24.0f), true);
        chain.checkPointObjects.push_back(o);
    }

    const WorldLayout& world = world_layout(MissionCatalogue::scenery(data.level));
    const auto post_paint = paint("Post", Vec4(0.92f, 0.92f, 0.9f, 1.0f));
    const PlaceLook bay_look{paint("Bay", Vec4(1.0f, 0.82f, 0.15f, 1.0f), true), post_paint, true};
    for (const auto& bay : data.parking) {
        auto& o = volume(engine, *root, "ParkingBay", "1park", bay, nullptr);
        // On the surface under the bay (a runway's top on most levels), not the volume's floor.
        place_mark(engine, o, world, bay.position, bay.size, bay_look);
    }
    const PlaceLook end_look{paint("EndPoint", Vec4(0.2f, 0.95f, 0.45f, 1.0f), true), post_paint};
    for (const auto& end : data.end_points) {
        auto& o = volume(engine, *root, "EndPoint", "EndPoint", end, nullptr);
        place_mark(engine, o, world, end.position, end.size, end_look);
    }
    for (const auto& water : data.water) {
        auto& o = volume(engine, *root, "Water", "WATER", water, nullptr);
        o.set_layer(kWaterLayer);
    }
    auto vanish_paint = paint("VanishingRing", Vec4(0.75f, 0.45f, 1.0f, 1.0f), true);
    for (const auto& r : data.vanishing_rings) {
        auto& o = engine.create_object(r.name.empty() ? "VanishingRing" : r.name, root.get());
        place(o, r);
        build_ring(engine, o, r.size, vanish_paint);
        o.add_component<BoxCollider>(Vec3(r.size, r.size, 24.0f), true);
        o.add_component<disapearRing>();
    }
    // Where the rival or the chased aeroplane is heading: the same kind of place, in red.
    const PlaceLook their_end{paint("TheirEndPoint", Vec4(0.95f, 0.25f, 0.2f, 1.0f), true),
                              post_paint};
    if (data.opponent) build_opponent(engine, *root, *data.opponent, world, their_end);
    return root;
}

}  // namespace ondrivel
