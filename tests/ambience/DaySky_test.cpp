/*
 * Reads the texels of a painted day sky back and checks the blue overhead, the haze, the sun's
 * place, the share of cloud and that the number of threads changes no texel. The picture is twice
 * as wide as it is high, with the zenith in row 0 and the horizon at half height. Cloud is
 * measured by holding a cloudy picture against a clear one of the same look and size.
 */
#include "ambience/DaySky.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ondrivel {
namespace {

// Share of the texels above the horizon that are cloud: much whiter than the clear sky there.
float cloud_share(const Image& img, const Image& clear) {
    // n grows in the inner loop's step, so it ends as the number of texels in the upper half, and
    // the result lies between 0 and 1. One pair of indices reads both pictures, so they must be
    // the same size.
    int clouds = 0, n = 0;
    for (int y = 0; y < img.height / 2; ++y)
        for (int x = 0; x < img.width; ++x, ++n)
            if (img.pixel(x, y).x > clear.pixel(x, y).x + 0.15f) ++clouds;
    return static_cast<float>(clouds) / static_cast<float>(n);
}

TEST(DaySkyTest, BlueAboveHazeAtAndBelowTheHorizonAndTheSunWhereItWasAsked) {
    DaySkyLook look;
    look.toward_sun = glm::normalize(Vec3(0.5f, 0.6f, -0.6f));
    look.cloud_cover = 0.0f;
    const auto img = paint_day_sky(look, 256);
    ASSERT_EQ(img->width, 256);
    ASSERT_EQ(img->height, 128);
    EXPECT_FALSE(img->repeat) << "v must not wrap from zenith to nadir";
    const Vec4 zenith = img->pixel(img->width / 2, 0);
    EXPECT_GT(zenith.z, zenith.x + 0.3f) << "deep blue overhead";
    for (int x = 0; x < img->width; x += 16) {
        const Vec4 below = img->pixel(x, img->height * 3 / 4);
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(below[c], look.horizon[c], 1.0f / 255.0f) << x;
    }
    // The texel that looks at the sun is its white disc.
    const float v = std::acos(look.toward_sun.y) / 3.14159265f;
    // atan2 over a full turn gives -0.5 to 0.5; adding 1 keeps it positive for fmod below. Here it
    // is 1.389, which wraps to 0.389, column 99 of 256.
    const float u = std::atan2(look.toward_sun.x, look.toward_sun.z) / 6.2831853f + 1.0f;
    const Vec4 sun = img->pixel(static_cast<int>(std::fmod(u, 1.0f) * img->width),
                                static_cast<int>(v * img->height));
    EXPECT_GT(std::min({sun.x, sun.y, sun.z}), 0.93f);
    for (int y = 0; y < img->height / 2; y += 4)
        for (int x = 0; x < img->width; x += 4) {
            const Vec3 d = day_sky_direction((x + 0.5f) / 256.0f, (y + 0.5f) / 128.0f);
            // Left out are texels within about 37 degrees of the sun and lower than about 9
            // degrees, where glow or haze may whiten the blue.
            if (glm::dot(d, look.toward_sun) > 0.8f || d.y < 0.15f) continue;
            ASSERT_GT(img->pixel(x, y).z, img->pixel(x, y).x + 0.12f)
                << "clear blue " << x << "," << y;
        }
    // The picture meets itself where u wraps round.
    for (int y = 0; y < img->height; y += 8)
        EXPECT_LT(glm::length(img->pixel(0, y) - img->pixel(img->width - 1, y)), 0.08f) << y;
}

TEST(DaySkyTest, CloudCoverDecidesHowMuchOfTheSkyIsCloud) {
    DaySkyLook look;
    look.cloud_cover = 0.0f;
    const auto clear = paint_day_sky(look, 256);
    look.cloud_cover = 0.45f;
    const float fair = cloud_share(*paint_day_sky(look, 256), *clear);
    EXPECT_GT(fair, 0.05f);
    EXPECT_LT(fair, 0.6f) << "blue between the clouds";
    look.cloud_cover = 0.9f;
    EXPECT_GT(cloud_share(*paint_day_sky(look, 256), *clear), fair + 0.1f);
}

TEST(DaySkyTest, SharedOutAmongThreadsItPaintsTheSamePicture) {
    DaySkyLook look;
    look.cloud_cover = 0.6f;
    const auto alone = paint_day_sky(look, 256, 1);
    // More threads than the rows divide evenly by, so each takes rows at its own offset.
    for (int threads : {2, 3, 7}) {
        const auto shared = paint_day_sky(look, 256, threads);
        EXPECT_TRUE(shared->rgba() == alone->rgba()) << threads << " threads";
    }
}

}  // namespace
}  // namespace ondrivel
