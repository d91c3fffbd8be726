/*
 * Builds each aeroplane from a table of proportions and colours. The body is merged into one mesh
 * first, and while that happens the places of propellers and wheels are recorded in a Layout. The
 * moving parts and the colliders are then placed from that same Layout, so what is drawn and what
 * collides stay together. Lengths run along Z with the nose at positive Z, X goes across the
 * wings, and the origin is the middle of the fuselage barrel.
 */
#include "aircraft/aeroplane_models.h"

#include <array>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "aircraft/aeroplane_parts.h"
#include "aircraft/aeroplane_tuning.h"
#include "aircraft/fire_effect.h"
#include "aircraft/flight_model.h"
#include "platform/physics.h"
#include "platform/render.h"

namespace ondrivel {

namespace {

// Shared by the wheel mesh, the gear height, the sphere colliders and the rolling speed; a
// separate value in one of them would make wheels sink, float or slip.
constexpr float kWheelRadius = 0.35f;

// Splits 0xRRGGBB into channels from 0 to 1 with full alpha: 0xF2C230 gives 242, 194 and 48 over
// 255, about 0.95, 0.76 and 0.19.
Vec4 rgb(int hex) {
    return Vec4(((hex >> 16) & 0xFF) / 255.0f, ((hex >> 8) & 0xFF) / 255.0f, (hex & 0xFF) / 255.0f,
                1.0f);
}

// What makes one model look like itself.
struct Design {
    // The main colour covers the barrel and lower wing, the second the nose cone, tail surfaces
    // and nacelles, and the trim the stripes, wing tips and struts.
    Vec4 main, second, trim;
    float length = 8.0f;  // fuselage barrel
    float radius = 0.75f;
    float nose = 1.4f;
    float tail = 2.6f;
    float span = 11.0f;
    float chord = 1.8f;
    float wing_height = 0.6f;  // of the radius: -1 low wing, +1 high wing
    float wing_z = 0.6f;
    // Zero selects a one-piece wing; a positive angle moves the tips back.
    float sweep = 0.0f;  // radians
    bool biplane = false;
    float tail_span = 4.0f;
    float fin = 1.7f;
    bool twin_boom = false;
    // Only the value 4 adds the outer pair, which is the one case that reads the second entry of
    // engine_at.
    int engines = 2;                               // 2 or 4
    std::array<float, 2> engine_at{0.32f, 0.62f};  // of the half span
    bool centreline = false;                       // tractor in the nose and a pusher in the tail
    int blades = 2;
    float prop = 1.1f;
    bool floats = false;
    // Distance from the fuselage axis down to the bottom of the wheels, which is also the flight
    // model's gear height.
    float gear = 1.6f;
};

const std::array<Design, kAeroplaneCount>& designs() {
    // Built once on first use. Every entry starts from the defaults of Design, so the lines below
    // set only what differs, and changing a default reshapes each model that doesn't override it.
    static const std::array<Design, kAeroplaneCount> d = [] {
        std::array<Design, kAeroplaneCount> a{};
        // 0: high-wing twin trainer.
        a[0].main = rgb(0xF2C230), a[0].second = rgb(0x2F5DA8), a[0].trim = rgb(0xFFFFFF);
        a[0].wing_height = 1.0f, a[0].span = 11.5f, a[0].engine_at = {0.36f, 0.0f};
        // 1: low-wing twin courier.
        a[1].main = rgb(0xF4F4F0), a[1].second = rgb(0xC8282D), a[1].trim = rgb(0x333333);
        a[1].length = 9.5f, a[1].wing_height = -0.8f, a[1].span = 13.0f, a[1].blades = 3;
        // 2: racer, nose tractor and tail pusher, short wings.
        a[2].main = rgb(0x2E9E48), a[2].second = rgb(0xFFFFFF), a[2].trim = rgb(0x101010);
        a[2].length = 7.0f, a[2].radius = 0.6f, a[2].span = 8.0f, a[2].chord = 1.5f;
        a[2].wing_height = 0.0f, a[2].centreline = true, a[2].prop = 0.95f, a[2].gear = 1.4f;
        a[2].tail_span = 3.2f, a[2].fin = 1.3f;
        // 3: biplane with engines between the wings.
        a[3].main = rgb(0xE8772E), a[3].second = rgb(0xF3E6C4), a[3].trim = rgb(0x6B3A1E);
        a[3].biplane = true, a[3].wing_height = -0.6f, a[3].span = 9.5f, a[3].chord = 1.5f;
        a[3].engine_at = {0.3f, 0.0f}, a[3].blades = 2;
        // 4: high-wing amphibian on floats.
        a[4].main = rgb(0x1FA3A0), a[4].second = rgb(0xFFFFFF), a[4].trim = rgb(0xF2D13A);
        a[4].wing_height = 1.0f, a[4].span = 14.0f, a[4].floats = true, a[4].gear = 1.9f;
        a[4].length = 9.0f, a[4].blades = 3;
        // 5: twin-boom, engines at the front of the booms.
        a[5].main = rgb(0xB8BEC6), a[5].second = rgb(0x202428), a[5].trim = rgb(0xD33A2C);
        a[5].twin_boom = true, a[5].length = 6.0f, a[5].span = 14.0f, a[5].wing_height = 0.0f;
        a[5].engine_at = {0.28f, 0.0f}, a[5].blades = 3, a[5].tail = 1.6f;
        // 6: swept low wing.
        a[6].main = rgb(0x6A3FA0), a[6].second = rgb(0xF0F0F0), a[6].trim = rgb(0xF0B429);
        a[6].wing_height = -0.7f, a[6].sweep = 0.35f, a[6].span = 12.0f, a[6].length = 9.0f;
        a[6].blades = 4;
        // 7: four-engine high-wing transport.
        a[7].main = rgb(0xF7F7F7), a[7].second = rgb(0x1C3F7A), a[7].trim = rgb(0xE0A100);
        a[7].engines = 4, a[7].length = 14.0f, a[7].radius = 1.1f, a[7].span = 21.0f;
        a[7].chord = 2.4f, a[7].wing_height = 1.0f, a[7].tail_span = 7.0f, a[7].fin = 2.8f;
        a[7].engine_at = {0.28f, 0.58f}, a[7].blades = 4, a[7].prop = 1.25f, a[7].gear = 2.0f;
        // 8: four-engine low-wing bomber.
        a[8].main = rgb(0x5B6B3A), a[8].second = rgb(0xC9B98A), a[8].trim = rgb(0x2A2A2A);
        a[8].engines = 4, a[8].length = 13.0f, a[8].radius = 1.0f, a[8].span = 20.0f;
        a[8].chord = 2.3f, a[8].wing_height = -0.6f, a[8].tail_span = 6.5f, a[8].fin = 2.5f;
        a[8].engine_at = {0.3f, 0.6f}, a[8].blades = 3, a[8].prop = 1.25f, a[8].gear = 2.0f;
        // 9: sleek four-engine mid-wing, swept.
        a[9].main = rgb(0x1A1A1E), a[9].second = rgb(0xC4161C), a[9].trim = rgb(0xE8E8E8);
        a[9].engines = 4, a[9].length = 12.0f, a[9].radius = 0.85f, a[9].span = 17.0f;
        a[9].sweep = 0.3f, a[9].wing_height = 0.0f, a[9].engine_at = {0.3f, 0.6f};
        a[9].blades = 4, a[9].prop = 1.0f, a[9].gear = 1.8f, a[9].tail_span = 5.5f;
        return a;
    }();
    return d;
}

Mat4 at(Vec3 p) {
    return glm::translate(Mat4(1.0f), p);
}
Mat4 turn(float radians, Vec3 axis) {
    return glm::rotate(Mat4(1.0f), radians, axis);
}
const Vec3 kX(1, 0, 0), kY(0, 1, 0), kZ(0, 0, 1);

void box(Mesh& m, Vec3 centre, Vec3 size, Vec4 colour, Mat4 extra = Mat4(1.0f)) {
    // `extra` is applied before the move, so it turns the box about its own origin and leaves
    // `centre` where it was asked for.
    m.append(*meshes::box(size), at(centre) * extra, colour);
}
// A cylinder or cone lying along +Z from `start`.
void along_z(Mesh& m, const Mesh& part, Vec3 start, Vec4 colour, bool backwards = false) {
    // A quarter turn about X carries +Y to +Z; the opposite turn carries it to -Z, so a backwards
    // part starts at `start` and points to the tail.
    m.append(part, at(start) * turn(backwards ? -glm::half_pi<float>() : glm::half_pi<float>(), kX),
             colour);
}

MeshPtr propeller_mesh(const Design& d) {
    auto m = std::make_shared<Mesh>();
    m->name = "propeller";
    along_z(*m, *meshes::cone(0.24f, 0.55f, 10), Vec3(0), d.trim);
    for (int i = 0; i < d.blades; ++i) {
        // Blades are spaced evenly round the hub: three of them sit at 0, 120 and 240 degrees.
        const float a = glm::two_pi<float>() * static_cast<float>(i) / static_cast<float>(d.blades);
        // Read the transforms from right to left: the blade is twisted about its long axis, moved
        // out from the hub, then turned to its place. With a prop of 1.1 it reaches from 0.1 to
        // 1.2, so its root is hidden in the 0.24 wide cone.
        m->append(*meshes::box(Vec3(0.16f, d.prop, 0.05f)),
                  turn(a, kZ) * at(Vec3(0, d.prop * 0.5f + 0.1f, 0.1f)) * turn(0.35f, kY),
                  Vec4(0.18f, 0.18f, 0.2f, 1.0f));
    }
    m->recompute_bounds();
    return m;
}

// The cylinder is shifted by half its 0.22 width before being laid on its side, which centres it
// on the axle so that rolling about X doesn't make it wobble.
MeshPtr wheel_mesh() {
    auto m = std::make_shared<Mesh>();
    m->name = "wheel";
    // Axle along X.
    m->append(*meshes::cylinder(kWheelRadius, 0.22f, 12),
              turn(glm::half_pi<float>(), kZ) * at(Vec3(0, -0.11f, 0)),
              Vec4(0.12f, 0.12f, 0.12f, 1.0f));
    m->recompute_bounds();
    return m;
}

// Makes a drawn child at a position relative to the parent. Mesh and material are shared pointers,
// so several parts can use the same ones.
GameObject& part(Engine& engine, GameObject& parent, const std::string& name, Vec3 local,
                 MeshPtr mesh, MaterialPtr mat) {
    GameObject& o = engine.create_object(name, &parent);
    o.transform().set_local_position(local);
    o.add_component<MeshRenderer>(std::move(mesh), std::move(mat));
    return o;
}

// Where the parts of a model sit, worked out while its body is built.
struct Layout {
    float half = 0.0f;    // half the fuselage barrel
    float wing_y = 0.0f;  // height of the (lower) wing
    float tail_z = 0.0f;
    // Hubs in the order that numbers the propeller objects: left to right on the wings, or nose
    // then tail for a centreline model.
    std::vector<Vec3> propellers;
    Vec3 nose_wheel{0.0f};
    Vec3 main_wheels[2];
};

// The barrel with its nose and tail cones, the canopy and a cheat line down each side.
void add_fuselage(Mesh& b, const Design& d) {
    // The barrel is centred on the origin and the cones continue from its ends: length 8, nose 1.4
    // and tail 2.6 reach from +5.4 to -6.6. The propeller hubs and the hull collider count on
    // these same distances.
    const float half = d.length * 0.5f;
    const float r = d.radius;
    along_z(b, *meshes::cylinder(r, d.length, 14), Vec3(0, 0, -half), d.main);
    along_z(b, *meshes::cone(r, d.nose, 14), Vec3(0, 0, half), d.second);
    along_z(b, *meshes::cone(r, d.tail, 14), Vec3(0, 0, -half), d.main, true);
    // The canopy is a sphere flattened and stretched before it is moved. At radius 0.75 its top
    // reaches about 0.84, so only a low bubble shows above the barrel.
    b.append(*meshes::sphere(r * 0.62f, 12, 8),
             at(Vec3(0, r * 0.62f, half * 0.45f)) * glm::scale(Mat4(1.0f), Vec3(1, 0.8f, 1.9f)),
             Vec4(0.15f, 0.22f, 0.32f, 1.0f));
    for (float side : {-1.0f, 1.0f})
        box(b, Vec3(side * r * 0.98f, -r * 0.1f, 0), Vec3(0.06f, r * 0.25f, d.length * 0.9f),
            d.trim);
}

// One wing at height `y`, straight or swept, with trim at its tips.
void add_wing(Mesh& b, const Design& d, float y, float span, Vec4 colour) {
    if (d.sweep == 0.0f) {
        box(b, Vec3(0, y, d.wing_z), Vec3(span, 0.18f, d.chord), colour);
    } else {
        // Each half turns about its own centre, which lies a quarter span out and is moved back to
        // match. With span 12 and sweep 0.35 the shift is 3 x tan(0.35), about 1.1.
        for (float side : {-1.0f, 1.0f})
            box(b, Vec3(side * span * 0.25f, y, d.wing_z - span * 0.25f * std::tan(d.sweep)),
                Vec3(span * 0.5f, 0.18f, d.chord), colour, turn(side * d.sweep, kY));
    }
    // The trim's centre is 0.3 inside the tip and the trim is 0.6 wide, so it ends level with a
    // straight wing. It stands slightly above the wing and is a little deeper, which keeps its top
    // from coinciding with the wing's. Without sweep the tangent is zero, so one formula serves
    // both shapes.
    for (float side : {-1.0f, 1.0f})
        box(b,
            Vec3(side * (span * 0.5f - 0.3f), y + 0.02f,
                 d.wing_z - (span * 0.5f - 0.3f) * std::tan(d.sweep)),
            Vec3(0.6f, 0.2f, d.chord * 1.02f), d.trim);
}

// The wing at `wy`, and a biplane's upper wing with the struts between the two.
void add_wings(Mesh& b, const Design& d, float wy) {
    add_wing(b, d, wy, d.span, d.main);
    if (!d.biplane) return;
    // The gap clears the fuselage: radius 0.75 puts the wings 2.1 apart. The upper wing's collider
    // in add_physics repeats this formula and the 0.95 span, so change them together.
    const float top = wy + 2.0f * d.radius + 0.6f;
    add_wing(b, d, top, d.span * 0.95f, d.second);
    for (float side : {-1.0f, 1.0f})
        for (float dz : {-0.5f, 0.5f})
            box(b, Vec3(side * d.span * 0.33f, (wy + top) * 0.5f, d.wing_z + dz),
                Vec3(0.08f, top - wy, 0.08f), d.trim);
}

// The tailplane and fin, or a twin-boom's booms with a fin on each; returns where the
// tailplane of a single fuselage sits.
float add_tail(Mesh& b, const Design& d, float wy) {
    const float half = d.length * 0.5f;
    const float r = d.radius;
    const float tail_z = -half - d.tail * 0.7f;
    if (d.twin_boom) {
        // The same distance as the inner engines, so that the nacelles sit in line with the booms.
        const float bx = d.span * 0.5f * d.engine_at[0];
        const float boom_len = half + d.tail + 3.0f;
        for (float side : {-1.0f, 1.0f}) {
            along_z(b, *meshes::cylinder(0.32f, boom_len, 10),
                    Vec3(side * bx, wy, d.wing_z - boom_len + 1.5f), d.main);
            box(b, Vec3(side * bx, wy + d.fin * 0.5f, d.wing_z - boom_len + 2.0f),
                Vec3(0.12f, d.fin, 1.2f), d.second);
        }
        // The tailplane is as wide as the distance between the booms and joins their fins at four
        // fifths of their height.
        box(b, Vec3(0, wy + d.fin * 0.8f, d.wing_z - boom_len + 2.0f), Vec3(2.0f * bx, 0.12f, 1.1f),
            d.second);
    } else {
        box(b, Vec3(0, r * 0.25f, tail_z), Vec3(d.tail_span, 0.12f, 1.0f), d.second);
        box(b, Vec3(0, r * 0.4f + d.fin * 0.5f, tail_z - 0.1f), Vec3(0.12f, d.fin, 1.3f), d.second);
        // Covers the top 30 percent of the fin, and is slightly thicker and longer so that the
        // paint lies outside the fin's surface.
        box(b, Vec3(0, r * 0.4f + d.fin * 0.85f, tail_z - 0.1f), Vec3(0.14f, d.fin * 0.3f, 1.32f),
            d.trim);
    }
    return tail_z;
}

// Nacelles on the wings (or the nose and tail of the racer); each propeller's hub goes into
// `props`.
void add_engines(Mesh& b, const Design& d, float wy, std::vector<Vec3>& props) {
    const float half = d.length * 0.5f;
    // The hubs sit just beyond the two cone tips, and the early return keeps nacelles off the
    // wings whatever the engine count says.
    if (d.centreline) {
        props.push_back(Vec3(0, 0, half + d.nose + 0.05f));
        props.push_back(Vec3(0, 0, -half - d.tail - 0.15f));
        return;
    }
    std::vector<float> xs;
    const float hs = d.span * 0.5f;
    xs.push_back(-d.engine_at[0] * hs);
    xs.push_back(d.engine_at[0] * hs);
    // The outer pair goes on both ends of the list to keep it running left to right: half span
    // 10.5 with 0.28 and 0.58 gives -6.09, -2.94, 2.94, 6.09.
    if (d.engines == 4) {
        xs.insert(xs.begin(), -d.engine_at[1] * hs);
        xs.push_back(d.engine_at[1] * hs);
    }
    const float r = d.radius;
    // On a biplane this is halfway between the wings, whose gap is 2r + 0.6. High wings carry the
    // nacelles 0.35 lower, and other wings have them on their own line.
    const float ny = d.biplane ? wy + r + 0.3f : wy - (d.wing_height > 0.5f ? 0.35f : 0.0f);
    for (float x : xs) {
        // The wing's leading edge at this engine, moved back with the sweep. With wing_z 0.6 and
        // chord 1.8 it is 1.5: the nacelle runs from -0.1 to 2.1, its cone ends at 2.6 and the hub
        // is at 2.62, just clear of it.
        const float z = d.wing_z + d.chord * 0.5f - std::abs(x) * std::tan(d.sweep);
        const float len = 2.2f;
        along_z(b, *meshes::cylinder(0.42f, len, 10), Vec3(x, ny, z - len + 0.6f), d.second);
        along_z(b, *meshes::cone(0.42f, 0.5f, 10), Vec3(x, ny, z + 0.6f), d.trim);
        props.push_back(Vec3(x, ny, z + 1.12f));
    }
}

// Struts down to the wheels, whose places go into `layout`, and the floats of an amphibian.
void add_gear(Mesh& b, const Design& d, float wy, Layout& layout) {
    const float half = d.length * 0.5f;
    const float r = d.radius;
    // Axle height, chosen so the tyre's lowest point is exactly `gear` below the axis: 1.6 puts
    // the axle at -1.25 and the bottom at -1.6.
    const float wheel_y = -d.gear + kWheelRadius;
    // Wider fuselages get a wider stance, but never under 1.2 to each side: radius 0.75 gives 1.2,
    // radius 1.1 gives 1.76.
    const float track = std::max(1.2f, r * 1.6f);
    const Vec3 nose_wheel(0, wheel_y, half * 0.72f);
    const Vec3 main_wheels[2] = {{-track, wheel_y, d.wing_z - 0.7f},
                                 {track, wheel_y, d.wing_z - 0.7f}};
    layout.nose_wheel = nose_wheel;
    layout.main_wheels[0] = main_wheels[0];
    layout.main_wheels[1] = main_wheels[1];
    // Centred halfway between the belly and the axle.
    box(b, Vec3(0, (wheel_y - r) * 0.5f, nose_wheel.z), Vec3(0.1f, d.gear - kWheelRadius, 0.1f),
        Vec4(0.3f, 0.3f, 0.3f, 1.0f));
    // The struts lean in opposite directions, top inward and foot outward, to reach wheels that
    // stand wider than the struts' centres.
    for (const Vec3& w : main_wheels)
        box(b, Vec3(w.x * 0.6f, (wheel_y - r) * 0.5f, w.z), Vec3(0.12f, d.gear - 0.2f, 0.12f),
            Vec4(0.3f, 0.3f, 0.3f, 1.0f), turn(w.x > 0 ? 0.35f : -0.35f, kZ));
    // Floats are added to the wheels, not instead of them, so an amphibian still rolls on land.
    if (!d.floats) return;
    for (float side : {-1.0f, 1.0f}) {
        along_z(b, *meshes::cylinder(0.35f, d.length * 0.9f, 10),
                Vec3(side * (track + 0.6f), wheel_y + 0.15f, -half * 0.8f), d.trim);
        box(b, Vec3(side * (track + 0.3f), (wheel_y + wy) * 0.5f, d.wing_z),
            Vec3(0.08f, wy - wheel_y, 0.08f), d.trim);
    }
}

// The fuselage, wings, tail, nacelles, struts and floats as one vertex-coloured mesh.
MeshPtr body_mesh(const Design& d, const std::string& name, Layout& layout) {
    auto body = std::make_shared<Mesh>();
    body->name = name + " body";
    Mesh& b = *body;
    // The wing height is a share of the radius: -0.8 at radius 0.75 puts the wing 0.6 below the
    // axis.
    const float wy = d.wing_height * d.radius;
    add_fuselage(b, d);
    add_wings(b, d, wy);
    const float tail_z = add_tail(b, d, wy);
    // Hubs are appended, so the Layout must come in empty or the aeroplane would gain extra
    // propellers.
    add_engines(b, d, wy, layout.propellers);
    add_gear(b, d, wy, layout);
    // Has to follow the last append, so that the bounds cover every piece.
    body->recompute_bounds();
    layout.half = d.length * 0.5f;
    layout.wing_y = wy;
    layout.tail_z = tail_z;
    return body;
}

// Propellers, wheels and the fire as parts of their own, for AeroplaneParts to move.
void add_moving_parts(Engine& engine, GameObject& root, const Design& d, int number,
                      const Layout& layout, const MaterialPtr& mat) {
    auto& parts = root.add_component<AeroplaneParts>();
    parts.number = number;
    parts.wheel_radius = kWheelRadius;
    // One mesh serves all propellers; each object has only its own position and spin.
    const MeshPtr prop = propeller_mesh(d);
    for (std::size_t i = 0; i < layout.propellers.size(); ++i)
        parts.propellers.emplace_back(
            &part(engine, root, "Propeller" + std::to_string(i), layout.propellers[i], prop, mat));
    const MeshPtr wheel = wheel_mesh();
    // The list order is nose, left, right, matching the names.
    parts.wheels.emplace_back(&part(engine, root, "WheelNose", layout.nose_wheel, wheel, mat));
    parts.wheels.emplace_back(&part(engine, root, "WheelLeft", layout.main_wheels[0], wheel, mat));
    parts.wheels.emplace_back(&part(engine, root, "WheelRight", layout.main_wheels[1], wheel, mat));
    // Placed at the upper front of the barrel, a quarter of its length ahead of the middle. The
    // last argument grows with the radius: 0.75 gives 0.875.
    parts.fire = Ref<GameObject>(&build_fire_effect(
        engine, root, Vec3(0, d.radius * 0.8f, layout.half * 0.5f), 0.8f + 0.1f * d.radius));
}

// Rigid body, hull and wheel colliders, and the tuned flight model.
void add_physics(GameObject& root, const Design& d, const AeroplaneTuning& tuning,
                 const Layout& layout) {
    const float half = layout.half, r = d.radius, wy = layout.wing_y, tail_z = layout.tail_z;
    auto& rb = root.add_component<Rigidbody>();
    rb.mass = tuning.mass;
    rb.angular_drag = 0.5f;
    auto& hull = root.add_component<CompoundCollider>();
    hull.friction = 0.6f;
    hull.bounciness = 0.05f;
    const float nose_tip = half + d.nose, tail_tip = half + d.tail;
    // One box covers barrel and both cones. Since the ends are unequal its centre moves: tips at
    // 5.4 and 6.6 give a length of 12 centred at -0.6.
    hull.shapes.push_back(ColliderShape::box(Vec3(0, 0, (nose_tip - tail_tip) * 0.5f),
                                             Vec3(2 * r, 2 * r, nose_tip + tail_tip)));
    // A swept wing is approximated by one straight box, moved back to the middle of its halves.
    hull.shapes.push_back(ColliderShape::box(
        Vec3(0, wy, d.wing_z - d.span * 0.25f * std::tan(d.sweep)), Vec3(d.span, 0.3f, d.chord)));
    if (d.biplane)
        hull.shapes.push_back(ColliderShape::box(Vec3(0, wy + 2.0f * r + 0.6f, d.wing_z),
                                                 Vec3(d.span * 0.95f, 0.3f, d.chord)));
    hull.shapes.push_back(ColliderShape::box(Vec3(0, r * 0.4f + d.fin * 0.4f, tail_z),
                                             Vec3(d.tail_span, d.fin, 1.3f)));
    // Free-rolling wheels: no friction of their own; the flight model brakes and steers.
    for (const Vec3& w : {layout.nose_wheel, layout.main_wheels[0], layout.main_wheels[1]}) {
        auto& s = root.add_component<SphereCollider>(kWheelRadius);
        s.center = w;
        s.friction = 0.0f;
    }
    auto& model = root.add_component<FlightModel>(tuning);
    // Must equal the gear length used for the wheels, since their spheres touch the ground at
    // exactly that depth.
    model.gear_height = d.gear;
}

}  // namespace

Template make_aeroplane_template(Engine& engine, int number) {
    // Done before the table is indexed, because the array access below has no range check of its
    // own.
    if (number < 0 || number >= kAeroplaneCount) number = 0;
    const Design& d = designs()[number];
    Template root = engine.create_template(aeroplane_name(number));
    root->set_tag("plane");

    // Body, propellers and wheels share this one material, so a change to it shows on all of them.
    auto mat = std::make_shared<Material>();
    mat->name = aeroplane_name(number);  // white: the vertex colours carry the paint
    Layout layout;
    // Fills `layout`, so it has to run before the moving parts and the physics, which read their
    // positions from it.
    MeshPtr body = body_mesh(d, aeroplane_name(number), layout);
    part(engine, *root, "Body", Vec3(0), std::move(body), mat);
    add_moving_parts(engine, *root, d, number, layout, mat);
    add_physics(*root, d, aeroplane_tuning(number), layout);
    return root;
}

std::vector<Template> make_aeroplane_templates(Engine& engine) {
    std::vector<Template> out;
    // Added in catalogue order, so that a template's index is its number.
    for (int i = 0; i < kAeroplaneCount; ++i) out.push_back(make_aeroplane_template(engine, i));
    return out;
}

}  // namespace ondrivel
