/*
 * Turns an aeroplane's meshes into charred debris resting on the ground. The mesh renderers among
 * the plane's direct children are gathered, and the one named "Body" is split into four new meshes
 * by where each triangle lies. The others are copied whole as propellers or wheels. Every piece
 * then goes through the `lay` lambda, which turns it and sets its height from the ground below.
 * The plane's own meshes are only read, so it can still be drawn intact.
 */
#include "scenes/wreck.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/render.h"

namespace ondrivel {

namespace {

constexpr Vec4 kSoot{0.07f, 0.06f, 0.05f, 1.0f};

// A burnt copy of a vertex colour: mostly soot, with some paint left here and there.
Vec4 charred(Vec4 paint, Vec3 at) {
    // `streak` runs from 0 to 1, so the soot share `k` runs from 0.55 to 0.9; at the origin it is
    // 0.725. The result depends only on paint and position, so a vertex copied into two pieces
    // chars alike on both sides of the break.
    const float streak = 0.5f + 0.5f * std::sin(at.x * 3.1f + at.z * 1.7f) * std::cos(at.y * 4.3f);
    const float k = 0.55f + 0.35f * streak;
    Vec4 c = glm::mix(paint, kSoot, k);
    // Mixing also blends alpha, so it is set back to opaque.
    c.w = 1.0f;
    return c;
}

// Works on a full copy, leaving the mesh the plane uses unchanged. Positions stay as they were, so
// the copied bounds still fit.
MeshPtr charred_copy(const Mesh& m) {
    auto out = std::make_shared<Mesh>(m);
    out->name = m.name + " wreck";
    out->dynamic = false;
    out->lod.reset();
    out->version = 1;
    for (Vertex& v : out->vertices) v.colour = charred(v.colour, v.position);
    return out;
}

// The body's triangles split four ways by where each lies: the wings beyond the fuselage on
// either side, the tail at the back, the rest the fuselage.
enum Piece { kFuselage, kLeftWing, kRightWing, kTail, kPieces };

// Gives one mesh per Piece, in enum order, and some may be empty. Whole triangles are assigned by
// their centre and none is cut, so the breaks follow the model's edges. The body's bounds must be
// up to date, since the split lines come from them.
std::vector<MeshPtr> broken_body(const Mesh& body) {
    const Vec3 lo = body.bounds_min, hi = body.bounds_max;
    // The wing test compares x with plus and minus this value, so it expects a body centred on x =
    // 0. A body 10 wide has its roots at -2 and 2.
    const float wing_root = 0.2f * (hi.x - lo.x);
    const float tail_start = lo.z + 0.3f * (hi.z - lo.z);
    std::vector<MeshPtr> pieces;
    // For each piece, maps a vertex index in the body to its index in that piece.
    std::vector<std::unordered_map<std::uint32_t, std::uint32_t>> remap(kPieces);
    static const char* const kNames[kPieces] = {"fuselage", "left wing", "right wing", "tail"};
    for (int i = 0; i < kPieces; ++i) {
        pieces.push_back(std::make_shared<Mesh>());
        pieces.back()->name = body.name + " " + kNames[i];
    }
    for (std::size_t t = 0; t + 2 < body.indices.size(); t += 3) {
        const std::uint32_t tri[3] = {body.indices[t], body.indices[t + 1], body.indices[t + 2]};
        const Vec3 c = (body.vertices[tri[0]].position + body.vertices[tri[1]].position +
                        body.vertices[tri[2]].position) /
                       3.0f;
        // Wings are tested before the tail, so a tailplane tip beyond the wing root goes with a
        // wing.
        const int piece = c.x < -wing_root   ? kLeftWing
                          : c.x > wing_root  ? kRightWing
                          : c.z < tail_start ? kTail
                                             : kFuselage;
        Mesh& m = *pieces[static_cast<std::size_t>(piece)];
        auto& seen = remap[static_cast<std::size_t>(piece)];
        for (std::uint32_t v : tri) {
            // The vertex count is the index a new vertex will get, and try_emplace keeps the old
            // entry if there is one. In an empty piece, triangles 7 8 9 and 9 8 10 become 0 1 2
            // and 2 1 3, with four vertices stored.
            auto [it, fresh] = seen.try_emplace(v, static_cast<std::uint32_t>(m.vertices.size()));
            if (fresh) {
                Vertex copy = body.vertices[v];
                copy.colour = charred(copy.colour, copy.position);
                m.vertices.push_back(copy);
            }
            m.indices.push_back(it->second);
        }
    }
    for (auto& m : pieces) m->recompute_bounds();
    return pieces;
}

// Where a piece lies, in the wreck's frame (x right, z along the aeroplane's heading), and how
// it came to rest (degrees: pitch, yaw, roll).
struct Pose {
    // Only x and z decide the resting place; `lay` works out the height itself.
    Vec3 at;
    Vec3 turn;
};

// How far a mesh turned by `q` reaches below its origin.
float lowest(const Mesh& m, const Quat& q) {
    // The result is a signed y, negative when the mesh reaches below its origin. An empty mesh
    // gives 0 rather than the starting maximum.
    float y = std::numeric_limits<float>::max();
    for (const Vertex& v : m.vertices) y = std::min(y, (q * v.position).y);
    return m.vertices.empty() ? 0.0f : y;
}

}  // namespace

GameObject& build_wreck(Engine& engine, const GameObject& plane, GameObject& site,
                        const GroundHeight& ground) {
    GameObject& wreck = engine.create_object("Wreck", &site);
    const Vec3 fwd = plane.transform().forward();
    // Only the heading is kept. The plane's pitch and roll at the crash are dropped, so the
    // wreck's frame stays level and the heights worked out in `lay` hold.
    const float heading = std::atan2(fwd.x, fwd.z);
    wreck.transform().set_rotation(glm::angleAxis(heading, Vec3(0.0f, 1.0f, 0.0f)));
    auto look = std::make_shared<Material>();
    look->name = "Wreck";  // white: the vertex colours carry the soot

    const GameObject* fire = plane.find_child("Fire");
    std::vector<const MeshRenderer*> parts;
    for (const auto& child : plane.children())
        if (child.get() != fire)
            if (auto* r = child->get_component<MeshRenderer>(); r && r->mesh) parts.push_back(r);

    const MeshRenderer* body = nullptr;
    for (const auto* r : parts)
        if (r->game_object().name() == "Body") body = r;
    // Without a body, the propellers are still placed, as for an aeroplane 8 long.
    const float span = body ? body->mesh->bounds_max.x - body->mesh->bounds_min.x : 10.0f;
    const float length = body ? body->mesh->bounds_max.z - body->mesh->bounds_min.z : 8.0f;

    // Lays `mesh` on the ground at `pose`, sunk a little, as a child of the wreck.
    auto lay = [&](const std::string& name, MeshPtr mesh, const Pose& pose) {
        GameObject& piece = engine.create_object(name, &wreck);
        const Quat q = glm::quat(glm::radians(pose.turn));
        piece.transform().set_local_rotation(q);
        const Vec3 world = wreck.transform().transform_point(pose.at);
        // Ground height relative to the wreck, as the piece's position is local. With the wreck at
        // 12, ground at 10 and a lowest point of -0.5, local y is -2 + 0.5 - 0.25 = -1.75, which
        // puts the lowest vertex at 9.75, a quarter unit under the ground.
        const float below = ground(world.x, world.z) - wreck.transform().position().y;
        piece.transform().set_local_position(
            Vec3(pose.at.x, below - lowest(*mesh, q) - 0.25f, pose.at.z));
        piece.add_component<MeshRenderer>(std::move(mesh), look);
        return &piece;
    };

    if (body) {
        const std::vector<MeshPtr> pieces = broken_body(*body->mesh);
        // Indexed by Piece, so the rows must keep the enum's order. The pieces keep the body's
        // coordinates, so each pose shifts and turns a piece about the body's origin, not its own
        // middle.
        const Pose poses[kPieces] = {
            {{0.0f, 0.0f, 0.0f}, {12.0f, 0.0f, 16.0f}},                       // nose dug in
            {{-0.3f * span, 0.0f, -0.6f}, {0.0f, 14.0f, -18.0f}},             // torn off
            {{0.62f * span, 0.0f, 2.5f}, {0.0f, -38.0f, 172.0f}},             // thrown over
            {{-0.45f * span, 0.0f, -0.3f * length}, {-8.0f, 62.0f, -24.0f}},  // broken away
        };
        static const char* const kPieceNames[kPieces] = {"Fuselage", "LeftWing", "RightWing",
                                                         "Tail"};
        for (int i = 0; i < kPieces; ++i)
            if (!pieces[static_cast<std::size_t>(i)]->indices.empty())
                lay(kPieceNames[i], pieces[static_cast<std::size_t>(i)], poses[i]);
    }
    int props = 0, wheels = 0;
    for (const auto* r : parts) {
        const std::string& name = r->game_object().name();
        // Any remaining part whose name does not start with "Propeller" is counted as a wheel.
        if (r == body) continue;
        const bool prop = name.rfind("Propeller", 0) == 0;
        const int n = prop ? props++ : wheels++;
        // Even numbers fall to the left, odd to the right, each further out than the last: wheel 0
        // lies at x = -3, z = -2 and wheel 1 at x = 5, z = -5.5.
        const float side = n % 2 == 0 ? -1.0f : 1.0f;
        const Pose pose = prop ? Pose{{side * (2.5f + 1.5f * static_cast<float>(n)), 0.0f,
                                       0.5f * length + 3.0f + 2.0f * static_cast<float>(n)},
                                      {80.0f, 30.0f * static_cast<float>(n + 1), 20.0f}}
                               : Pose{{side * (3.0f + 2.0f * static_cast<float>(n)), 0.0f,
                                       -2.0f - 3.5f * static_cast<float>(n)},
                                      {0.0f, 40.0f * static_cast<float>(n), 90.0f}};
        lay((prop ? "Propeller" : "Wheel") + std::to_string(n), charred_copy(*r->mesh), pose);
    }
    return wreck;
}

}  // namespace ondrivel
