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
std::vector<MeshPtr> patches_of(int cw, int ch, int cells) {
    std::vector<float> heights;
    for (int r = 0; r <= ch; ++r)
        for (int c = 0; c <= cw; ++c)
            heights.push_back(3.0f * std::sin(0.9f * static_cast<float>(c)) +
                              2.0f * std::cos(0.7f * static_cast<float>(r)));
    const MeshPtr field = meshes::heightfield(heights, cw + 1, ch + 1, kCell);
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
    int coarser = 0, mixed = 0;
    for (float x = -300.0f; x <= 460.0f; x += 23.0f) {
        for (float z = -300.0f; z <= 460.0f; z += 29.0f) {
            const Vec3 eye(x, 40.0f, z);
            const PatchLodChoice ca = choose_patch_lod(a, eye, 1.0f);
            const PatchLodChoice cr = choose_patch_lod(right, eye, 1.0f);
            const PatchLodChoice cu = choose_patch_lod(above, eye, 1.0f);
            EXPECT_EQ(ca.sides[1], cr.sides[3]) << x << ", " << z;
            EXPECT_EQ(ca.sides[2], cu.sides[0]) << x << ", " << z;
            coarser += ca.inner > 0;
            mixed += ca.inner != cr.inner;
        }
    }
    // The sweep did meet coarse patches beside finer ones.
    EXPECT_GT(coarser, 0);
    EXPECT_GT(mixed, 0);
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
