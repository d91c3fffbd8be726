#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "platform/render.h"
#include "render/frame_plan.h"
#include "support/engine_fixture.h"

namespace ondrivel {
namespace {

constexpr float kCell = 10.0f;

// A bumpy field of `cw` x `ch` cells cut into patches of `cells`.
// With `coloured`, vertex colours that vary over it too.
std::vector<MeshPtr> patches_of(int cw, int ch, int cells, bool coloured = false) {
    std::vector<float> heights;
    for (int r = 0; r <= ch; ++r)
        for (int c = 0; c <= cw; ++c)
            heights.push_back(3.0f * std::sin(0.9f * static_cast<float>(c)) +
                              2.0f * std::cos(0.7f * static_cast<float>(r)));
    const MeshPtr field = meshes::heightfield(heights, cw + 1, ch + 1, kCell);
    if (coloured)
        for (Vertex& v : field->vertices)
            v.colour = Vec4(0.5f + 0.05f * v.position.y, v.position.x / 100.0f,
                            std::fmod(v.position.z * 0.37f, 1.0f), 1.0f);
    return meshes::heightfield_patches(*field, cw + 1, ch + 1, cells);
}

// The triangles a choice draws, as indices into the patch's vertices.
std::vector<std::array<std::uint32_t, 3>> drawn(const Mesh& m, const PatchLodChoice& c) {
    std::vector<std::uint32_t> all = m.indices;
    all.insert(all.end(), m.lod->indices.begin(), m.lod->indices.end());
    std::vector<PatchLod::Range> ranges{m.lod->inner[c.inner]};
    for (int side = 0; side < 4; ++side)
        ranges.push_back(m.lod->sides[side][c.sides[side]][c.inner]);
    std::vector<std::array<std::uint32_t, 3>> out;
    for (const PatchLod::Range& r : ranges) {
        EXPECT_LE(r.first + r.count, all.size());
        EXPECT_EQ(r.count % 3, 0u);
        for (std::uint32_t i = r.first; i + 2 < r.first + r.count && i + 2 < all.size(); i += 3)
            out.push_back({all[i], all[i + 1], all[i + 2]});
    }
    return out;
}

using Point = std::pair<long, long>;  // x, z in whole centimetres
Point key(const Vec3& p) {
    return {std::lround(p.x * 100.0f), std::lround(p.z * 100.0f)};
}

// Checks that the triangles tile the patch without holes or overlaps: each faces up, the
// areas add up to the patch, every inside edge is shared by exactly two triangles in opposite
// directions. Returns the edges used once, i.e. the patch's outline.
std::set<std::pair<Point, Point>> outline(const Mesh& m,
                                          const std::vector<std::array<std::uint32_t, 3>>& tris,
                                          const std::string& what) {
    std::map<std::pair<Point, Point>, int> edges;
    double area = 0.0;
    for (const auto& t : tris) {
        const Vec3 a = m.vertices[t[0]].position, b = m.vertices[t[1]].position,
                   c = m.vertices[t[2]].position;
        const Vec3 n = glm::cross(b - a, c - a);
        EXPECT_GT(n.y, 0.0f) << what << ": a triangle faces down or is flat";
        area += 0.5 * static_cast<double>(n.y);
        for (int k = 0; k < 3; ++k)
            ++edges[{key(m.vertices[t[k]].position), key(m.vertices[t[(k + 1) % 3]].position)}];
    }
    const Vec3 size = m.bounds_max - m.bounds_min;
    EXPECT_NEAR(area, static_cast<double>(size.x) * size.z, 1e-2) << what;
    std::set<std::pair<Point, Point>> once;
    for (const auto& [e, n] : edges) {
        EXPECT_EQ(n, 1) << what << ": an edge drawn twice the same way (overlap)";
        if (!edges.count({e.second, e.first})) once.insert(e);
    }
    return once;
}

// The outline's segments along one side, undirected, in order along it.
std::set<std::pair<Point, Point>> side_segments(const std::set<std::pair<Point, Point>>& edges,
                                                bool along_x, long line) {
    std::set<std::pair<Point, Point>> out;
    for (auto [a, b] : edges) {
        const long fa = along_x ? a.second : a.first, fb = along_x ? b.second : b.first;
        if (fa != line || fb != line) continue;
        if (b < a) std::swap(a, b);
        out.insert({a, b});
    }
    return out;
}

TEST(TerrainLodTest, EveryVersionTilesThePatchAndEachSideKeepsItsOwnStep) {
    // A full patch, a short odd one (what the far edge of a field leaves) and the smallest.
    const struct { int cw, ch, levels; } sizes[] = {{8, 8, 3}, {5, 3, 2}, {2, 2, 1}};
    const int steps[] = {1, 2, 4};
    for (const auto& s : sizes) {
        const auto patches = patches_of(s.cw, s.ch, 8);
        ASSERT_EQ(patches.size(), 1u);
        const Mesh& m = *patches.front();
        ASSERT_TRUE(m.lod);
        EXPECT_EQ(m.lod->inner_levels, s.levels);
        for (int inner = 0; inner < m.lod->inner_levels; ++inner) {
            for (int combo = 0; combo < 81; ++combo) {
                PatchLodChoice c;
                c.inner = inner;
                for (int side = 0, k = combo; side < 4; ++side, k /= 3) c.sides[side] = k % 3;
                const std::string what = std::to_string(s.cw) + "x" + std::to_string(s.ch) +
                                         " inner " + std::to_string(inner) + " sides " +
                                         std::to_string(combo);
                const auto edges = outline(m, drawn(m, c), what);
                // Each side's outline runs from vertex to vertex at its own step (and the end).
                for (int side = 0; side < 4; ++side) {
                    const bool along_x = side == 0 || side == 2;
                    const int length = along_x ? s.cw : s.ch;
                    const int across = side == 0 ? 0 : side == 1 ? s.cw : side == 2 ? s.ch : 0;
                    std::set<std::pair<Point, Point>> expected;
                    for (int t = 0; t < length; t += steps[c.sides[side]]) {
                        const int u = std::min(length, t + steps[c.sides[side]]);
                        auto p = [&](int at) {
                            return along_x ? Point{at * 1000L, across * 1000L}
                                           : Point{across * 1000L, at * 1000L};
                        };
                        expected.insert({p(t), p(u)});
                    }
                    EXPECT_EQ(side_segments(edges, along_x, across * 1000L), expected)
                        << what << " side " << side;
                }
            }
        }
    }
}

TEST(TerrainLodTest, NeighboursPickTheSameStepForTheSideTheyShare) {
    // Two patches side by side, another above the first; cameras all round and at every
    // distance band.
    const auto patches = patches_of(16, 16, 8);
    ASSERT_EQ(patches.size(), 4u);
    for (const MeshPtr& p : patches) {
        ASSERT_TRUE(p->lod);
        p->lod->distances[0] = 60.0f;
        p->lod->distances[1] = 150.0f;
    }
    const PatchLod &a = *patches[0]->lod, &right = *patches[1]->lod, &above = *patches[2]->lod;
    int coarser = 0, mixed = 0, blending = 0;
    for (float x = -300.0f; x <= 460.0f; x += 23.0f) {
        for (float z = -300.0f; z <= 460.0f; z += 29.0f) {
            const Vec3 eye(x, 40.0f, z);
            const PatchLodChoice ca = choose_patch_lod(a, eye, 1.0f);
            const PatchLodChoice cr = choose_patch_lod(right, eye, 1.0f);
            const PatchLodChoice cu = choose_patch_lod(above, eye, 1.0f);
            EXPECT_EQ(ca.sides[1], cr.sides[3]) << x << ", " << z;
            EXPECT_EQ(ca.sides[2], cu.sides[0]) << x << ", " << z;
            // ... and blend the vertices of that side alike toward the next step.
            for (int level = 1; level < PatchLod::kLevels; ++level) {
                EXPECT_EQ(ca.blend[PatchLod::morph_slot(1, level)],
                          cr.blend[PatchLod::morph_slot(3, level)])
                    << x << ", " << z;
                EXPECT_EQ(ca.blend[PatchLod::morph_slot(2, level)],
                          cu.blend[PatchLod::morph_slot(0, level)])
                    << x << ", " << z;
            }
            blending += ca.blend[PatchLod::morph_slot(1, ca.sides[1] + 1)] > 0.0f &&
                        ca.blend[PatchLod::morph_slot(1, ca.sides[1] + 1)] < 1.0f;
            coarser += ca.inner > 0;
            mixed += ca.inner != cr.inner;
        }
    }
    // The sweep did meet coarse patches beside finer ones.
    EXPECT_GT(coarser, 0);
    EXPECT_GT(mixed, 0);
    EXPECT_GT(blending, 0);
    // Far away everything is at the coarsest step; distances count in world units.
    EXPECT_EQ(choose_patch_lod(a, Vec3(5000.0f, 0.0f, 0.0f), 1.0f).inner, 2);
    EXPECT_EQ(choose_patch_lod(a, Vec3(50.0f, 40.0f, 40.0f), 1.0f).inner, 0);
    EXPECT_EQ(choose_patch_lod(a, Vec3(50.0f, 40.0f, 40.0f), 20.0f).inner, 2);
    // The inner step goes by the patch's nearest point, not its middle: right beside a patch
    // it is fine however far its far end is.
    const PatchLodChoice beside = choose_patch_lod(a, Vec3(-20.0f, 20.0f, 40.0f), 1.0f);
    EXPECT_EQ(beside.inner, 0);
    EXPECT_EQ(beside.sides[3], 0);
    EXPECT_EQ(beside.sides[1], 1);  // 100 away
}

TEST(TerrainLodTest, CuttingBelowALevelDropsOnlyWhollySunkenTrianglesFromEveryVersion) {
    // Heights -5..5: some triangles wholly below 0.5, some straddling it, some above.
    const auto cut = patches_of(8, 8, 8);
    const auto whole = patches_of(8, 8, 8);
    Mesh& m = *cut.front();
    const Mesh& original = *whole.front();
    const float level = 0.5f;
    auto sunk = [&](const std::array<std::uint32_t, 3>& t) {
        return original.vertices[t[0]].position.y < level &&
               original.vertices[t[1]].position.y < level &&
               original.vertices[t[2]].position.y < level;
    };
    const std::size_t dropped = meshes::cut_below(m, level);
    EXPECT_GT(dropped, 0u);
    EXPECT_LT(dropped * 3, original.indices.size());
    EXPECT_EQ(m.indices.size() + dropped * 3, original.indices.size());
    // The whole mesh and every coarser version: the same triangles in the same order, less
    // exactly the sunken ones.
    for (int inner = 0; inner < PatchLod::kLevels; ++inner) {
        for (int combo = 0; combo < 81; ++combo) {
            PatchLodChoice c;
            c.inner = inner;
            for (int side = 0, k = combo; side < 4; ++side, k /= 3) c.sides[side] = k % 3;
            std::vector<std::array<std::uint32_t, 3>> expected;
            for (const auto& t : drawn(original, c))
                if (!sunk(t)) expected.push_back(t);
            EXPECT_EQ(drawn(m, c), expected) << "inner " << inner << " sides " << combo;
        }
    }
    std::vector<std::array<std::uint32_t, 3>> kept;
    for (std::size_t i = 0; i + 2 < original.indices.size(); i += 3) {
        const std::array<std::uint32_t, 3> t{original.indices[i], original.indices[i + 1],
                                             original.indices[i + 2]};
        if (!sunk(t)) kept.insert(kept.end(), t);
    }
    ASSERT_EQ(m.indices.size(), kept.size() * 3);
    for (std::size_t i = 0; i < kept.size(); ++i)
        EXPECT_EQ((std::array<std::uint32_t, 3>{m.indices[3 * i], m.indices[3 * i + 1],
                                                m.indices[3 * i + 2]}),
                  kept[i]);
    // Steps are still chosen from the patch's own outline, so neighbours keep agreeing.
    EXPECT_EQ(m.lod->bounds_min, original.lod->bounds_min);
    EXPECT_EQ(m.lod->bounds_max, original.lod->bounds_max);
    // Under the lowest point nothing goes; over the highest, everything.
    auto again = patches_of(8, 8, 8);
    EXPECT_EQ(meshes::cut_below(*again.front(), -100.0f), 0u);
    EXPECT_EQ(meshes::cut_below(*again.front(), 100.0f) * 3, original.indices.size());
    EXPECT_TRUE(again.front()->indices.empty());
    EXPECT_TRUE(again.front()->lod->indices.empty());
}

TEST(TerrainLodTest, BlendsRiseFromTheStartOfTheBandToOneAtEachSwitch) {
    const auto patches = patches_of(8, 8, 8);
    PatchLod& lod = *patches.front()->lod;
    lod.distances[0] = 100.0f;
    lod.distances[1] = 300.0f;
    lod.morph_band = 0.25f;
    // Straight out from the patch's -x side, at its middle and its ground: the nearest point
    // and side 3 are both `d` away.
    const Vec3 middle(0.0f, 0.0f, 40.0f);
    const struct {
        float d;
        int level;
        float blend;
    } cases[] = {
        {10.0f, 0, 0.0f},  {75.0f, 0, 0.0f},   {87.5f, 0, 0.5f},  {99.9f, 0, 0.996f},
        {100.1f, 1, 0.0f}, {225.0f, 1, 0.0f},  {262.5f, 1, 0.5f}, {299.9f, 1, 0.9987f},
        {300.1f, 2, 0.0f}, {5000.0f, 2, 0.0f},
    };
    for (const auto& k : cases) {
        const Vec3 eye = middle - Vec3(k.d, 0.0f, 0.0f);
        const PatchLodChoice c = choose_patch_lod(lod, eye, 1.0f);
        ASSERT_EQ(c.inner, k.level) << k.d;
        ASSERT_EQ(c.sides[3], k.level) << k.d;
        for (int slot = 0; slot < PatchLod::kMorphSlots; ++slot) {
            float want = 0.0f;
            if (k.level < 2 && (slot == PatchLod::morph_slot(PatchLod::kInnerPart, k.level + 1) ||
                                slot == PatchLod::morph_slot(3, k.level + 1)))
                want = k.blend;
            if (slot == PatchLod::morph_slot(1, 1) || slot == PatchLod::morph_slot(1, 2) ||
                slot == PatchLod::morph_slot(0, 1) || slot == PatchLod::morph_slot(0, 2) ||
                slot == PatchLod::morph_slot(2, 1) || slot == PatchLod::morph_slot(2, 2))
                continue;  // the other sides are farther: checked by the neighbour test
            EXPECT_NEAR(c.blend[slot], want, 1e-3f) << k.d << " slot " << slot;
        }
    }
    // No band: nothing blends.
    lod.morph_band = 0.0f;
    const PatchLodChoice none = choose_patch_lod(lod, middle - Vec3(99.0f, 0.0f, 0.0f), 1.0f);
    for (float b : none.blend) EXPECT_EQ(b, 0.0f);
}

// The height, normal and colour of the surface `tris` draws at (x, z), found by search.
bool surface_at(const Mesh& m, const std::vector<std::array<std::uint32_t, 3>>& tris, float x,
                float z, Vertex* out) {
    for (const auto& t : tris) {
        const Vec3 a = m.vertices[t[0]].position, b = m.vertices[t[1]].position,
                   c = m.vertices[t[2]].position;
        const float area = (b.x - a.x) * (c.z - a.z) - (b.z - a.z) * (c.x - a.x);
        const float w1 = ((x - a.x) * (c.z - a.z) - (z - a.z) * (c.x - a.x)) / area;
        const float w2 = ((b.x - a.x) * (z - a.z) - (b.z - a.z) * (x - a.x)) / area;
        const float w0 = 1.0f - w1 - w2;
        if (w0 < -1e-4f || w1 < -1e-4f || w2 < -1e-4f) continue;
        const Vertex &va = m.vertices[t[0]], &vb = m.vertices[t[1]], &vc = m.vertices[t[2]];
        out->position = Vec3(x, w0 * a.y + w1 * b.y + w2 * c.y, z);
        out->normal = w0 * va.normal + w1 * vb.normal + w2 * vc.normal;
        out->colour = w0 * va.colour + w1 * vb.colour + w2 * vc.colour;
        return true;
    }
    return false;
}

TEST(TerrainLodTest, AtFullBlendTheVerticesAStepLeavesOutLieOnItsSurface) {
    // A full patch and an odd one, whose last lines are closer than the step.
    for (const auto& size : {std::pair{8, 8}, std::pair{7, 5}}) {
        const auto patches = patches_of(size.first, size.second, 8, true);
        const Mesh& m = *patches.front();
        ASSERT_EQ(m.lod->morph.size(), m.vertices.size());
        for (int level = 0; level + 1 < m.lod->inner_levels; ++level) {
            const std::string what = std::to_string(size.first) + "x" +
                                     std::to_string(size.second) + " step " +
                                     std::to_string(level) + " to " + std::to_string(level + 1);
            PatchLodChoice fine, coarse;
            fine.inner = level;
            coarse.inner = level + 1;
            for (int side = 0; side < 4; ++side) {
                fine.sides[side] = level;
                coarse.sides[side] = level + 1;
            }
            float full[PatchLod::kMorphSlots] = {}, still[PatchLod::kMorphSlots] = {};
            for (int part = 0; part <= PatchLod::kInnerPart; ++part)
                full[PatchLod::morph_slot(part, level + 1)] = 1.0f;
            std::set<std::uint32_t> drawn_fine, drawn_coarse;
            for (const auto& t : drawn(m, fine)) drawn_fine.insert(t.begin(), t.end());
            const auto coarse_tris = drawn(m, coarse);
            for (const auto& t : coarse_tris) drawn_coarse.insert(t.begin(), t.end());
            int moved = 0;
            for (std::uint32_t i : drawn_fine) {
                const Vertex& own = m.vertices[i];
                const Vertex at_rest = morphed_vertex(m, i, still);
                EXPECT_EQ(at_rest.position, own.position) << what << " vertex " << i;
                const Vertex v = morphed_vertex(m, i, full);
                EXPECT_EQ(v.position.x, own.position.x);
                EXPECT_EQ(v.position.z, own.position.z);
                if (drawn_coarse.count(i)) {
                    // Kept by the coarser step: it stays where it is.
                    EXPECT_EQ(v.position, own.position) << what << " vertex " << i;
                    EXPECT_EQ(v.colour, own.colour) << what << " vertex " << i;
                    continue;
                }
                Vertex want;
                ASSERT_TRUE(surface_at(m, coarse_tris, own.position.x, own.position.z, &want))
                    << what << " vertex " << i;
                EXPECT_NEAR(v.position.y, want.position.y, 1e-4f) << what << " vertex " << i;
                for (int k = 0; k < 3; ++k)
                    EXPECT_NEAR(v.normal[k], want.normal[k], 1e-4f) << what << " vertex " << i;
                for (int k = 0; k < 4; ++k)
                    EXPECT_NEAR(v.colour[k], want.colour[k], 1e-4f) << what << " vertex " << i;
                moved += std::abs(v.position.y - own.position.y) > 1e-3f;
            }
            EXPECT_GT(moved, 0) << what;
        }
    }
}

class TerrainLodPlanTest : public test::EngineTest {};

TEST_F(TerrainLodPlanTest, TheFramePlanDrawsFarPatchesCoarserAndNearOnesWhole) {
    const auto patches = patches_of(24, 8, 8);  // three in a row along +x
    ASSERT_EQ(patches.size(), 3u);
    auto& ground = engine->create_object("Ground");
    for (const MeshPtr& p : patches) {
        p->lod->distances[0] = 90.0f;
        p->lod->distances[1] = 1000.0f;
        auto& part = engine->create_object("Patch", &ground);
        part.add_component<MeshRenderer>(p, std::make_shared<Material>());
    }
    auto& eye = engine->create_object("Camera");
    eye.add_component<Camera>();
    eye.transform().set_position(Vec3(10.0f, 20.0f, 0.0f));
    eye.transform().look_at(Vec3(120.0f, 0.0f, 40.0f));
    const FramePlan plan = plan_frame(*engine, 640, 360);
    ASSERT_EQ(plan.passes.size(), 1u);
    ASSERT_EQ(plan.passes[0].items.size(), 3u);
    // Nearest first: the first patch is whole; the last, 150 away, is drawn in its five
    // pieces at the second step.
    const DrawItem& near = plan.passes[0].items[0];
    const DrawItem& far = plan.passes[0].items[2];
    EXPECT_EQ(near.mesh, patches[0].get());
    EXPECT_EQ(near.range_count, 0);
    EXPECT_EQ(far.mesh, patches[2].get());
    ASSERT_EQ(far.range_count, 5);
    const PatchLod& lod = *patches[2]->lod;
    EXPECT_EQ(far.ranges[0].first, lod.inner[1].first);
    EXPECT_EQ(far.ranges[4].first, lod.sides[3][1][1].first);
    // A map camera from straight above draws them whole.
    auto& cam = *eye.get_component<Camera>();
    cam.orthographic = true;
    eye.transform().set_position(Vec3(120.0f, 3000.0f, 40.0f));
    eye.transform().look_at(Vec3(120.0f, 0.0f, 40.1f));
    const FramePlan map = plan_frame(*engine, 640, 360);
    ASSERT_EQ(map.passes.size(), 1u);
    ASSERT_EQ(map.passes[0].items.size(), 3u);
    for (const DrawItem& item : map.passes[0].items) EXPECT_EQ(item.range_count, 0);
}

}  // namespace
}  // namespace ondrivel
