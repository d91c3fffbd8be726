// Procedural meshes. Every triangle is wound so that (b - a) x (c - a) points to the side its
// vertex normals point to, which is the side drawn; building through tri() keeps that true
// without working out each winding by hand.

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "platform/render.h"

namespace ondrivel::meshes {

namespace {

constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;
constexpr float kPi = std::numbers::pi_v<float>;

// Returns the new vertex's index, which is how the builders refer to it. The push may move the
// whole array, so references into `vertices` must not be held across a call.
std::uint32_t vert(Mesh& m, Vec3 p, Vec3 n, Vec2 uv) {
    m.vertices.push_back(Vertex{p, n, uv, Vec4(1.0f)});
    return static_cast<std::uint32_t>(m.vertices.size() - 1);
}

// The three normals are summed and compared with the geometric face normal; if they point apart,
// swapping b and c turns the triangle round. Callers may therefore pass corners in either
// direction, but the vertex normals must already be right.
void tri(Mesh& m, std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    const Vec3& pa = m.vertices[a].position;
    const Vec3 face = glm::cross(m.vertices[b].position - pa, m.vertices[c].position - pa);
    // This is the squared length of the cross product, so the cut is at a length of 1e-10.
    // Builders count on it to drop collapsed triangles, as frame_plane() does when its hole is 0.
    if (glm::dot(face, face) < 1e-20f) return;  // degenerate: nothing to draw
    const Vec3 want = m.vertices[a].normal + m.vertices[b].normal + m.vertices[c].normal;
    if (glm::dot(face, want) < 0.0f) std::swap(b, c);
    m.indices.insert(m.indices.end(), {a, b, c});
}

// a b
// d c  (any order around the quad)
void quad(Mesh& m, std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    // The corners must follow the outline, since both triangles share the diagonal a-c; a crossed
    // order would overlap them.
    tri(m, a, b, c);
    tri(m, a, c, d);
}

MeshPtr finish(Mesh&& m, const char* name) {
    m.name = name;
    m.recompute_bounds();
    return std::make_shared<Mesh>(std::move(m));
}

int at_least(int v, int lo) {
    return std::max(v, lo);
}

// A disc of `segments` around +Y at height y, facing `up` (or down).
void cap(Mesh& m, float radius, float y, int segments, bool up) {
    const Vec3 n(0.0f, up ? 1.0f : -1.0f, 0.0f);
    const std::uint32_t centre = vert(m, Vec3(0.0f, y, 0.0f), n, Vec2(0.5f));
    std::uint32_t prev = 0;
    // Runs one step past the last segment, so the rim's closing vertex repeats the first position.
    // With 4 segments there are 5 rim vertices, the centre and 4 triangles. `prev` holds no rim
    // vertex until the second pass, hence the s > 0 test.
    for (int s = 0; s <= segments; ++s) {
        const float a = kTwoPi * static_cast<float>(s) / static_cast<float>(segments);
        const Vec3 p(radius * std::sin(a), y, radius * std::cos(a));
        const std::uint32_t v =
            vert(m, p, n, Vec2(0.5f + 0.5f * std::sin(a), 0.5f - 0.5f * std::cos(a)));
        if (s > 0) tri(m, centre, prev, v);
        prev = v;
    }
}

}  // namespace

// Centred on the origin. Each face has four vertices of its own, 24 in all, because corners shared
// between faces could not carry flat normals and separate texture coordinates.
MeshPtr box(Vec3 size) {
    Mesh m;
    const Vec3 h = size * 0.5f;
    struct Face {
        Vec3 n, up;
    };
    const Face faces[] = {{{1, 0, 0}, {0, 1, 0}}, {{-1, 0, 0}, {0, 1, 0}},
                          {{0, 0, 1}, {0, 1, 0}}, {{0, 0, -1}, {0, 1, 0}},
                          {{0, 1, 0}, {0, 0, 1}}, {{0, -1, 0}, {0, 0, -1}}};
    for (const Face& f : faces) {
        // Texture right as seen from outside in the engine's left-handed frame.
        const Vec3 right = glm::cross(f.n, f.up);
        auto corner = [&](float u, float v) {
            // The corner is found in a cube from -1 to 1 and then scaled by the half size. For the
            // +Z face `right` is (-1, 0, 0), so corner(0, 0) lies at (1, 1, 1) * h.
            const Vec3 p = (f.n + right * (2.0f * u - 1.0f) + f.up * (1.0f - 2.0f * v)) * h;
            return vert(m, p, f.n, Vec2(u, v));
        };
        // C++ leaves the order of argument evaluation open, so the numbering of these four
        // vertices may differ between compilers; the shape does not, as each call returns its own
        // index.
        quad(m, corner(0, 0), corner(1, 0), corner(1, 1), corner(0, 1));
    }
    return finish(std::move(m), "box");
}

// Stands on y = 0 and reaches up to `height`. The caps have their own rim vertices, since the
// side's normals point outwards and the caps' up or down.
MeshPtr cylinder(float radius, float height, int segments) {
    segments = at_least(segments, 3);
    Mesh m;
    for (int s = 0; s < segments; ++s) {
        const float u0 = static_cast<float>(s) / static_cast<float>(segments);
        // The last segment ends at u = 1 instead of going back to the vertices at u = 0; sharing
        // those would squeeze the whole texture backwards into one segment.
        const float u1 = static_cast<float>(s + 1) / static_cast<float>(segments);
        const Vec3 n0(std::sin(kTwoPi * u0), 0.0f, std::cos(kTwoPi * u0));
        const Vec3 n1(std::sin(kTwoPi * u1), 0.0f, std::cos(kTwoPi * u1));
        const std::uint32_t a = vert(m, n0 * radius, n0, Vec2(u0, 1.0f));
        const std::uint32_t b = vert(m, n1 * radius, n1, Vec2(u1, 1.0f));
        const std::uint32_t c = vert(m, n1 * radius + Vec3(0, height, 0), n1, Vec2(u1, 0.0f));
        const std::uint32_t d = vert(m, n0 * radius + Vec3(0, height, 0), n0, Vec2(u0, 0.0f));
        quad(m, a, b, c, d);
    }
    cap(m, radius, height, segments, true);
    cap(m, radius, 0.0f, segments, false);
    return finish(std::move(m), "cylinder");
}

MeshPtr cone(float radius, float height, int segments) {
    segments = at_least(segments, 3);
    Mesh m;
    const float slant = std::sqrt(radius * radius + height * height);
    // The side's normal is the slope turned by a right angle: radius 3 and height 4 give a slant
    // of 5, ny = 0.6 and nr = 0.8, and (0.8, 0.6) is perpendicular to the slope (-3, 4). A cone
    // with no size gets a level normal instead of a division by zero.
    const float ny = slant > 0.0f ? radius / slant : 0.0f;
    const float nr = slant > 0.0f ? height / slant : 1.0f;
    for (int s = 0; s < segments; ++s) {
        const float u0 = static_cast<float>(s) / static_cast<float>(segments);
        const float u1 = static_cast<float>(s + 1) / static_cast<float>(segments);
        const float um = 0.5f * (u0 + u1);
        auto dir = [](float u) { return Vec3(std::sin(kTwoPi * u), 0.0f, std::cos(kTwoPi * u)); };
        const Vec3 d0 = dir(u0), d1 = dir(u1), dm = dir(um);
        const std::uint32_t a = vert(m, d0 * radius, d0 * nr + Vec3(0, ny, 0), Vec2(u0, 1.0f));
        const std::uint32_t b = vert(m, d1 * radius, d1 * nr + Vec3(0, ny, 0), Vec2(u1, 1.0f));
        // One apex vertex per segment so each side face gets a normal of its own direction.
        const std::uint32_t apex =
            vert(m, Vec3(0, height, 0), dm * nr + Vec3(0, ny, 0), Vec2(um, 0.0f));
        tri(m, a, b, apex);
    }
    cap(m, radius, 0.0f, segments, false);
    return finish(std::move(m), "cone");
}

namespace {
// Rows run from the +Y pole down to the -Y pole, and each has one extra vertex so the texture can
// close at u = 1. With `inward` only the normals change; tri() then winds the triangles to be seen
// from inside.
Mesh uv_sphere(float radius, int segments, int rings, bool inward) {
    segments = at_least(segments, 3);
    rings = at_least(rings, 2);
    Mesh m;
    const int row = segments + 1;
    for (int i = 0; i <= rings; ++i) {
        const float v = static_cast<float>(i) / static_cast<float>(rings);
        const float phi = kPi * v;
        for (int s = 0; s <= segments; ++s) {
            const float u = static_cast<float>(s) / static_cast<float>(segments);
            const float theta = kTwoPi * u;
            const Vec3 n(std::sin(phi) * std::sin(theta), std::cos(phi),
                         std::sin(phi) * std::cos(theta));
            vert(m, n * radius, inward ? -n : n, Vec2(u, v));
        }
    }
    for (int i = 0; i < rings; ++i) {
        for (int s = 0; s < segments; ++s) {
            const auto a = static_cast<std::uint32_t>(i * row + s);
            const auto b = a + 1;
            const auto c = a + static_cast<std::uint32_t>(row) + 1;
            const auto d = a + static_cast<std::uint32_t>(row);
            // The collapsed triangles at the poles are left out by row number, because the sine of
            // a float pi is not exactly zero and tri()'s threshold might let them through. 16
            // segments and 8 rings give 16 * 7 * 2 = 224 triangles.
            if (i > 0) tri(m, a, b, c);          // the top row meets at the pole
            if (i < rings - 1) tri(m, a, c, d);  // and so does the bottom row
        }
    }
    return m;
}
}  // namespace

MeshPtr sphere(float radius, int segments, int rings) {
    return finish(uv_sphere(radius, segments, rings, false), "sphere");
}

MeshPtr sky_dome(float radius, int segments, int rings) {
    // A whole inverted sphere, v = 0 at the zenith, so a vertical gradient maps sky to horizon.
    return finish(uv_sphere(radius, segments, rings, true), "sky_dome");
}

// The ring lies in the XY plane around the Z axis. `radius` goes to the middle of the tube, so
// radius 1 with tube 0.25 spans 0.75 to 1.25 from the centre.
MeshPtr torus(float radius, float tube, int segments, int sides) {
    segments = at_least(segments, 3);
    sides = at_least(sides, 3);
    Mesh m;
    // Both directions repeat their first vertex at the end for the texture's sake, so a row holds
    // sides + 1 vertices and there are segments + 1 rows.
    const int row = sides + 1;
    for (int s = 0; s <= segments; ++s) {
        const float u = static_cast<float>(s) / static_cast<float>(segments);
        const Vec3 radial(std::cos(kTwoPi * u), std::sin(kTwoPi * u), 0.0f);
        for (int k = 0; k <= sides; ++k) {
            const float v = static_cast<float>(k) / static_cast<float>(sides);
            const Vec3 n = radial * std::cos(kTwoPi * v) + Vec3(0, 0, std::sin(kTwoPi * v));
            vert(m, radial * radius + n * tube, n, Vec2(u, v));
        }
    }
    for (int s = 0; s < segments; ++s) {
        for (int k = 0; k < sides; ++k) {
            const auto a = static_cast<std::uint32_t>(s * row + k);
            quad(m, a, a + 1, a + 1 + static_cast<std::uint32_t>(row),
                 a + static_cast<std::uint32_t>(row));
        }
    }
    return finish(std::move(m), "torus");
}

MeshPtr grid_plane(float size, int cells) {
    // The lower bound keeps the divisions below valid; the upper one holds the mesh to 1025 x 1025
    // vertices.
    cells = std::clamp(cells, 1, 1024);
    Mesh m;
    const float half = size * 0.5f;
    // The plane is centred on the origin: size 10 with 4 cells gives a step of 2.5 and lines at
    // -5, -2.5, 0, 2.5 and 5.
    const float step = size / static_cast<float>(cells);
    const int row = cells + 1;
    for (int j = 0; j <= cells; ++j) {
        for (int i = 0; i <= cells; ++i) {
            const float u = static_cast<float>(i) / static_cast<float>(cells);
            const float v = static_cast<float>(j) / static_cast<float>(cells);
            // +Z is the top of the texture, as on a map.
            vert(m,
                 Vec3(-half + step * static_cast<float>(i), 0.0f,
                      -half + step * static_cast<float>(j)),
                 Vec3(0, 1, 0), Vec2(u, 1.0f - v));
        }
    }
    for (int j = 0; j < cells; ++j) {
        for (int i = 0; i < cells; ++i) {
            const auto a = static_cast<std::uint32_t>(j * row + i);
            quad(m, a, a + 1, a + 1 + static_cast<std::uint32_t>(row),
                 a + static_cast<std::uint32_t>(row));
        }
    }
    return finish(std::move(m), "grid_plane");
}

MeshPtr frame_plane(float size, float hole) {
    Mesh m;
    // The hole is held between nothing and the whole plane. At 0 the two middle lines coincide,
    // tri() drops the strips between them, and the four corner squares fill the plane; at `size`
    // no triangle is left.
    const float half = size * 0.5f, inner = std::clamp(hole, 0.0f, size) * 0.5f;
    const float at[4] = {-half, -inner, inner, half};
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i)
            vert(m, Vec3(at[i], 0.0f, at[j]), Vec3(0, 1, 0),
                 Vec2(0.5f + at[i] / size, 0.5f - at[j] / size));
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            if (i == 1 && j == 1) continue;  // the hole
            const auto a = static_cast<std::uint32_t>(j * 4 + i);
            // Vertices are numbered four to a row, so a + 4 is the one across the cell in j and a
            // + 5 the opposite corner.
            quad(m, a, a + 1, a + 5, a + 4);
        }
    return finish(std::move(m), "frame_plane");
}

// Vertex (c, r) has index r * columns + c and stands at x = c * cell, z = r * cell, so the field
// starts at the origin and is not centred. heightfield_patches() relies on that numbering.
// Unusable input gives a named mesh without vertices, never a null pointer.
MeshPtr heightfield(const std::vector<float>& heights, int columns, int rows, float cell) {
    Mesh m;
    m.name = "heightfield";
    if (columns < 2 || rows < 2 ||
        heights.size() < static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows) ||
        static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows) > (1u << 24)) {
        return std::make_shared<Mesh>(std::move(m));  // nothing sensible to build
    }
    // Clamping lets the slopes below ask for neighbours beyond the border; they get the border's
    // own height.
    auto h = [&](int c, int r) {
        c = std::clamp(c, 0, columns - 1);
        r = std::clamp(r, 0, rows - 1);
        return heights[static_cast<std::size_t>(r) * columns + c];
    };
    m.vertices.reserve(static_cast<std::size_t>(columns) * rows);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            // Central differences (one-sided at the border) for a smooth normal.
            const float dx =
                (h(c + 1, r) - h(c - 1, r)) /
                (cell * static_cast<float>(std::min(c + 1, columns - 1) - std::max(c - 1, 0)));
            // The divisor counts the cells really spanned. In either direction, heights 1, 3, 7
            // with cell 2 give (7 - 1) / 4 = 1.5 in the middle and (3 - 1) / 2 = 1 at the first
            // vertex.
            const float dz =
                (h(c, r + 1) - h(c, r - 1)) /
                (cell * static_cast<float>(std::min(r + 1, rows - 1) - std::max(r - 1, 0)));
            const Vec3 n = glm::normalize(Vec3(-dx, 1.0f, -dz));
            vert(m, Vec3(cell * static_cast<float>(c), h(c, r), cell * static_cast<float>(r)), n,
                 Vec2(static_cast<float>(c) / static_cast<float>(columns - 1),
                      1.0f - static_cast<float>(r) / static_cast<float>(rows - 1)));
        }
    }
    m.indices.reserve(static_cast<std::size_t>(columns - 1) * (rows - 1) * 6);
    for (int r = 0; r + 1 < rows; ++r) {
        for (int c = 0; c + 1 < columns; ++c) {
            const auto a = static_cast<std::uint32_t>(r * columns + c);
            const auto cols = static_cast<std::uint32_t>(columns);
            // Wound toward +Y directly: steep cells must not be flipped by their normals.
            m.indices.insert(m.indices.end(), {a, a + cols, a + 1, a + 1, a + cols, a + cols + 1});
        }
    }
    m.recompute_bounds();
    return std::make_shared<Mesh>(std::move(m));
}

}  // namespace ondrivel::meshes

namespace ondrivel::meshes {

namespace {

// Grid lines a patch side of `cells` cells keeps at `step`: every step-th one and the far end.
std::vector<int> lines_at(int cells, int step) {
    std::vector<int> v;
    for (int i = 0; i < cells; i += step) v.push_back(i);
    v.push_back(cells);
    return v;
}

// A target equal to the vertex itself, so blending towards it changes nothing.
PatchLod::MorphTarget target_of(const Vertex& v, float slot) {
    return {v.position.y, slot, v.normal, v.colour};
}

// Where each vertex goes when the step that leaves it out comes (see PatchLod::morph). A side's
// vertices go to the straight line between its neighbours at that step along the side, which
// is what both patches at it draw; inner ones to the surface of that step's inner grid and
// ring (at the same step). `base`: where the patch's coarser indices start.
void build_morph_targets(const Mesh& patch, PatchLod& lod, int cw, int ch, std::uint32_t base) {
    const int w = cw + 1;
    const int steps[PatchLod::kLevels] = {1, 2, 4};
    const auto& vs = patch.vertices;
    // Runs parallel to the patch's vertices; morphed_vertex() ignores the targets if the two sizes
    // differ.
    lod.morph.resize(vs.size());
    std::vector<int> vanish(vs.size(), 0);  // the step leaving an inner vertex out; 0: none
    auto on = [](const std::vector<int>& lines, int t) {
        return std::find(lines.begin(), lines.end(), t) != lines.end();
    };
    for (int r = 0; r <= ch; ++r) {
        for (int c = 0; c <= cw; ++c) {
            const std::size_t i = static_cast<std::size_t>(r) * w + c;
            // Every vertex starts as its own target. Corners, and inner vertices that no built
            // step leaves out, keep this and stay still whatever slot 0 blends.
            lod.morph[i] = target_of(vs[i], 0.0f);
            const bool border = r == 0 || c == 0 || r == ch || c == cw;
            const bool corner = (r == 0 || r == ch) && (c == 0 || c == cw);
            // lines_at() keeps both ends at every step, so a corner is never left out.
            if (corner) continue;
            if (border) {
                // The same side numbers as in build_patch_lod(); the morph slot is chosen by them.
                const int side = r == 0 ? 0 : c == cw ? 1 : r == ch ? 2 : 3;
                const bool along_x = side == 0 || side == 2;
                const int t = along_x ? c : r, length = along_x ? cw : ch;
                // The first step that drops the vertex decides. On a side of 8 cells, t = 2 is
                // still on the lines of step 2 but not of step 4, so it goes halfway between 0 and
                // 4; t = 3 already goes at step 2, between 2 and 4.
                for (int level = 1; level < PatchLod::kLevels; ++level) {
                    const std::vector<int> kept = lines_at(length, steps[level]);
                    if (on(kept, t)) continue;
                    // A border vertex that is no corner lies strictly between 0 and `length`, both
                    // of which are in `kept`, so there is a line on either side of it.
                    const auto hi = std::upper_bound(kept.begin(), kept.end(), t);
                    const int a = *(hi - 1), b = *hi;
                    auto at = [&](int u) {
                        return along_x ? static_cast<std::size_t>(r) * w + u
                                       : static_cast<std::size_t>(u) * w + c;
                    };
                    const float f = static_cast<float>(t - a) / static_cast<float>(b - a);
                    const Vertex &va = vs[at(a)], &vb = vs[at(b)];
                    lod.morph[i] = {glm::mix(va.position.y, vb.position.y, f),
                                    static_cast<float>(PatchLod::morph_slot(side, level)),
                                    glm::mix(va.normal, vb.normal, f),
                                    glm::mix(va.colour, vb.colour, f)};
                    break;
                }
                continue;
            }
            for (int level = 1; level < lod.inner_levels; ++level) {
                const std::vector<int> xs = lines_at(cw, steps[level]),
                                       zs = lines_at(ch, steps[level]);
                // An inner vertex survives a step only if its column and its row are both inner
                // lines of that step. In an 8 x 8 patch, (1, 4) goes at level 1, (2, 4) at level
                // 2, and (4, 4) stays.
                const bool in_x = c > 0 && c < cw && on(xs, c) && c != xs.front() && c != xs.back();
                const bool in_z = r > 0 && r < ch && on(zs, r) && r != zs.front() && r != zs.back();
                if (in_x && in_z) continue;
                vanish[i] = level;
                break;
            }
        }
    }
    // Inner vertices: each coarse triangle of the step that leaves them out gives those on it.
    std::vector<bool> done(vs.size(), false);
    // Starts at 1 because level 0 leaves nothing out, and because its inner range lies in the
    // patch's own indices, before `base`.
    for (int level = 1; level < lod.inner_levels; ++level) {
        std::vector<PatchLod::Range> pieces{lod.inner[level]};
        // Taking the strips whose outer step equals the inner level gives, with the inner grid,
        // one complete covering of the patch, so each vertex that goes has a triangle over it.
        for (int side = 0; side < 4; ++side) pieces.push_back(lod.sides[side][level][level]);
        for (const PatchLod::Range& piece : pieces) {
            // Ranges count from the start of the patch's own indices with the coarse ones
            // following, so `base` is taken off to index `lod.indices`.
            for (std::uint32_t k = piece.first - base; k + 2 < piece.first - base + piece.count;
                 k += 3) {
                const std::uint32_t t[3] = {lod.indices[k], lod.indices[k + 1], lod.indices[k + 2]};
                int tc[3], tr[3];
                for (int j = 0; j < 3; ++j) {
                    // Undoes the r * w + c numbering: with w = 9, index 22 is column 4, row 2.
                    tc[j] = static_cast<int>(t[j] % static_cast<std::uint32_t>(w));
                    tr[j] = static_cast<int>(t[j] / static_cast<std::uint32_t>(w));
                }
                // Twice the signed area in grid cells. Whole numbers keep the inside test exact,
                // so a vertex lying on an edge between two triangles cannot be missed by both.
                const int area =
                    (tc[1] - tc[0]) * (tr[2] - tr[0]) - (tr[1] - tr[0]) * (tc[2] - tc[0]);
                if (area == 0) continue;
                for (int r = std::min({tr[0], tr[1], tr[2]}); r <= std::max({tr[0], tr[1], tr[2]});
                     ++r)
                    for (int c = std::min({tc[0], tc[1], tc[2]});
                         c <= std::max({tc[0], tc[1], tc[2]}); ++c) {
                        const std::size_t i = static_cast<std::size_t>(r) * w + c;
                        // Border vertices have 0 here, so their side targets are not overwritten.
                        // On a shared edge the first triangle wins.
                        if (vanish[i] != level || done[i]) continue;
                        // Barycentric weights, whole numbers over the doubled area.
                        const int w1 =
                            (c - tc[0]) * (tr[2] - tr[0]) - (r - tr[0]) * (tc[2] - tc[0]);
                        const int w2 =
                            (tc[1] - tc[0]) * (r - tr[0]) - (tr[1] - tr[0]) * (c - tc[0]);
                        // For corners (2, 2), (2, 4), (4, 2) the area is -4. The vertex (3, 2)
                        // gets w1 = 0, w2 = -2 and w0 = -2, so its target is the mean of the first
                        // and third corners.
                        const int w0 = area - w1 - w2;
                        if ((area > 0 && (w0 < 0 || w1 < 0 || w2 < 0)) ||
                            (area < 0 && (w0 > 0 || w1 > 0 || w2 > 0)))
                            continue;
                        const float b0 = static_cast<float>(w0) / static_cast<float>(area),
                                    b1 = static_cast<float>(w1) / static_cast<float>(area),
                                    b2 = static_cast<float>(w2) / static_cast<float>(area);
                        const Vertex &v0 = vs[t[0]], &v1 = vs[t[1]], &v2 = vs[t[2]];
                        lod.morph[i] = {
                            b0 * v0.position.y + b1 * v1.position.y + b2 * v2.position.y,
                            static_cast<float>(PatchLod::morph_slot(PatchLod::kInnerPart, level)),
                            b0 * v0.normal + b1 * v1.normal + b2 * v2.normal,
                            b0 * v0.colour + b1 * v1.colour + b2 * v2.colour};
                        done[i] = true;
                    }
            }
        }
    }
}

// Builds the coarse versions of one patch of `cw` x `ch` cells (vertex (c, r) at r*(cw+1)+c)
// whose own indices start with the `inner_full` of its cells inside the outer ring.
void build_patch_lod(Mesh& patch, int cw, int ch, std::uint32_t inner_full) {
    auto lod = std::make_shared<PatchLod>();
    const auto w = static_cast<std::uint32_t>(cw + 1);
    auto at = [&](int c, int r) {
        return static_cast<std::uint32_t>(r) * w + static_cast<std::uint32_t>(c);
    };
    const auto base = static_cast<std::uint32_t>(patch.indices.size());
    // The position the next index will have once these are placed behind the patch's own.
    auto here = [&] { return base + static_cast<std::uint32_t>(lod->indices.size()); };
    // Triangles face +Y: in (x, z) their corners run clockwise, as the full grid's do.
    auto triangle = [&](int c0, int r0, int c1, int r1, int c2, int r2) {
        // The callers below give corners in differing directions, as opposite sides mirror each
        // other; the sign of the cross product shows which triangles to turn.
        const long long cross = static_cast<long long>(c1 - c0) * (r2 - r0) -
                                static_cast<long long>(r1 - r0) * (c2 - c0);
        if (cross == 0) return;
        if (cross > 0) {
            std::swap(c1, c2);
            std::swap(r1, r2);
        }
        lod->indices.insert(lod->indices.end(), {at(c0, r0), at(c1, r1), at(c2, r2)});
    };
    const int steps[PatchLod::kLevels] = {1, 2, 4};
    lod->inner_levels = 0;
    for (int level = 0; level < PatchLod::kLevels; ++level) {
        const int s = steps[level];
        // A step that reaches the patch's width or depth keeps only the two border lines. Stopping
        // here also keeps ix and iz from being empty, which front() and back() below need. A 4 x 4
        // patch has steps 1 and 2, a 6 x 6 one also step 4.
        if (s >= cw || s >= ch) break;  // no inner line left
        lod->inner_levels = level + 1;
        const std::vector<int> xs = lines_at(cw, s), zs = lines_at(ch, s);
        // Inner lines: all but the first and last.
        const std::vector<int> ix(xs.begin() + 1, xs.end() - 1), iz(zs.begin() + 1, zs.end() - 1);
        if (level == 0) {
            lod->inner[0] = {0, inner_full};  // the mesh's own indices start with it
        } else {
            const std::uint32_t first = here();
            for (std::size_t b = 0; b + 1 < iz.size(); ++b)
                for (std::size_t a = 0; a + 1 < ix.size(); ++a) {
                    triangle(ix[a], iz[b], ix[a], iz[b + 1], ix[a + 1], iz[b]);
                    triangle(ix[a + 1], iz[b], ix[a], iz[b + 1], ix[a + 1], iz[b + 1]);
                }
            lod->inner[level] = {first, here() - first};
        }
        // Each side: its own vertices at the side's step zipped to the inner grid's nearest
        // line. Side 0 runs along -z (r = 0), 1 along +x, 2 along +z, 3 along -x.
        for (int side = 0; side < 4; ++side) {
            const bool along_x = side == 0 || side == 2;
            const int length = along_x ? cw : ch;
            const std::vector<int>& inner_t = along_x ? ix : iz;
            const int inner_line = side == 0   ? iz.front()
                                   : side == 1 ? ix.back()
                                   : side == 2 ? iz.back()
                                               : ix.front();
            const int outer_line = side == 0 ? 0 : side == 1 ? cw : side == 2 ? ch : 0;
            auto point = [&](int t, bool outer, int* c, int* r) {
                const int across = outer ? outer_line : inner_line;
                *c = along_x ? t : across;
                *r = along_x ? across : t;
            };
            // Each outer step is combined with each inner level. A strip always ends at the
            // patch's corners and the inner grid's corners, so strips of different outer steps
            // still meet along the same slanting edges.
            for (int e = 0; e < PatchLod::kLevels; ++e) {
                const std::vector<int> outer_t = lines_at(length, steps[e]);
                const std::uint32_t first = here();
                std::size_t i = 0, j = 0;
                while (i + 1 < outer_t.size() || j + 1 < inner_t.size()) {
                    int c0, r0, c1, r1, c2, r2;
                    // Moves on along whichever line has the nearer next point, the outer one on a
                    // tie, or along the one not yet used up. Outer points 0, 4, 8 against inner 2,
                    // 4, 6 go outer, inner, inner, outer: four triangles, one for each gap on
                    // either line.
                    const bool take_outer =
                        j + 1 >= inner_t.size() ||
                        (i + 1 < outer_t.size() && outer_t[i + 1] <= inner_t[j + 1]);
                    if (take_outer) {
                        point(outer_t[i], true, &c0, &r0);
                        point(outer_t[i + 1], true, &c1, &r1);
                        point(inner_t[j], false, &c2, &r2);
                        ++i;
                    } else {
                        point(outer_t[i], true, &c0, &r0);
                        point(inner_t[j + 1], false, &c1, &r1);
                        point(inner_t[j], false, &c2, &r2);
                        ++j;
                    }
                    triangle(c0, r0, c1, r1, c2, r2);
                }
                lod->sides[side][e][level] = {first, here() - first};
            }
        }
    }
    // In order round the patch, so that side k runs from corner k to corner k + 1, the last one
    // back to corner 0.
    const Vec3 corner[4] = {patch.vertices[at(0, 0)].position, patch.vertices[at(cw, 0)].position,
                            patch.vertices[at(cw, ch)].position,
                            patch.vertices[at(0, ch)].position};
    // From the side's two end vertices alone, which both patches at it share.
    for (int side = 0; side < 4; ++side) {
        Vec3 a = corner[side], b = corner[(side + 1) % 4];
        // Going round, two neighbours meet their common side in opposite directions. Ordering the
        // ends by x, then z, gives both the same pair in the same order.
        if (std::make_pair(b.x, b.z) < std::make_pair(a.x, a.z)) std::swap(a, b);
        lod->side_ends[side][0] = a;
        lod->side_ends[side][1] = b;
    }
    lod->indices.shrink_to_fit();  // grown a triangle at a time
    lod->bounds_min = patch.bounds_min;
    lod->bounds_max = patch.bounds_max;
    // Has to come after the loops above, since it reads the finished levels, ranges and coarse
    // indices.
    build_morph_targets(patch, *lod, cw, ch, base);
    patch.lod = std::move(lod);
}

}  // namespace

// Cuts a field into patches of up to `cells` x `cells` cells, listed row by row. Neighbours each
// hold a copy of the vertices on their common border, with the field's normals, so shading runs on
// across it. An empty list comes back if the sizes do not fit the field.
std::vector<MeshPtr> heightfield_patches(const Mesh& field, int columns, int rows, int cells,
                                         int threads) {
    std::vector<MeshPtr> out;
    if (columns < 2 || rows < 2 || cells < 1 ||
        field.vertices.size() !=
            static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows)) {
        return out;
    }
    // The number of cells divided by `cells`, rounded up: 10 columns are 9 cells, which at 4 to a
    // patch makes 8 / 4 + 1 = 3 patches, of 4, 4 and 1 cells.
    const int across = (columns - 2) / cells + 1, down = (rows - 2) / cells + 1;
    // Sized before the threads start, so no slot moves while they store their patches.
    out.resize(static_cast<std::size_t>(across) * static_cast<std::size_t>(down));
    // Each patch reads only the field and writes only its own slot.
    share_out(
        static_cast<int>(out.size()),
        [&](int i) {
            const int r0 = i / across * cells, c0 = i % across * cells;
            const int r1 = std::min(r0 + cells, rows - 1), c1 = std::min(c0 + cells, columns - 1);
            const int w = c1 - c0 + 1;
            const int cw = c1 - c0, ch = r1 - r0;
            auto patch = std::make_shared<Mesh>();
            patch->name = field.name + "_patch";
            patch->dynamic = field.dynamic;
            // Sized exactly: a whole terrain of patches grown by doubling keeps a third spare.
            patch->vertices.reserve(static_cast<std::size_t>(w) * (ch + 1));
            patch->indices.reserve(static_cast<std::size_t>(cw) * ch * 6);
            for (int r = r0; r <= r1; ++r)
                for (int c = c0; c <= c1; ++c)
                    patch->vertices.push_back(
                        field.vertices[static_cast<std::size_t>(r) * columns + c]);
            // The cells inside the outer ring first, so that they alone are the fine inner grid of
            // the coarse versions; then the ring.
            auto cell = [&](int c, int r) {
                const auto a = static_cast<std::uint32_t>(r * w + c);
                const auto cols = static_cast<std::uint32_t>(w);
                patch->indices.insert(patch->indices.end(),
                                      {a, a + cols, a + 1, a + 1, a + cols, a + cols + 1});
            };
            // Below two cells in either direction there is no inner line for a coarse grid to use,
            // so such a patch gets no coarse versions and its cells go in by plain rows.
            const bool lod = cw >= 2 && ch >= 2;
            for (int r = 1; lod && r + 1 < ch; ++r)
                for (int c = 1; c + 1 < cw; ++c) cell(c, r);
            // Zero for a patch only two cells wide or deep: all its cells touch the border.
            const auto inner_full = static_cast<std::uint32_t>(patch->indices.size());
            for (int r = 0; r < ch; ++r)
                for (int c = 0; c < cw; ++c)
                    if (!lod || r == 0 || c == 0 || r + 1 == ch || c + 1 == cw) cell(c, r);
            patch->recompute_bounds();
            if (lod) build_patch_lod(*patch, cw, ch, inner_full);
            out[static_cast<std::size_t>(i)] = std::move(patch);
        },
        threads);
    return out;
}

// Drops triangles whose three corners all lie below `level`, and returns how many went from the
// mesh's own indices, not counting coarse ones. Vertices stay, even unused ones, so the numbering
// and the morph targets still fit.
std::size_t cut_below(Mesh& mesh, float level) {
    const auto above = [&](const std::uint32_t* t) {
        for (int k = 0; k < 3; ++k)
            if (t[k] >= mesh.vertices.size() || mesh.vertices[t[k]].position.y >= level)
                return true;
        return false;
    };
    // Keeps [first, first + count) of `from`'s surviving triangles, appended to `to`.
    const auto keep = [&](const std::vector<std::uint32_t>& from, std::size_t first,
                          std::size_t count, std::vector<std::uint32_t>& to) {
        // Stops at the end of the array, so a caller may pass a larger count to mean the rest.
        const std::size_t end = std::min(from.size(), first + count);
        for (std::size_t i = first; i + 3 <= end; i += 3)
            if (above(&from[i])) to.insert(to.end(), from.begin() + i, from.begin() + i + 3);
    };
    const std::size_t before = mesh.indices.size();
    std::vector<std::uint32_t> own;
    own.reserve(before);
    PatchLod* lod = mesh.lod.get();
    if (!lod) {
        keep(mesh.indices, 0, before, own);
        own.shrink_to_fit();
        mesh.indices = std::move(own);
        mesh.touch();
        return (before - mesh.indices.size()) / 3;
    }
    // The fine inner grid stays the prefix of the mesh's own indices.
    keep(mesh.indices, 0, lod->inner[0].count, own);
    const auto inner_full = static_cast<std::uint32_t>(own.size());
    // Kept apart from the prefix so that its new length is known; the ring's triangles follow it
    // as before.
    keep(mesh.indices, lod->inner[0].count, before, own);
    // The coarser pieces follow one another in `lod->indices`; each is filtered in place.
    std::vector<PatchLod::Range*> pieces;
    for (int level_i = 1; level_i < PatchLod::kLevels; ++level_i)
        pieces.push_back(&lod->inner[level_i]);
    for (auto& side : lod->sides)
        for (auto& step : side)
            for (PatchLod::Range& r : step) pieces.push_back(&r);
    // Going through the pieces by their old start keeps their order in the index array.
    std::sort(pieces.begin(), pieces.end(), [](const PatchLod::Range* a, const PatchLod::Range* b) {
        return a->first < b->first;
    });
    const auto base = static_cast<std::uint32_t>(before),
               new_base = static_cast<std::uint32_t>(own.size());
    std::vector<std::uint32_t> rest;
    rest.reserve(lod->indices.size());
    for (PatchLod::Range* r : pieces) {
        // Starts move even for pieces that lose nothing, because the own indices before them
        // shrank. If those go from 600 to 480, a piece at 600 with 30 indices that loses two
        // triangles becomes 480 with 24, and the next starts at 504.
        const std::uint32_t first = new_base + static_cast<std::uint32_t>(rest.size());
        // An empty range, or one that starts within the mesh's own indices, has nothing in
        // `lod->indices`; subtracting `base` from a smaller start would wrap round. It ends up
        // with count 0.
        if (r->count > 0 && r->first >= base) keep(lod->indices, r->first - base, r->count, rest);
        r->count = new_base + static_cast<std::uint32_t>(rest.size()) - first;
        r->first = first;
    }
    lod->inner[0] = {0, inner_full};
    // Room for every triangle was made; under a sea most went.
    rest.shrink_to_fit();
    own.shrink_to_fit();
    lod->indices = std::move(rest);
    mesh.indices = std::move(own);
    mesh.touch();
    return (before - mesh.indices.size()) / 3;
}

}  // namespace ondrivel::meshes

namespace ondrivel {

// Blends one vertex towards its target on the CPU. Only height, normal and colour move; x, z and
// the texture coordinates stay. `blends` needs an entry for each of the kMorphSlots slots, and an
// index past the vertices throws from at().
Vertex morphed_vertex(const Mesh& patch, std::size_t i, const float* blends) {
    Vertex v = patch.vertices.at(i);
    if (!patch.lod || patch.lod->morph.size() != patch.vertices.size()) return v;
    const PatchLod::MorphTarget& t = patch.lod->morph[i];
    // The slot is stored as a float, so it is rounded to the nearest whole number and held inside
    // the array.
    const int slot = std::clamp(static_cast<int>(t.slot + 0.5f), 0, PatchLod::kMorphSlots - 1);
    const float f = blends[slot];
    // Blend 0 keeps the vertex and 1 gives the target: height 2 with target 4 at 0.25 becomes 2.5.
    v.position.y = glm::mix(v.position.y, t.height, f);
    v.normal = glm::mix(v.normal, t.normal, f);
    v.colour = glm::mix(v.colour, t.colour, f);
    return v;
}

}  // namespace ondrivel
