#include "ambience/DaySky.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace ondrivel {

namespace {

constexpr float kPi = 3.14159265358979f;

float hash(int x, int y, std::uint32_t seed) {
    std::uint32_t h = static_cast<std::uint32_t>(x) * 0x8da6b343u ^
                      static_cast<std::uint32_t>(y) * 0xd8163841u ^ seed * 0xcb1ab31fu;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return static_cast<float>(h & 0xffffffu) / static_cast<float>(0xffffffu);
}

float smooth(float t) {
    return t * t * (3.0f - 2.0f * t);
}

float value_noise(float x, float y, std::uint32_t seed) {
    const float fx = std::floor(x), fy = std::floor(y);
    const int x0 = static_cast<int>(fx), y0 = static_cast<int>(fy);
    const float tx = smooth(x - fx), ty = smooth(y - fy);
    const float a = hash(x0, y0, seed), b = hash(x0 + 1, y0, seed);
    const float c = hash(x0, y0 + 1, seed), d = hash(x0 + 1, y0 + 1, seed);
    return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

// Four octaves, 0..1; `detail` fades the finest ones where they would only shimmer.
float clouds_at(float x, float y, std::uint32_t seed, float detail) {
    float sum = 0.0f, weight = 0.0f, amp = 1.0f, freq = 1.0f;
    for (int octave = 0; octave < 4; ++octave) {
        const float a = octave < 2 ? amp : amp * detail;
        sum += a * value_noise(x * freq + 17.3f * static_cast<float>(octave),
                               y * freq - 9.1f * static_cast<float>(octave),
                               seed + static_cast<std::uint32_t>(octave));
        weight += a;
        amp *= 0.5f;
        freq *= 2.03f;
    }
    return sum / weight;
}

float smoothstep(float a, float b, float x) {
    return smooth(std::clamp((x - a) / (b - a), 0.0f, 1.0f));
}

}  // namespace

Vec3 day_sky_direction(float u, float v) {
    const float phi = kPi * v, theta = 2.0f * kPi * u;
    return Vec3(std::sin(phi) * std::sin(theta), std::cos(phi), std::sin(phi) * std::cos(theta));
}

namespace {
void paint_sky(Image* img, const DaySkyLook& look, int threads) {
    const int width = img->width, height = img->height;
    const Vec3 sun = glm::length(look.toward_sun) > 0.0f ? glm::normalize(look.toward_sun)
                                                         : Vec3(0.0f, 1.0f, 0.0f);
    const float threshold = 1.0f - std::clamp(look.cloud_cover, 0.0f, 1.0f) * 0.62f - 0.2f;
    const Vec3 sun_colour(1.0f, 0.96f, 0.86f);
    const Vec3 cloud_lit(0.98f, 0.98f, 0.97f);
    const Vec3 cloud_shade(0.7f, 0.74f, 0.8f);
    // Round the vertical axis, once per column.
    std::vector<Vec2> around(static_cast<std::size_t>(width));
    for (int x = 0; x < width; ++x) {
        const Vec3 d =
            day_sky_direction((static_cast<float>(x) + 0.5f) / static_cast<float>(width), 0.5f);
        around[static_cast<std::size_t>(x)] = Vec2(d.x, d.z);
    }
    const Vec4 haze(glm::clamp(look.horizon, Vec3(0.0f), Vec3(1.0f)), 1.0f);
    // Every texel on its own, so the rows are shared out among threads.
    img->paint_rows(
        [&](int y) {
            const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(height);
            const float ring = std::sin(kPi * v), height_y = std::cos(kPi * v);
            for (int x = 0; x < width; ++x) {
                if (height_y < 0.0f) {
                    img->set_pixel(x, y, haze);
                    continue;
                }
                const Vec2 a = around[static_cast<std::size_t>(x)];
                const Vec3 d(a.x * ring, height_y, a.y * ring);
                const float up = std::max(d.y, 0.0f);
                // Pale near the horizon, deepening quickly above it.
                Vec3 c = glm::mix(look.horizon, look.zenith, std::pow(up, 0.45f));
                const float to_sun = std::acos(std::clamp(glm::dot(d, sun), -1.0f, 1.0f));
                const float glow =
                    0.45f * std::exp(-to_sun / 0.18f) + 0.25f * std::exp(-to_sun / 0.6f);
                c = glm::mix(c, sun_colour, std::min(glow, 1.0f));
                if (d.y > 0.015f) {
                    // A flat layer of cloud: where this ray meets it, in units of the layer's
                    // height.
                    const float lift = d.y + 0.06f;
                    const float px = d.x / lift * 1.4f, pz = d.z / lift * 1.4f;
                    const float detail = smoothstep(0.05f, 0.3f, d.y);
                    const float n = clouds_at(px, pz, look.seed, detail);
                    float cover = smoothstep(threshold, threshold + 0.16f, n);
                    cover *= smoothstep(0.015f, 0.16f, d.y);  // thin out toward the horizon haze
                    const float thick = smoothstep(threshold + 0.08f, threshold + 0.4f, n);
                    Vec3 cloud = glm::mix(cloud_lit, cloud_shade, thick * 0.75f);
                    cloud = glm::mix(cloud, sun_colour, std::min(1.0f, 2.0f * glow) * 0.5f);
                    // Far clouds take on the haze.
                    cloud = glm::mix(look.horizon, cloud, smoothstep(0.0f, 0.35f, d.y));
                    c = glm::mix(c, cloud, cover * 0.95f);
                }
                // The disc over everything, its edge softened over a texel or two.
                const float texel = 2.0f * kPi / static_cast<float>(width);
                const float disc =
                    1.0f - smoothstep(look.sun_radius - texel, look.sun_radius + texel, to_sun);
                c = glm::mix(c, Vec3(1.0f, 0.99f, 0.95f), disc);
                img->set_pixel(x, y, Vec4(glm::clamp(c, Vec3(0.0f), Vec3(1.0f)), 1.0f));
            }
        },
        threads);
}
}  // namespace

ImagePtr paint_day_sky(const DaySkyLook& look, int width, int threads) {
    width = std::clamp(width, 16, 4096);
    // Painted when first shown: a headless run never pays for it. The longest wait of a
    // window's first frame, so it is shared out among threads.
    auto img = Image::deferred("DaySky", width, width / 2, [look, threads](Image& canvas) {
        paint_sky(&canvas, look, threads);
    });
    // Clamped: the picture meets itself at u = 0 and 1 anyway, and v must not wrap from the
    // zenith to the nadir.
    img->repeat = false;
    // Seen enlarged everywhere but right overhead.
    img->mipmaps = false;
    return img;
}

}  // namespace ondrivel
