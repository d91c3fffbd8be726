#include <gtest/gtest.h>

#include "platform/render.h"

namespace ondrivel {
namespace {

void expect_colour(Vec4 got, Vec4 want, const char* what) {
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(got[c], want[c], 1.0f / 255.0f) << what;
}

TEST(ImageTest, PixelsRoundTripAndOutOfRangeIsHarmless) {
    Image img("t", 3, 2);
    ASSERT_EQ(img.rgba.size(), 3u * 2u * 4u);
    img.set_pixel(2, 1, Vec4(1, 0.5f, 0, 0.25f));
    expect_colour(img.pixel(2, 1), Vec4(1, 0.5f, 0, 0.25f), "set");
    img.set_pixel(3, 0, Vec4(0));
    img.set_pixel(-1, 0, Vec4(0));
    img.set_pixel(0, 0, Vec4(2, -1, 0.5f, 1));  // clamped
    expect_colour(img.pixel(0, 0), Vec4(1, 0, 0.5f, 1), "clamped");
    EXPECT_EQ(img.pixel(0, 5), Vec4(0));
    img.rgba.resize(4);  // shorter than the size claims
    img.set_pixel(2, 1, Vec4(0));
    EXPECT_EQ(img.pixel(2, 1), Vec4(0));
    Image negative("n", -4, 3);
    EXPECT_EQ(negative.width, 0);
    EXPECT_TRUE(negative.rgba.empty());
}

TEST(TextureTest, GeneratedPatternsHaveTheirColoursWhereExpected) {
    const Vec4 a(1, 0, 0, 1), b(0, 0, 1, 1);
    const auto grad = textures::vertical_gradient(64, a, b);
    expect_colour(grad->pixel(0, 0), a, "gradient top");
    expect_colour(grad->pixel(1, 63), b, "gradient bottom");
    expect_colour(grad->pixel(0, 32), glm::mix(a, b, 32.0f / 63.0f), "gradient middle");
    EXPECT_FALSE(grad->repeat);

    const auto horizontal = textures::stripes(8, a, b, 4);
    expect_colour(horizontal->pixel(7, 0), a, "row 0");
    expect_colour(horizontal->pixel(0, 2), b, "row 2");
    const auto vertical = textures::stripes(8, a, b, 2, true);
    expect_colour(vertical->pixel(3, 7), a, "column 3");
    expect_colour(vertical->pixel(4, 0), b, "column 4");

    const auto check = textures::checker(8, a, b, 2);
    expect_colour(check->pixel(0, 0), a, "checker 0,0");
    expect_colour(check->pixel(4, 0), b, "checker 4,0");
    expect_colour(check->pixel(4, 4), a, "checker 4,4");

    const auto solid = textures::solid(Vec4(0.2f, 0.4f, 0.6f, 1), 0);
    EXPECT_EQ(solid->width, 1);  // clamped to a real size
    expect_colour(solid->pixel(0, 0), Vec4(0.2f, 0.4f, 0.6f, 1), "solid");
}

TEST(TextureTest, NoiseIsSeededSpansItsRangeAndTiles) {
    const Vec4 dark(0, 0, 0, 1), light(1, 1, 1, 1);
    const auto n1 = textures::noise(64, dark, light, 7);
    const auto n2 = textures::noise(64, dark, light, 7);
    const auto n3 = textures::noise(64, dark, light, 8);
    EXPECT_EQ(n1->rgba, n2->rgba);
    EXPECT_NE(n1->rgba, n3->rgba);
    float lo = 1, hi = 0, seam = 0, inner = 0;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            lo = std::min(lo, n1->pixel(x, y).x);
            hi = std::max(hi, n1->pixel(x, y).x);
        }
        // Across the wrap the step is no larger than between neighbours inside.
        seam += std::abs(n1->pixel(63, y).x - n1->pixel(0, y).x);
        inner += std::abs(n1->pixel(31, y).x - n1->pixel(32, y).x);
    }
    EXPECT_GE(lo, 0.0f);
    EXPECT_LE(hi, 1.0f);
    EXPECT_GT(hi - lo, 0.3f);
    EXPECT_LT(seam, 3.0f * inner + 0.5f);
}

TEST(MaterialTest, NamedTexturesAndTheMainTextureShareOneLookup) {
    Material m;
    const auto grass = textures::solid(Vec4(0, 1, 0, 1));
    const auto rock = textures::solid(Vec4(0.5f));
    m.set_texture("_MainTex", grass);
    m.set_texture("_Texture01", rock);
    EXPECT_EQ(m.main_texture, grass);
    EXPECT_EQ(m.texture("_MainTex"), grass);
    EXPECT_EQ(m.texture("_Texture01"), rock);
    EXPECT_EQ(m.texture("_BumpMap"), nullptr);
    m.set_texture("_Texture01", nullptr);
    EXPECT_EQ(m.texture("_Texture01"), nullptr);
    EXPECT_TRUE(m.textures.empty());
    m.set_texture("_MainTex", nullptr);
    EXPECT_EQ(m.main_texture, nullptr);
}

}  // namespace
}  // namespace ondrivel
