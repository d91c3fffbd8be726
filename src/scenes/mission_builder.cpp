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

// The computer-flown aeroplane: a catalogue aeroplane with the computer pilot and its route.
// The waypoints and its end point are the mission's, so they stay put while it flies.
void build_opponent(Engine& engine, GameObject& root, const MissionTemplateData::Opponent& data,
                    const MaterialPtr& end_look) {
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
    if (data.end_point)
        volume(engine, root, "OpponentEndPoint", "EndPoint", *data.end_point, end_look);
}

// Where a marking lies flat on what is under (x, z): the ground, a runway's top or the water.
float marking_height(const WorldLayout& world, float x, float z) {
    float y = terrain_height(world, x, z);
    if (on_runway(world, x, z))
        for (const auto& a : world.airfields) y = std::max(y, a.centre.y + 0.3f);
    return std::max(y, world.water_level) + 0.15f;
}

// A place to go, seen from afar and from the mini-map's camera above: a flat patch on the ground
// under `centre` the size of `footprint`, and a thin upright beam over it. Children of `volume`
// (drawn only: no colliders), so they come and go with it.
void ground_mark(Engine& engine, GameObject& volume, const WorldLayout& world, Vec3 centre,
                 Vec2 footprint, const MaterialPtr& flat, const MaterialPtr& beam) {
    const float ground = marking_height(world, centre.x, centre.z);
    auto& patch = engine.create_object("GroundMark", &volume);
    patch.transform().set_local_position(Vec3(0.0f, ground - centre.y, 0.0f));
    patch.add_component<MeshRenderer>(meshes::box(Vec3(footprint.x, 0.2f, footprint.y)), flat);
    auto& post = engine.create_object("Beacon", &volume);
    post.transform().set_local_position(Vec3(0.0f, ground - centre.y + 60.0f, 0.0f));
    post.add_component<MeshRenderer>(meshes::box(Vec3(3.0f, 120.0f, 3.0f)), beam);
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
    auto bay_paint = paint("Bay", Vec4(0.1f, 0.9f, 1.0f, 0.55f), true);
    auto bay_beam = paint("BayBeacon", Vec4(0.1f, 0.9f, 1.0f, 0.6f), true);
    for (const auto& bay : data.parking) {
        auto& o = volume(engine, *root, "ParkingBay", "1park", bay, nullptr);
        // On the surface under the bay (a runway's top on most levels), not the volume's floor.
        ground_mark(engine, o, world, bay.position, Vec2(bay.size.x, bay.size.z), bay_paint,
                    bay_beam);
    }
    auto end_paint = paint("EndPoint", Vec4(1.0f, 0.3f, 0.9f, 0.25f), true);
    auto end_mark = paint("EndMark", Vec4(1.0f, 0.3f, 0.9f, 0.55f), true);
    auto end_beam = paint("EndBeacon", Vec4(1.0f, 0.3f, 0.9f, 0.6f), true);
    for (const auto& end : data.end_points) {
        auto& o = volume(engine, *root, "EndPoint", "EndPoint", end, end_paint);
        ground_mark(engine, o, world, end.position, Vec2(end.size.x, end.size.z), end_mark,
                    end_beam);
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
    if (data.opponent) build_opponent(engine, *root, *data.opponent, end_paint);
    return root;
}

}  // namespace ondrivel
