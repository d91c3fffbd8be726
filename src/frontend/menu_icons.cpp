/*
 * Paints white icons whose alpha is the share of sample points that fall inside a shape. An icon
 * function describes its shape as a test on u and v and passes it to draw, which samples it later,
 * when the pixels are needed; the tests therefore hold copies of their polygons. rounded_box
 * samples in pixels instead, since its width and height may differ, and RoundedBoxes keeps its
 * results so that equal boxes share one image.
 */
#include "frontend/menu_icons.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace ondrivel::icons {

namespace {

// Coverage of shape(u, v) (u right, v down, both 0..1) sampled 4x4 per pixel: soft edges.
// Drawn when first shown, the rows shared out among threads (`inside` only reads).
ImagePtr draw(const std::string& name, int size, std::function<bool(float, float)> inside) {
    // The test is moved into the closure because draw has returned by the time the pixels are
    // painted. The inner `img` and `size` belong to the image being painted.
    auto img = Image::deferred(name, size, size, [inside = std::move(inside)](Image& img) {
        const int size = img.width;
        constexpr int kSub = 4;
        img.paint_rows([&](int y) {
            for (int x = 0; x < size; ++x) {
                int hits = 0;
                for (int sy = 0; sy < kSub; ++sy)
                    for (int sx = 0; sx < kSub; ++sx) {
                        // The four samples sit at 1/8, 3/8, 5/8 and 7/8 of the pixel, evenly about
                        // its centre. In a 64 pixel image the first one is at u = 0.125 / 64,
                        // about 0.002.
                        const float u =
                            (static_cast<float>(x) + (static_cast<float>(sx) + 0.5f) / kSub) /
                            static_cast<float>(size);
                        const float v =
                            (static_cast<float>(y) + (static_cast<float>(sy) + 0.5f) / kSub) /
                            static_cast<float>(size);
                        if (inside(u, v)) ++hits;
                    }
                // Only alpha varies: 8 hits of 16 give 0.5. The colour stays white in empty pixels
                // too, so soft edges take a tint without a dark rim.
                img.set_pixel(x, y,
                              Vec4(1.0f, 1.0f, 1.0f, static_cast<float>(hits) / (kSub * kSub)));
            }
        });
    });
    img->repeat = false;
    return img;
}

// Even-odd rule: counts the edges crossed by a ray going right from the point, and an odd count
// means inside. `j` trails `i` and starts at the last vertex, which closes the outline. For a unit
// square and the point (0.5, 0.5) only the edge at x = 1 counts, so the answer is inside.
bool in_polygon(const std::vector<Vec2>& poly, float u, float v) {
    bool in = false;
    for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const Vec2 a = poly[i], b = poly[j];
        // Comparing both ends with `>` counts a vertex shared by two edges once. It also rejects
        // level edges before the division, where b.y - a.y would be 0.
        if ((a.y > v) != (b.y > v) && u < (b.x - a.x) * (v - a.y) / (b.y - a.y) + a.x) in = !in;
    }
    return in;
}

float dist(float u, float v, float cu, float cv) {
    return std::hypot(u - cu, v - cv);
}

}  // namespace

// Ten corners, 36 degrees apart, alternate between the outer radius 0.48 and the inner 0.2. As v
// points down, -90 degrees is the top, so the first tip is at (0.5, 0.05). The lower tips reach
// only v = 0.92, and the centre at 0.53 rather than 0.5 makes up for most of that difference.
ImagePtr star(int size) {
    std::vector<Vec2> poly;
    for (int i = 0; i < 10; ++i) {
        const float r = (i % 2 == 0) ? 0.48f : 0.2f;
        const float a = glm::radians(-90.0f + 36.0f * static_cast<float>(i));
        poly.emplace_back(0.5f + r * std::cos(a), 0.53f + r * std::sin(a));
    }
    return draw("star", size, [poly](float u, float v) { return in_polygon(poly, u, v); });
}

ImagePtr padlock(int size) {
    return draw("padlock", size, [](float u, float v) {
        const bool body = u >= 0.18f && u <= 0.82f && v >= 0.45f && v <= 0.92f;
        // A round hole with a slot below it, taken out of the body so that the background shows
        // through.
        const bool keyhole = dist(u, v, 0.5f, 0.62f) < 0.07f ||
                             (std::abs(u - 0.5f) < 0.03f && v > 0.62f && v < 0.78f);
        const float d = dist(u, v, 0.5f, 0.4f);
        const bool arch = d >= 0.17f && d <= 0.27f && v <= 0.4f;
        // The legs carry on the arch's ring straight down, from 0.17 to 0.27 either side of the
        // middle. They end at 0.46, just inside the body that starts at 0.45, so no gap shows.
        const bool legs = v > 0.4f && v < 0.46f && std::abs(std::abs(u - 0.5f) - 0.22f) <= 0.05f;
        return (body && !keyhole) || arch || legs;
    });
}

ImagePtr coin(int size) {
    return draw("coin", size, [](float u, float v) {
        const float d = dist(u, v, 0.5f, 0.5f);
        // The groove is a ring and the mark an upright bar 0.1 wide and 0.4 high; both are left
        // transparent inside the disc.
        const bool groove = d > 0.34f && d < 0.39f;
        const bool mark = std::abs(u - 0.5f) < 0.05f && std::abs(v - 0.5f) < 0.2f;
        return d < 0.48f && !groove && !mark;
    });
}

ImagePtr speaker(int size) {
    const std::vector<Vec2> cone = {{0.1f, 0.36f}, {0.28f, 0.36f}, {0.5f, 0.16f},
                                    {0.5f, 0.84f}, {0.28f, 0.64f}, {0.1f, 0.64f}};
    return draw("speaker", size, [cone](float u, float v) {
        if (in_polygon(cone, u, v)) return true;
        const float d = dist(u, v, 0.5f, 0.5f);
        // Limits the rings to a wedge opening to the right: at u = 0.7 it reaches 0.24 above and
        // below the middle. Starting at 0.56 keeps the waves clear of the cone, which ends at 0.5.
        const bool right = u > 0.56f && std::abs(v - 0.5f) < (u - 0.5f) * 1.2f;
        return right && ((d > 0.16f && d < 0.22f) || (d > 0.3f && d < 0.36f));
    });
}

ImagePtr disc(int size) {
    return draw("disc", size, [](float u, float v) { return dist(u, v, 0.5f, 0.5f) < 0.48f; });
}

ImagePtr rounded_box(int width, int height, float radius) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    // Half the shorter side is the largest radius that fits: a 40 x 20 box asked for 15 gets 10,
    // which makes its ends half circles.
    radius = std::clamp(radius, 0.0f, 0.5f * std::min(w, h));
    auto img = Image::deferred("rounded_box", width, height, [w, h, radius](Image& img) {
        constexpr int kSub = 4;
        // Distance past the inner rectangle the corners are rounded about, per sample column
        // and row.
        auto past = [](int n, float size, float r) {
            std::vector<float> d(static_cast<std::size_t>(n) * kSub);
            for (int i = 0; i < n; ++i)
                for (int s = 0; s < kSub; ++s) {
                    // For 20 pixels and a radius of 5, the first sample at 0.125 is 9.875 from the
                    // middle, 4.875 past the straight part. Samples within 5 of the middle give 0.
                    const float p = static_cast<float>(i) + (static_cast<float>(s) + 0.5f) / kSub;
                    d[static_cast<std::size_t>(i) * kSub + s] =
                        std::max(std::abs(p - 0.5f * size) - (0.5f * size - r), 0.0f);
                }
            return d;
        };
        const std::vector<float> dxs = past(img.width, w, radius),
                                 dys = past(img.height, h, radius);
        auto straight = [](const std::vector<float>& d, int i) {
            for (int s = 0; s < kSub; ++s)
                if (d[static_cast<std::size_t>(i) * kSub + s] > 0.0f) return false;
            return true;
        };
        for (int y = 0; y < img.height; ++y) {
            const bool row_straight = straight(dys, y);
            for (int x = 0; x < img.width; ++x) {
                // Beside a straight edge every sample is inside: left as the opaque white the
                // image starts from. Only the corners are sampled.
                if (row_straight || straight(dxs, x)) continue;
                int hits = 0;
                for (int sy = 0; sy < kSub; ++sy)
                    for (int sx = 0; sx < kSub; ++sx) {
                        const float dx = dxs[static_cast<std::size_t>(x) * kSub + sx];
                        const float dy = dys[static_cast<std::size_t>(y) * kSub + sy];
                        // Taking distances from the middle folds all four corners into one quarter
                        // circle. With radius 5, offsets 3 and 3 give 18, within 25; 4.875 and
                        // 4.875 give about 47.5, outside.
                        if (dx * dx + dy * dy <= radius * radius) ++hits;
                    }
                img.set_pixel(x, y,
                              Vec4(1.0f, 1.0f, 1.0f, static_cast<float>(hits) / (kSub * kSub)));
            }
        }
    });
    img->repeat = false;
    return img;
}

ImagePtr slash(int size) {
    // The band is 0.18 wide along u, which makes the bar about 0.13 thick measured across it.
    return draw("slash", size,
                [](float u, float v) { return std::abs(u - v) < 0.09f && u > 0.08f && u < 0.92f; });
}

ImagePtr aeroplane(int size) {
    const std::vector<Vec2> wings = {{0.04f, 0.5f}, {0.44f, 0.36f}, {0.56f, 0.36f},
                                     {0.96f, 0.5f}, {0.96f, 0.56f}, {0.56f, 0.5f},
                                     {0.44f, 0.5f}, {0.04f, 0.56f}};
    const std::vector<Vec2> tail = {{0.3f, 0.88f}, {0.46f, 0.8f}, {0.54f, 0.8f},
                                    {0.7f, 0.88f}, {0.7f, 0.92f}, {0.3f, 0.92f}};
    return draw("aeroplane", size, [wings, tail](float u, float v) {
        // The fuselage is an ellipse 0.14 wide and 0.88 long. It overlaps the wings and the tail,
        // so the three parts join without seams.
        const float fu = (u - 0.5f) / 0.07f, fv = (v - 0.5f) / 0.44f;
        return fu * fu + fv * fv <= 1.0f || in_polygon(wings, u, v) || in_polygon(tail, u, v);
    });
}

ImagePtr RoundedBoxes::box(Vec2 size, float radius) {
    // Sizes are cut to whole pixels, so near-equal boxes share an image: at scale 2, widths 40.1
    // and 40.4 both become 80.
    const Key key{static_cast<int>(size.x * scale_), static_cast<int>(size.y * scale_),
                  static_cast<int>(radius * scale_)};
    // A new key gets an empty pointer here, filled just below. The map has no lock, so calls on
    // one RoundedBoxes must not overlap.
    auto& img = boxes_[key];
    if (!img)
        img = rounded_box(std::get<0>(key), std::get<1>(key), static_cast<float>(std::get<2>(key)));
    return img;
}

}  // namespace ondrivel::icons
