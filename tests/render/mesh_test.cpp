/*
 * Checks the mesh builders, Mesh::append and the cutting of a heightfield into patches by
 * measuring the geometry they return. The cross product of two triangle edges underlies much of
 * it: its direction tells which way a face looks and its length tells the area. One helper checks
 * indices, unit normals and winding for any mesh, the other checks that the faces of a convex
 * shape look away from its centre or toward it. The patch tests instead compare meshes with each
 * other, against the whole field or against a run on one thread.
 */
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <set>
#include <string>

#include "platform/render.h"

namespace ondrivel {
namespace {

// The result is not normalised: its length is twice the triangle's area, and zero for a degenerate
// one. It points to the side from which the corners run counter-clockwise, so swapping two indices
// flips it.
Vec3 face_normal(const Mesh& m, std::size_t tri) {
    const Vec3& a = m.vertices[m.indices[tri * 3]].position;
    const Vec3& b = m.vertices[m.indices[tri * 3 + 1]].position;
    const Vec3& c = m.vertices[m.indices[tri * 3 + 2]].position;
    return glm::cross(b - a, c - a);
}

// Every index in range, unit normals, and each triangle wound toward its vertex normals.
void expect_well_formed(const Mesh& m, const std::string& what) {
    // A failed ASSERT returns from this helper only; the calling test carries on with the same
    // mesh.
    ASSERT_FALSE(m.indices.empty()) << what;
    ASSERT_EQ(m.indices.size() % 3, 0u) << what;
    // Has to come before the loops below, which use the indices to read vertices.
    for (std::uint32_t i : m.indices) ASSERT_LT(i, m.vertices.size()) << what;
    for (const Vertex& v : m.vertices) ASSERT_NEAR(glm::length(v.normal), 1.0f, 1e-3f) << what;
    // The face must lie within 90 degrees of the normal at each of its corners, so smooth normals
    // may lean but may not point through the surface.
    for (std::size_t t = 0; t < m.indices.size() / 3; ++t) {
        const Vec3 f = face_normal(m, t);
        ASSERT_GT(glm::length(f), 0.0f) << what << " triangle " << t << " is degenerate";
        for (int k = 0; k < 3; ++k)
            ASSERT_GT(glm::dot(f, m.vertices[m.indices[t * 3 + k]].normal), 0.0f)
                << what << " triangle " << t << " faces away from its normals";
    }
}

// For convex shapes round `centre`: every face points away from it (or toward it, inward).
void expect_faces_outward(const Mesh& m, Vec3 centre, bool inward, const std::string& what) {
    // Works only for a single convex shape with the centre inside it: there the line from the
    // centre to a triangle's middle leaves through that triangle, so the sign of the dot product
    // gives the facing.
    for (std::size_t t = 0; t < m.indices.size() / 3; ++t) {
        const Vec3 mid =
            (m.vertices[m.indices[t * 3]].position + m.vertices[m.indices[t * 3 + 1]].position +
             m.vertices[m.indices[t * 3 + 2]].position) /
            3.0f;
        const float d = glm::dot(face_normal(m, t), mid - centre);
        ASSERT_TRUE(inward ? d < 0.0f : d > 0.0f) << what << " triangle " << t;
    }
}

TEST(MeshTest, ProceduralSolidsAreClosedOutwardAndBounded) {
    struct Case {
        std::string name;
        std::function<MeshPtr()> make;
        Vec3 centre;  // a point inside, for the outward check
        Vec3 min, max;
        // Set for a shape that is looked at from within, whose faces must point at the centre.
        bool inward = false;
        float tolerance = 0.06f;  // polygons fall short of the round shape they approximate
    };
    const Case cases[] = {
        {"box", [] { return meshes::box(Vec3(2, 4, 6)); }, Vec3(0), Vec3(-1, -2, -3),
         Vec3(1, 2, 3)},
        {"cylinder", [] { return meshes::cylinder(1.5f, 3.0f, 12); }, Vec3(0, 1.5f, 0),
         Vec3(-1.5f, 0, -1.5f), Vec3(1.5f, 3, 1.5f)},
        {"cone", [] { return meshes::cone(1.0f, 2.0f, 10); }, Vec3(0, 0.5f, 0), Vec3(-1, 0, -1),
         Vec3(1, 2, 1)},
        {"sphere", [] { return meshes::sphere(2.0f, 16, 12); }, Vec3(0), Vec3(-2), Vec3(2)},
        {"sky_dome", [] { return meshes::sky_dome(100.0f, 24, 12); }, Vec3(0), Vec3(-100),
         Vec3(100), true},
        // Too few segments are raised to the least that encloses a volume.
        {"sphere_min", [] { return meshes::sphere(1.0f, 0, 0); }, Vec3(0), Vec3(-1), Vec3(1), false,
         0.51f},
    };
    for (const Case& c : cases) {
        const MeshPtr m = c.make();
        expect_well_formed(*m, c.name);
        expect_faces_outward(*m, c.centre, c.inward, c.name);
        // Starts beyond any vertex in these cases, so the first one sets both corners.
        Vec3 lo(1e9f), hi(-1e9f);
        for (const Vertex& v : m->vertices) {
            lo = glm::min(lo, v.position);
            hi = glm::max(hi, v.position);
        }
        // The stored bounds must equal the vertices' extent exactly; only the comparison with the
        // ideal shape below has slack.
        EXPECT_EQ(m->bounds_min, lo) << c.name;
        EXPECT_EQ(m->bounds_max, hi) << c.name;
        for (int k = 0; k < 3; ++k) {
            // The slack grows with the bound, and 1e-4 covers bounds of zero such as a cylinder's
            // base. For the cone, ten corners 36 degrees apart starting on one axis reach sin 72 =
            // 0.951 along the other, 0.049 short where 0.06 is allowed. A triangle in a unit
            // circle reaches only 0.5 opposite a corner, hence 0.51 for the smallest sphere.
            EXPECT_NEAR(lo[k], c.min[k], c.tolerance * std::abs(c.min[k]) + 1e-4f) << c.name;
            EXPECT_NEAR(hi[k], c.max[k], c.tolerance * std::abs(c.max[k]) + 1e-4f) << c.name;
        }
    }
}

TEST(MeshTest, SkyDomeNormalsPointInwardAndItsTopIsTheTopOfTheTexture) {
    const MeshPtr dome = meshes::sky_dome(50.0f);
    // The expected v is the angle from straight up divided by pi, so the horizon gets 0.5. The
    // clamp keeps a rounded y / 50 just above 1 from turning acos into NaN.
    for (const Vertex& v : dome->vertices) {
        EXPECT_LT(glm::dot(v.normal, v.position), 0.0f);
        // v runs 0 at the zenith to 1 at the nadir.
        EXPECT_NEAR(v.uv.y, std::acos(std::clamp(v.position.y / 50.0f, -1.0f, 1.0f)) / 3.14159265f,
                    1e-3f);
    }
}

TEST(MeshTest, TorusIsARingInTheXyPlaneFacingZ) {
    const MeshPtr ring = meshes::torus(10.0f, 1.0f, 24, 8);
    expect_well_formed(*ring, "torus");
    EXPECT_NEAR(ring->bounds_max.x, 11.0f, 1e-3f);
    EXPECT_NEAR(ring->bounds_max.y, 11.0f, 0.1f);
    EXPECT_NEAR(ring->bounds_max.z, 1.0f, 0.05f);
    // Every vertex lies `tube` from the centre circle, with its normal pointing away from it.
    for (const Vertex& v : ring->vertices) {
        // Drops z and stretches the rest to length 10, giving the nearest point of the centre
        // circle. The tube radius of 1 keeps every vertex far from the axis, where there would be
        // no direction to normalise.
        const Vec3 on_circle = glm::normalize(Vec3(v.position.x, v.position.y, 0)) * 10.0f;
        EXPECT_NEAR(glm::length(v.position - on_circle), 1.0f, 1e-3f);
        // The offset has length 1, so the dot product is the cosine of the angle between them:
        // above 0.99 means within about 8 degrees.
        EXPECT_GT(glm::dot(v.normal, v.position - on_circle), 0.99f);
    }
}

// The land past the terrain's edge: a square with the terrain's square left out.
TEST(MeshTest, AFramePlaneFacesUpAndCoversTheSquareBarItsHole) {
    struct Case {
        float hole;
        float area;  // what the triangles cover
    } cases[] = {{60.0f, 100.0f * 100.0f - 60.0f * 60.0f},
                 {0.0f, 100.0f * 100.0f},
                 {250.0f, 0.0f}};  // a hole wider than the square leaves nothing
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hole);
        const MeshPtr frame = meshes::frame_plane(100.0f, c.hole);
        // Leaves before expect_well_formed, which fails on a mesh without triangles.
        if (c.area == 0.0f) {
            EXPECT_TRUE(frame->indices.empty());
            continue;
        }
        expect_well_formed(*frame, "frame");
        float area = 0.0f;
        for (std::size_t t = 0; t < frame->indices.size() / 3; ++t) {
            const Vec3 n = face_normal(*frame, t);
            EXPECT_GT(n.y, 0.0f);
            Vec3 centre(0.0f);
            for (int k = 0; k < 3; ++k)
                centre += frame->vertices[frame->indices[t * 3 + k]].position;
            centre /= 3.0f;
            // Only the middle of the triangle is tested, so one that merely overlaps the hole's
            // edge could pass here; the summed area, 6400 for a hole of 60, would then come out
            // wrong. With no hole the condition is never true.
            EXPECT_FALSE(std::abs(centre.x) < c.hole * 0.5f && std::abs(centre.z) < c.hole * 0.5f)
                << "a triangle in the hole";
            area += 0.5f * glm::length(n);
        }
        EXPECT_NEAR(area, c.area, 1e-2f);
        for (const Vertex& v : frame->vertices) {
            // The coordinates span the whole square, hole or not: x = -50 gives 0 and a hole
            // corner at x = -30 gives 0.2. v falls as z grows, so +Z is the top of the texture.
            EXPECT_NEAR(v.uv.x, (v.position.x + 50.0f) / 100.0f, 1e-5f);
            EXPECT_NEAR(v.uv.y, (50.0f - v.position.z) / 100.0f, 1e-5f);
        }
    }
}

TEST(MeshTest, GridAndHeightfieldFaceUpWithMapLikeUvs) {
    const MeshPtr grid = meshes::grid_plane(100.0f, 4);
    expect_well_formed(*grid, "grid");
    // Four cells a side need 5 x 5 corners, and each cell is two triangles, or six indices.
    EXPECT_EQ(grid->vertices.size(), 25u);
    EXPECT_EQ(grid->indices.size(), 4u * 4u * 6u);
    for (std::size_t t = 0; t < grid->indices.size() / 3; ++t)
        EXPECT_GT(face_normal(*grid, t).y, 0.0f);
    EXPECT_EQ(grid->bounds_min, Vec3(-50, 0, -50));
    EXPECT_EQ(grid->bounds_max, Vec3(50, 0, 50));
    for (const Vertex& v : grid->vertices) {
        EXPECT_NEAR(v.uv.x, (v.position.x + 50.0f) / 100.0f, 1e-5f);
        EXPECT_NEAR(v.uv.y, (50.0f - v.position.z) / 100.0f, 1e-5f);
    }

    // A ramp rising along +X and a steep cliff: triangles still face up, normals lean away.
    std::vector<float> heights;
    // Row by row, four samples each: 0, 2, 4 and then the cliff at 100.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            heights.push_back(c == 3 ? 100.0f : 2.0f * static_cast<float>(c));
    const MeshPtr hf = meshes::heightfield(heights, 4, 3, 5.0f);
    expect_well_formed(*hf, "heightfield");
    for (std::size_t t = 0; t < hf->indices.size() / 3; ++t) EXPECT_GT(face_normal(*hf, t).y, 0.0f);
    EXPECT_LT(hf->vertices[1].normal.x, 0.0f);  // the slope climbs toward +X
    // Sample r * columns + c sits at (c * 5, height, r * 5), here row 2, column 3. The field
    // starts at the origin, unlike the grid, which is centred on it.
    EXPECT_EQ(hf->vertices[4 * 2 + 3].position, Vec3(15, 100, 10));
    EXPECT_EQ(hf->bounds_min, Vec3(0, 0, 0));
    EXPECT_EQ(hf->bounds_max, Vec3(15, 100, 10));
}

TEST(MeshTest, HeightfieldRejectsTooFewSamples) {
    const std::vector<float> six(6, 1.0f);
    EXPECT_TRUE(meshes::heightfield(six, 3, 3, 1.0f)->indices.empty());  // needs 9
    EXPECT_TRUE(meshes::heightfield(six, 1, 6, 1.0f)->indices.empty());
    // -3 * -2 is 6, just the number of samples, so comparing the product alone would let this
    // through.
    EXPECT_TRUE(meshes::heightfield(six, -3, -2, 1.0f)->indices.empty());
    EXPECT_TRUE(meshes::heightfield({}, 0, 0, 1.0f)->vertices.empty());
    EXPECT_EQ(meshes::heightfield(six, 3, 2, 1.0f)->indices.size(), 2u * 6u);
}

TEST(MeshTest, AppendTransformsPartsAndKeepsMirroredPartsFacingOut) {
    Mesh model;
    const MeshPtr part = meshes::box(Vec3(1));
    model.append(*part, glm::translate(Mat4(1.0f), Vec3(10, 0, 0)), Vec4(1, 0, 0, 1));
    // A wing mirrored across X, and a squashed part whose normals must stay perpendicular.
    model.append(*part, glm::scale(glm::translate(Mat4(1.0f), Vec3(-10, 0, 0)), Vec3(-1, 1, 1)));
    model.append(*part, glm::scale(Mat4(1.0f), Vec3(4, 0.25f, 1)));
    ASSERT_EQ(model.vertices.size(), 3 * part->vertices.size());
    ASSERT_EQ(model.indices.size(), 3 * part->indices.size());
    // Mirroring reverses the winding, so append has to turn those triangles round again; if it did
    // not, their faces would oppose their normals here.
    expect_well_formed(model, "composed");
    // The outer parts reach 10 + 0.5 in x. The squashed one spans only 2 by 0.125 from the middle
    // and adds nothing to the bounds.
    EXPECT_EQ(model.bounds_min, Vec3(-10.5f, -0.5f, -0.5f));
    EXPECT_EQ(model.bounds_max, Vec3(10.5f, 0.5f, 0.5f));
    EXPECT_EQ(model.vertices[0].colour, Vec4(1, 0, 0, 1));
    EXPECT_EQ(model.vertices.back().colour, Vec4(1));
    // A mesh of its own, because the outward check needs one convex shape and the composed model
    // is three apart.
    Mesh squashed;
    squashed.append(*part, glm::scale(Mat4(1.0f), Vec3(4, 0.25f, 1)));
    expect_faces_outward(squashed, Vec3(0), false, "squashed part");
    // The components of a unit vector add up to 1 only when it lies on an axis; one leaning 45
    // degrees would give 1.41.
    for (const Vertex& v : squashed.vertices)  // still axis-aligned after the squash
        EXPECT_NEAR(std::abs(v.normal.x) + std::abs(v.normal.y) + std::abs(v.normal.z), 1.0f,
                    1e-5f);

    const auto version = model.version;
    Mesh bad;
    bad.vertices.resize(3);
    bad.indices = {0, 1, 2, 0};  // a stray index that makes no triangle
    model.append(bad);
    EXPECT_EQ(model.indices.size() % 3, 0u);
    EXPECT_GT(model.version, version);
}

TEST(MeshTest, BoundsOfAnEmptyMeshAreZero) {
    Mesh m;
    // A stale value, so that the zero below must come from recompute_bounds and not from the
    // initial state.
    m.bounds_min = Vec3(5);
    m.recompute_bounds();
    EXPECT_EQ(m.bounds_min, Vec3(0));
    EXPECT_EQ(m.bounds_max, Vec3(0));
}

}  // namespace
}  // namespace ondrivel

namespace ondrivel {
namespace {

TEST(MeshTest, HeightfieldPatchesCoverTheFieldWithoutCracks) {
    // Ten cells split as 4, 4, 2 and seven as 4, 3, which makes the 3 x 2 patches expected below.
    const int columns = 11, rows = 8;  // 10 x 7 cells: patches of 4 leave short ones at the edges
    std::vector<float> heights;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) heights.push_back(std::sin(0.7f * c) * 3.0f + 0.4f * r);
    const MeshPtr field = meshes::heightfield(heights, columns, rows, 2.0f);
    const auto patches = meshes::heightfield_patches(*field, columns, rows, 4);
    ASSERT_EQ(patches.size(), 3u * 2u);
    std::size_t triangles = 0;
    // Every triangle of a patch is one of the field's, corner for corner.
    std::set<std::array<float, 9>> field_tris, patch_tris;
    // Nine floats, the three corners in index order, compared exactly. A patch therefore has to
    // copy the field's positions and start each triangle at the same corner.
    auto key = [](const Mesh& m, std::size_t t) {
        std::array<float, 9> k{};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) k[i * 3 + j] = m.vertices[m.indices[t * 3 + i]].position[j];
        return k;
    };
    for (std::size_t t = 0; t < field->indices.size() / 3; ++t) field_tris.insert(key(*field, t));
    for (const MeshPtr& p : patches) {
        expect_well_formed(*p, "patch");
        triangles += p->indices.size() / 3;
        for (std::size_t t = 0; t < p->indices.size() / 3; ++t) patch_tris.insert(key(*p, t));
        // Shared border vertices carry the field's own normals, so lighting has no seam.
        for (const Vertex& v : p->vertices) {
            // Finds the field's sample again by dividing by the spacing of 2; rounding keeps a
            // value just under a whole number from landing one sample back.
            const int c = static_cast<int>(std::lround(v.position.x / 2.0f));
            const int r = static_cast<int>(std::lround(v.position.z / 2.0f));
            EXPECT_EQ(v.normal, field->vertices[static_cast<std::size_t>(r * columns + c)].normal);
        }
    }
    // The sets drop duplicates, so equal sets alone would miss a triangle present in two patches.
    // With the counts equal too, each one appears exactly once.
    EXPECT_EQ(triangles, field->indices.size() / 3);
    EXPECT_EQ(patch_tris, field_tris);
    EXPECT_EQ(patches.front()->bounds_min.x, 0.0f);
    EXPECT_EQ(patches.front()->bounds_max.x, 8.0f);
    EXPECT_EQ(patches.back()->bounds_max.x, 20.0f);

    // Twelve columns of 8 would need 96 vertices where the field has 88, so the sizes do not fit
    // and nothing is made.
    EXPECT_TRUE(meshes::heightfield_patches(*field, columns + 1, rows, 4).empty());
    EXPECT_TRUE(meshes::heightfield_patches(*field, columns, rows, 0).empty());
}

// The patches are shared out among threads: any number of them makes the same patches, in
// the same order, to the last bit of their vertices, triangles and coarser versions.
TEST(MeshTest, HeightfieldPatchesAreTheSameWhateverTheThreads) {
    // 69 x 44 cells in patches of 16 make 5 across, the last 5 cells wide, and 3 down, the last 12
    // cells deep.
    const int columns = 70, rows = 45;  // patches of 16: short ones along two edges
    std::vector<float> heights;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            heights.push_back(40.0f * std::sin(0.21f * c) * std::cos(0.17f * r) + 0.5f * r);
    const MeshPtr field = meshes::heightfield(heights, columns, rows, 10.0f);
    // Neighbours in a row get different colours, so vertices mixed up between runs show in the
    // bytes as well.
    for (std::size_t i = 0; i < field->vertices.size(); ++i)
        field->vertices[i].colour = Vec4(0.3f, static_cast<float>(i % 7) / 7.0f, 0.6f, 1.0f);
    const auto alone = meshes::heightfield_patches(*field, columns, rows, 16, 1);
    ASSERT_EQ(alone.size(), 5u * 3u);
    // Stricter than comparing floats, since 0 and -0 differ in their bytes. The empty case is
    // taken first, because data() may then be null, which memcmp must not be given.
    auto same_bytes = [](const auto& a, const auto& b) {
        return a.size() == b.size() &&
               (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof a[0]) == 0);
    };
    for (const int threads : {2, 3, 7, 0}) {
        const auto shared = meshes::heightfield_patches(*field, columns, rows, 16, threads);
        ASSERT_EQ(shared.size(), alone.size()) << threads << " threads";
        for (std::size_t p = 0; p < alone.size(); ++p) {
            const Mesh &a = *alone[p], &b = *shared[p];
            const std::string what =
                "patch " + std::to_string(p) + ", " + std::to_string(threads) + " threads";
            EXPECT_TRUE(same_bytes(a.vertices, b.vertices)) << what;
            EXPECT_EQ(a.indices, b.indices) << what;
            EXPECT_EQ(a.bounds_min, b.bounds_min) << what;
            EXPECT_EQ(a.bounds_max, b.bounds_max) << what;
            // Both must have a coarser version or both lack one; past the next line the two
            // pointers can be followed.
            ASSERT_EQ(!a.lod, !b.lod) << what;
            if (!a.lod) continue;
            EXPECT_EQ(a.lod->indices, b.lod->indices) << what;
            EXPECT_TRUE(same_bytes(a.lod->morph, b.lod->morph)) << what;
            EXPECT_EQ(std::memcmp(a.lod->inner, b.lod->inner, sizeof a.lod->inner), 0) << what;
            EXPECT_EQ(std::memcmp(a.lod->sides, b.lod->sides, sizeof a.lod->sides), 0) << what;
            EXPECT_EQ(a.lod->inner_levels, b.lod->inner_levels) << what;
        }
    }
}

}  // namespace
}  // namespace ondrivel
