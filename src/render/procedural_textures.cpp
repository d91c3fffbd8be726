/*
 * Makes pattern images whose pixels come from formulas. Each builder first brings its arguments
 * into range, then gives Image::deferred a painting lambda that holds those values by copy, so
 * painting can happen after the builder has returned. The noise pattern goes down through
 * value_noise and lattice to hash, which keep no state, so equal arguments give equal pixels on
 * whichever thread a row lands.
 */
#include <algorithm>
#include <cmath>

#include "platform/render.h"

namespace ondrivel::textures {

namespace {

// Also keeps the integer products in stripes and checker small: at most 4095 * 4096, well inside
// an int.
constexpr int kMaxSize = 4096;

int clamp_size(int size) {
    return std::clamp(size, 1, kMaxSize);
}

// Unsigned arithmetic wraps on overflow, which the mixing relies on. The right shifts carry high
// bits down into the low 24 that lattice keeps.
std::uint32_t hash(std::uint32_t x, std::uint32_t y, std::uint32_t seed) {
    std::uint32_t h = x * 0x8da6b343u ^ y * 0xd8163841u ^ seed * 0xcb1ab31fu;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return h;
}

// Gives a value from 0 to 1 inclusive. The second modulo serves negative coordinates: with period
// 8, -1 % 8 is -1, and adding 8 gives 7. The period must be above zero.
float lattice(int x, int y, int period, std::uint32_t seed) {
    // Wrapping the lattice makes the texture tile without a seam.
    const auto px = static_cast<std::uint32_t>(((x % period) + period) % period);
    const auto py = static_cast<std::uint32_t>(((y % period) + period) % period);
    return static_cast<float>(hash(px, py, seed) & 0xFFFFFFu) / static_cast<float>(0xFFFFFF);
}

// Zero slope at both ends lets neighbouring cells meet without a crease; 0.25 gives 0.15625.
float smooth(float t) {
    return t * t * (3.0f - 2.0f * t);
}

float value_noise(float x, float y, int period, std::uint32_t seed) {
    const int x0 = static_cast<int>(std::floor(x));
    const int y0 = static_cast<int>(std::floor(y));
    const float tx = smooth(x - static_cast<float>(x0));
    const float ty = smooth(y - static_cast<float>(y0));
    const float a = lattice(x0, y0, period, seed), b = lattice(x0 + 1, y0, period, seed);
    const float c = lattice(x0, y0 + 1, period, seed), d = lattice(x0 + 1, y0 + 1, period, seed);
    return glm::mix(glm::mix(a, b, tx), glm::mix(c, d, tx), ty);
}

}  // namespace

// Each pattern is painted when its pixels are first needed, so headless runs never paint.

ImagePtr solid(Vec4 colour, int size) {
    size = clamp_size(size);
    return Image::deferred("solid", size, size, [colour](Image& img) {
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x) img.set_pixel(x, y, colour);
    });
}

ImagePtr noise(int size, Vec4 dark, Vec4 light, std::uint32_t seed, float scale) {
    size = clamp_size(size);
    // A whole number of cells must span the image for its edges to meet, hence the rounding: 3.6
    // becomes 4.
    const int base = std::clamp(static_cast<int>(std::lround(scale)), 1, size);
    // Each texel on its own: the rows are shared out among threads.
    return Image::deferred("noise", size, size, [=](Image& img) {
        img.paint_rows([&](int y) {
            for (int x = 0; x < size; ++x) {
                float sum = 0.0f, weight = 0.0f, amp = 1.0f;
                int period = base;
                for (int octave = 0; octave < 4; ++octave) {
                    const float fx = static_cast<float>(x) * static_cast<float>(period) /
                                     static_cast<float>(size);
                    const float fy = static_cast<float>(y) * static_cast<float>(period) /
                                     static_cast<float>(size);
                    // The amplitudes 1, 0.5, 0.25 and 0.125 add up to 1.875; dividing by that sum
                    // keeps the mix factor within 0 to 1.
                    sum += amp *
                           value_noise(fx, fy, period, seed + static_cast<std::uint32_t>(octave));
                    weight += amp;
                    amp *= 0.5f;
                    period *= 2;
                }
                img.set_pixel(x, y, glm::mix(dark, light, sum / weight));
            }
        });
    });
}

ImagePtr stripes(int size, Vec4 a, Vec4 b, int count, bool vertical) {
    size = clamp_size(size);
    count = std::clamp(count, 1, size);
    return Image::deferred("stripes", size, size, [=](Image& img) {
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                const int along = vertical ? x : y;
                // Multiplying before dividing spreads the remainder: 10 texels in 3 stripes come
                // out 4, 3 and 3 wide.
                img.set_pixel(x, y, (along * count / size) % 2 == 0 ? a : b);
            }
        }
    });
}

ImagePtr vertical_gradient(int height, Vec4 top, Vec4 bottom) {
    height = clamp_size(height);
    auto img = Image::deferred("vertical_gradient", 2, height, [=](Image& img) {
        for (int y = 0; y < height; ++y) {
            // A single row has no span to divide by, so it takes the top colour.
            const float t =
                height > 1 ? static_cast<float>(y) / static_cast<float>(height - 1) : 0.0f;
            for (int x = 0; x < 2; ++x) img.set_pixel(x, y, glm::mix(top, bottom, t));
        }
    });
    img->repeat = false;  // wrapping would bleed the top colour into the bottom row
    return img;
}

ImagePtr checker(int size, Vec4 a, Vec4 b, int cells) {
    size = clamp_size(size);
    cells = std::clamp(cells, 1, size);
    auto img = Image::deferred("checker", size, size, [=](Image& img) {
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                img.set_pixel(x, y, ((x * cells / size) + (y * cells / size)) % 2 == 0 ? a : b);
    });
    img->smooth = false;  // crisp squares
    return img;
}

}  // namespace ondrivel::textures
