// The GL renderer drawing real frames into a window (needs a display: run under xvfb-run).

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>

#include "support/window_fixture.h"

namespace ondrivel {
namespace {

constexpr int kWidth = 320, kHeight = 180;

class WindowRenderTest : public test::WindowTest {
  protected:
    WindowRenderTest() : WindowTest(kWidth, kHeight) {}

    Camera& camera(Vec3 position = Vec3(0), Vec3 euler = Vec3(0), float depth = 0.0f) {
        auto& o = engine->create_object("Camera");
        o.transform().set_position(position);
        o.transform().set_euler_angles(euler);
        auto& c = o.add_component<Camera>();
        c.depth = depth;
        c.background = Vec4(0, 0, 0, 1);
        return c;
    }
    MaterialPtr flat(Vec4 colour) {
        auto m = std::make_shared<Material>();
        m->colour = colour;
        m->unlit = true;
        return m;
    }
    GameObject& thing(MeshPtr mesh, MaterialPtr mat, Vec3 position, Vec3 euler = Vec3(0)) {
        auto& o = engine->create_object("Thing");
        o.transform().set_position(position);
        o.transform().set_euler_angles(euler);
        o.add_component<MeshRenderer>(std::move(mesh), std::move(mat));
        return o;
    }
    // Pixel (x, y) with y from the top, as 0..1.
    static Vec4 at(const Image& img, int x, int y) { return img.pixel(x, y); }
    static void expect_near(Vec4 got, Vec4 want, const std::string& where, float tol = 0.03f) {
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(got[c], want[c], tol) << where << " channel " << c;
    }
};

TEST_F(WindowRenderTest, PlusXIsOnTheRightAndPlusYAtTheTop) {
    camera();
    thing(meshes::box(Vec3(2)), flat(Vec4(1, 0, 0, 1)), Vec3(4, 0, 10));
    thing(meshes::box(Vec3(2)), flat(Vec4(0, 0, 1, 1)), Vec3(-4, 0, 10));
    thing(meshes::box(Vec3(2)), flat(Vec4(0, 1, 0, 1)), Vec3(0, 3, 10));
    const Image img = draw();
    ASSERT_EQ(img.width, kWidth);
    // 60 degrees vertical over 180 pixels: x = 4 at depth 10 lands about 62 pixels right.
    expect_near(at(img, kWidth / 2 + 62, kHeight / 2), Vec4(1, 0, 0, 1), "right");
    expect_near(at(img, kWidth / 2 - 62, kHeight / 2), Vec4(0, 0, 1, 1), "left");
    expect_near(at(img, kWidth / 2, kHeight / 2 - 47), Vec4(0, 1, 0, 1), "top");
    expect_near(at(img, kWidth / 2, kHeight / 2 + 47), Vec4(0, 0, 0, 1), "below is empty");
}

TEST_F(WindowRenderTest, OnlyTheOutsideOfASolidIsDrawnAndSkyDomesFromWithin) {
    camera().background = Vec4(0.5f, 0.5f, 0.5f, 1);
    // Inside a box every face looks away: culled, so the background shows.
    auto& box = thing(meshes::box(Vec3(50)), flat(Vec4(1, 0, 0, 1)), Vec3(0));
    expect_near(at(draw(), kWidth / 2, kHeight / 2), Vec4(0.5f, 0.5f, 0.5f, 1), "inside a box");
    // Double sided, the inside shows.
    box.get_component<MeshRenderer>()->material->double_sided = true;
    expect_near(at(draw(), kWidth / 2, kHeight / 2), Vec4(1, 0, 0, 1), "double sided");
    // Lit, the inside is lit as its own side: the far wall faces a light shining along +Z.
    auto& sun = engine->create_object("Sun");
    auto& light = sun.add_component<Light>();
    light.colour = Vec3(0.5f);
    engine->create_object("Look").add_component<RenderSettings>().ambient = Vec3(0.25f);
    engine->find("Look")->get_component<RenderSettings>()->fog = false;
    box.get_component<MeshRenderer>()->material->unlit = false;
    expect_near(at(draw(), kWidth / 2, kHeight / 2), Vec4(0.25f * 0.8f + 0.5f, 0, 0, 1),
                "lit inside");
    sun.transform().set_euler_angles(Vec3(0, 180, 0));  // now from behind that wall
    expect_near(at(draw(), kWidth / 2, kHeight / 2), Vec4(0.25f * 0.8f, 0, 0, 1), "ambient only");
    box.set_active(false);
    thing(meshes::sky_dome(100.0f), flat(Vec4(0, 0.5f, 1, 1)), Vec3(0));
    const Image sky = draw();
    expect_near(at(sky, 5, 5), Vec4(0, 0.5f, 1, 1), "dome corner");
    expect_near(at(sky, kWidth / 2, kHeight / 2), Vec4(0, 0.5f, 1, 1), "dome centre");
}

TEST_F(WindowRenderTest, CamerasDrawInDepthOrderWithTheirClearModesAndViewports) {
    // Drawn first and then painted over entirely: no blue may be left.
    camera(Vec3(0), Vec3(0), -5.0f).background = Vec4(0, 0, 1, 1);
    camera(Vec3(0), Vec3(0), 0.0f).background = Vec4(1, 0, 0, 1);
    Camera& overlay = camera(Vec3(0, 100, 0), Vec3(0), 3.0f);
    overlay.clear_mode = ClearMode::DepthOnly;
    overlay.viewport = ViewportRect{0.5f, 0.0f, 0.5f, 1.0f};
    overlay.culling_mask = 1u << 4;
    auto& seen_by_overlay = thing(meshes::box(Vec3(4)), flat(Vec4(0, 1, 0, 1)), Vec3(0, 100, 10));
    seen_by_overlay.set_layer(4);
    const Image img = draw();
    expect_near(at(img, kWidth / 4, kHeight / 2), Vec4(1, 0, 0, 1), "left: main camera's clear");
    expect_near(at(img, kWidth * 3 / 4, kHeight / 2), Vec4(0, 1, 0, 1), "right: overlay's box");
    expect_near(at(img, kWidth / 2 + 5, 5), Vec4(1, 0, 0, 1), "overlay cleared depth only");
    // The main camera sees layer 4 too, but the box is 100 up from it: nothing green on the left.
    for (int x = 0; x < kWidth / 2; x += 8) EXPECT_LT(at(img, x, kHeight / 2).y, 0.1f) << x;
}

TEST_F(WindowRenderTest, WhatNoCameraCoversIsBlackNotLastFramesPicture) {
    Camera& cam = camera();
    cam.background = Vec4(1, 0, 0, 1);
    draw();
    draw();  // both buffers have held a red picture
    cam.viewport = ViewportRect{0.0f, 0.0f, 0.5f, 1.0f};
    const Image img = draw();
    expect_near(at(img, kWidth / 4, kHeight / 2), Vec4(1, 0, 0, 1), "inside the viewport");
    expect_near(at(img, kWidth * 3 / 4, kHeight / 2), Vec4(0, 0, 0, 1), "outside every viewport");
    cam.clear_mode = ClearMode::DepthOnly;  // a first camera that keeps colour keeps black
    cam.viewport = ViewportRect{};
    expect_near(at(draw(), kWidth / 4, kHeight / 2), Vec4(0, 0, 0, 1), "depth-only first camera");
}

TEST_F(WindowRenderTest, LayerDistancesAndMasksHideThingsOnScreen) {
    Camera& cam = camera();
    cam.layer_cull_distances[6] = 20.0f;
    cam.culling_mask = ~(1u << 7);
    thing(meshes::box(Vec3(2)), flat(Vec4(1, 1, 0, 1)), Vec3(-3, 0, 30)).set_layer(6);  // too far
    thing(meshes::box(Vec3(2)), flat(Vec4(1, 1, 0, 1)), Vec3(3, 0, 15)).set_layer(6);
    thing(meshes::box(Vec3(2)), flat(Vec4(1, 0, 1, 1)), Vec3(0, 0, 10)).set_layer(7);  // masked
    const Image img = draw();
    expect_near(at(img, kWidth / 2 - 17, kHeight / 2), Vec4(0, 0, 0, 1), "culled by distance");
    expect_near(at(img, kWidth / 2 + 31, kHeight / 2), Vec4(1, 1, 0, 1), "within its distance");
    expect_near(at(img, kWidth / 2, kHeight / 2), Vec4(0, 0, 0, 1), "masked layer");
}

TEST_F(WindowRenderTest, SeeThroughMaterialsBlendOverTheSolidWorld) {
    camera();
    // Created first and nearer, but drawn after the wall behind it.
    thing(meshes::box(Vec3(4, 4, 0.2f)), flat(Vec4(1, 0, 0, 0.5f)), Vec3(0, 0, 8));
    thing(meshes::box(Vec3(40, 40, 1)), flat(Vec4(1, 1, 1, 1)), Vec3(0, 0, 20));
    const Image img = draw();
    expect_near(at(img, kWidth / 2, kHeight / 2), Vec4(1, 0.5f, 0.5f, 1), "blended", 0.04f);
    expect_near(at(img, 10, 10), Vec4(1, 1, 1, 1), "wall alone");
}

TEST_F(WindowRenderTest, TexturesHonourOffsetAndChangedPixelsAreUploadedAgain) {
    camera();
    auto mat = flat(Vec4(1));
    mat->main_texture = textures::stripes(8, Vec4(1, 0, 0, 1), Vec4(0, 0, 1, 1), 2, true);
    mat->main_texture->smooth = false;
    // A box face toward the camera: its texture runs left to right on screen.
    thing(meshes::box(Vec3(8, 8, 1)), mat, Vec3(0, 0, 10), Vec3(0, 180, 0));
    Image img = draw();
    expect_near(at(img, kWidth / 2 - 30, kHeight / 2), Vec4(1, 0, 0, 1), "left stripe");
    expect_near(at(img, kWidth / 2 + 30, kHeight / 2), Vec4(0, 0, 1, 1), "right stripe");
    mat->texture_offset = Vec2(0.5f, 0.0f);
    img = draw();
    expect_near(at(img, kWidth / 2 - 30, kHeight / 2), Vec4(0, 0, 1, 1), "shifted left");
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) mat->main_texture->set_pixel(x, y, Vec4(0, 1, 0, 1));
    mat->main_texture->touch();
    img = draw();
    expect_near(at(img, kWidth / 2 - 30, kHeight / 2), Vec4(0, 1, 0, 1), "new pixels");
}

TEST_F(WindowRenderTest, SmoothTexturesWithoutMipmapsDrawEnlargedAndShrunk) {
    camera();
    auto mat = flat(Vec4(1));
    mat->main_texture = textures::checker(64, Vec4(1, 0, 0, 1), Vec4(1, 1, 0, 1), 2);
    mat->main_texture->smooth = true;
    mat->main_texture->mipmaps = false;
    // Red and yellow cells: textured, the red channel is full and the blue empty; a texture
    // the driver found incomplete would draw black.
    auto& face = thing(meshes::box(Vec3(8, 8, 1)), mat, Vec3(0, 0, 10), Vec3(0, 180, 0));
    for (float depth : {10.0f, 600.0f}) {  // enlarged, then shrunk to a few pixels
        face.transform().set_position(Vec3(0, 0, depth));
        const Vec4 c = at(draw(), kWidth / 2, kHeight / 2);
        EXPECT_GT(c.x, 0.9f) << depth;
        EXPECT_LT(c.z, 0.1f) << depth;
    }
}

TEST_F(WindowRenderTest, DynamicMeshesAreStreamedWhenTheirVersionChanges) {
    camera();
    auto mesh = meshes::box(Vec3(2));
    mesh->dynamic = true;
    thing(mesh, flat(Vec4(1)), Vec3(0, 0, 10));
    expect_near(at(draw(), kWidth / 2, kHeight / 2), Vec4(1, 1, 1, 1), "first upload");
    for (Vertex& v : mesh->vertices) v.colour = Vec4(0, 1, 1, 1);
    mesh->touch();
    expect_near(at(draw(), kWidth / 2, kHeight / 2), Vec4(0, 1, 1, 1), "streamed");
    for (Vertex& v : mesh->vertices) v.position += Vec3(4, 0, 0);
    mesh->recompute_bounds();
    mesh->touch();
    const Image moved = draw();
    expect_near(at(moved, kWidth / 2, kHeight / 2), Vec4(0, 0, 0, 1), "moved away");
    expect_near(at(moved, kWidth / 2 + 62, kHeight / 2), Vec4(0, 1, 1, 1), "moved here");
}

TEST_F(WindowRenderTest, TheUiIsDrawnLastInWindowPixelsFromTheTopLeft) {
    camera().background = Vec4(0, 0, 0, 1);
    thing(meshes::box(Vec3(40, 40, 1)), flat(Vec4(0, 0, 1, 1)), Vec3(0, 0, 10));
    UiDrawList list;
    auto quad = [](Vec2 a, Vec2 b, Vec4 colour) {
        UiBatch batch;
        const UiVertex v00{a, Vec2(0, 0), colour}, v10{Vec2(b.x, a.y), Vec2(1, 0), colour};
        const UiVertex v11{b, Vec2(1, 1), colour}, v01{Vec2(a.x, b.y), Vec2(0, 1), colour};
        batch.vertices = {v00, v10, v11, v00, v11, v01};
        return batch;
    };
    list.batches.push_back(quad(Vec2(0, 0), Vec2(40, 30), Vec4(1, 1, 0, 1)));
    list.batches.push_back(quad(Vec2(20, 0), Vec2(40, 30), Vec4(1, 0, 0, 0.5f)));  // over the first
    // Font-style batch: coverage in red. Left half of the atlas empty, right half full.
    UiBatch text = quad(Vec2(100, 100), Vec2(140, 120), Vec4(0, 1, 0, 1));
    text.texture = std::make_shared<Image>("atlas", 2, 1);
    text.texture->set_pixel(0, 0, Vec4(0, 1, 1, 1));
    text.texture->set_pixel(1, 0, Vec4(1, 0, 0, 1));
    text.texture->smooth = false;
    text.alpha_texture = true;
    list.batches.push_back(text);
    Vec2 asked(0);
    session->renderer().set_ui_source([&](Vec2 size) {
        asked = size;
        return &list;
    });
    const Image img = draw();
    EXPECT_EQ(asked, Vec2(kWidth, kHeight));
    expect_near(at(img, 10, 10), Vec4(1, 1, 0, 1), "top-left quad");
    expect_near(at(img, 30, 10), Vec4(1, 0.5f, 0, 1), "later batch over it", 0.04f);
    expect_near(at(img, 10, 40), Vec4(0, 0, 1, 1), "3D picture under the UI");
    expect_near(at(img, 110, 110), Vec4(0, 0, 1, 1), "no coverage: nothing drawn");
    expect_near(at(img, 130, 110), Vec4(0, 1, 0, 1), "full coverage: the batch colour");
}

// Without multisampling and with it (the kept picture then goes in after the resolve).
class WindowKeptPictureTest : public WindowRenderTest, public ::testing::WithParamInterface<int> {};

TEST_P(WindowKeptPictureTest, ACameraWithARedrawIntervalShowsItsKeptPictureBetweenRedraws) {
    const int samples = GetParam();
    session->renderer().set_multisample(samples);
    camera();  // the whole window, black
    // A second camera in the right half, drawn anew every third frame.
    Camera& side = camera(Vec3(0), Vec3(0), 1.0f);
    side.viewport = {0.5f, 0.0f, 0.5f, 1.0f};
    side.redraw_interval = 3;
    GameObject& box = thing(meshes::box(Vec3(3)), flat(Vec4(1, 0, 0, 1)), Vec3(0, 0, 10));
    // The main camera's world shows left of it.
    thing(meshes::box(Vec3(1)), flat(Vec4(0, 0, 1, 1)), Vec3(-4, 0, 10));
    const Vec4 red(1, 0, 0, 1), green(0, 1, 0, 1), blue(0, 0, 1, 1);
    const int x = kWidth * 3 / 4, y = kHeight / 2, left = kWidth / 2 - 62;
    const Image first = draw();
    ASSERT_EQ(session->renderer().multisample(), samples);
    expect_near(at(first, x, y), red, "first frame: drawn");
    expect_near(at(first, left, y), blue, "the world beside it");
    box.get_component<MeshRenderer>()->material = flat(green);
    expect_near(at(draw(), x, y), red, "second frame: the kept picture");
    const Image third = draw();
    expect_near(at(third, x, y), red, "third frame: the kept picture");
    expect_near(at(third, left, y), blue, "the world beside it, drawn every frame");
    expect_near(at(draw(), x, y), green, "fourth frame: drawn anew");
    // Switched off and on again, it draws at once rather than show an old picture.
    side.set_enabled(false);
    box.get_component<MeshRenderer>()->material = flat(red);
    draw();
    side.set_enabled(true);
    expect_near(at(draw(), x, y), red, "back on: drawn");
}

INSTANTIATE_TEST_SUITE_P(Samples, WindowKeptPictureTest, ::testing::Values(0, 4));

TEST_F(WindowRenderTest, FogPerPixelMatchesFogPerVertexOnAFinelyCutSurface) {
    camera(Vec3(0, 10, 0), Vec3(5, 0, 0));
    auto& look = engine->create_object("Look").add_component<RenderSettings>();
    look.fog_start = 20.0f;
    look.fog_end = 120.0f;
    look.fog_colour = Vec3(1.0f, 1.0f, 1.0f);
    look.ambient = Vec3(1.0f);
    auto coarse = flat(Vec4(0, 0, 0.5f, 1));
    coarse->unlit = false;
    coarse->fog_per_pixel = true;
    auto fine = flat(Vec4(0, 0, 0.5f, 1));
    fine->unlit = false;
    // Left half two triangles with fog per pixel, right half a fine grid with fog per vertex.
    thing(meshes::grid_plane(200.0f, 1), coarse, Vec3(-100.0f, 0.0f, 100.0f));
    thing(meshes::grid_plane(200.0f, 100), fine, Vec3(100.0f, 0.0f, 100.0f));
    const Image img = draw();
    for (int y = kHeight / 2 + 4; y < kHeight; y += 20) {
        const Vec4 left = at(img, kWidth / 2 - 4, y), right = at(img, kWidth / 2 + 4, y);
        expect_near(left, right, "row " + std::to_string(y), 0.04f);
    }
    // And the fog does vary down the picture (near water is not fogged like far water).
    EXPECT_GT(at(img, 40, kHeight / 2 + 4).x - at(img, 40, kHeight - 4).x, 0.2f);
}

TEST_F(WindowRenderTest, TerrainBlendsIntoItsCoarserStepSoTheSwitchDoesNotPop) {
    // A rough patch, coloured by height, seen from just inside and just past the distance
    // where its inner grid goes to every second vertex.
    const int n = 33;
    std::vector<float> heights;
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c)
            heights.push_back(20.0f * std::sin(0.9f * static_cast<float>(c)) *
                              std::cos(0.7f * static_cast<float>(r)));
    const MeshPtr field = meshes::heightfield(heights, n, n, 10.0f);
    for (Vertex& v : field->vertices)
        v.colour = Vec4(0.5f + v.position.y / 40.0f, 0.5f - v.position.y / 40.0f, 0.2f, 1.0f);
    const auto patches = meshes::heightfield_patches(*field, n, n, 32);
    ASSERT_EQ(patches.size(), 1u);
    PatchLod& lod = *patches.front()->lod;
    auto look = flat(Vec4(1.0f));
    thing(patches.front(), look, Vec3(0.0f));
    Camera& cam = camera();
    const Vec3 eye(160.0f, 150.0f, -120.0f);
    cam.transform().set_position(eye);
    cam.transform().look_at(Vec3(160.0f, 0.0f, 160.0f));
    const float d = glm::length(glm::clamp(eye, lod.bounds_min, lod.bounds_max) - eye);
    lod.distances[1] = 1e5f;
    // Mean difference between the pictures on either side of the switch.
    auto pop = [&](float band) {
        lod.morph_band = band;
        lod.distances[0] = d + 0.01f;
        const Image before = draw();
        lod.distances[0] = d - 0.01f;
        const Image after = draw();
        const std::vector<std::uint8_t>&a = before.rgba(), &b = after.rgba();
        double sum = 0.0;
        for (std::size_t i = 0; i < a.size(); ++i)
            sum += std::abs(static_cast<int>(a[i]) - static_cast<int>(b[i]));
        return sum / static_cast<double>(a.size()) / 255.0;
    };
    const double sudden = pop(0.0f), blended = pop(0.3f);
    EXPECT_GT(sudden, 0.005) << "the coarser step does look different";
    EXPECT_LT(blended, 0.1 * sudden) << sudden;
}

TEST_F(WindowRenderTest, WhatGlHasOnlyGlKeepsAndEveryFrameStillShowsIt) {
    camera().background = Vec4(0, 0, 0, 1);
    // A terrain patch drawn only: its vertices, morph targets and coarse indices go at its
    // first upload; its own indices and bounds stay, and it draws as before.
    std::vector<float> heights(9 * 9, 0.0f);
    auto field = meshes::heightfield(heights, 9, 9, 1.0f);
    auto patches = meshes::heightfield_patches(*field, 9, 9, 8);
    ASSERT_EQ(patches.size(), 1u);
    MeshPtr patch = patches[0];
    patch->drawn_only = true;
    const std::size_t indices = patch->indices.size();
    ASSERT_FALSE(patch->lod->morph.empty());
    thing(patch, flat(Vec4(0, 1, 0, 1)), Vec3(-4, -3, 6), Vec3(-60, 0, 0));
    // A picture made in code lets its pixels go once GL has them.
    int draws = 0;
    auto picture = Image::deferred("late", 4, 4, [&draws](Image& i) {
        ++draws;
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) i.set_pixel(x, y, Vec4(1, 0, 0, 1));
    });
    auto look = flat(Vec4(1));
    look->main_texture = picture;
    thing(meshes::box(Vec3(1)), look, Vec3(2, 0, 6));
    const Image first = draw();
    EXPECT_TRUE(patch->vertices.empty());
    EXPECT_TRUE(patch->lod->morph.empty());
    EXPECT_TRUE(patch->lod->indices.empty());
    EXPECT_EQ(patch->indices.size(), indices);
    EXPECT_EQ(draws, 1);
    const Image second = draw();
    EXPECT_EQ(first.rgba(), second.rgba()) << "the next frame shows the same";
    expect_near(at(second, kWidth / 2 + 54, kHeight / 2), Vec4(1, 0, 0, 1), "the picture");
    bool ground = false;
    for (int y = 0; y < kHeight && !ground; ++y)
        for (int x = 0; x < kWidth / 2 && !ground; ++x) ground = at(second, x, y).y > 0.9f;
    EXPECT_TRUE(ground) << "the patch";
    EXPECT_EQ(draws, 1) << "nothing needed its pixels again";
    expect_near(picture->pixel(1, 1), Vec4(1, 0, 0, 1), "asked for, they are made again");
    EXPECT_EQ(draws, 2);
}

}  // namespace
}  // namespace ondrivel
