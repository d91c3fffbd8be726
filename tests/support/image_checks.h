#pragma once
// Checks on a picture a window test took: how much a region varies, and where a UI rectangle
// falls in its pixels.

#include <algorithm>
#include <cmath>

#include "platform/render.h"
#include "platform/ui.h"

namespace ondrivel::test {

// Mean distance from the mean colour over a pixel rectangle (clipped to the picture): 0 for a
// flat fill.
inline float spread(const Image& img, int x0, int y0, int x1, int y1) {
    x0 = std::max(x0, 0), y0 = std::max(y0, 0);
    x1 = std::min(x1, img.width), y1 = std::min(y1, img.height);
    if (x1 <= x0 || y1 <= y0) return 0.0f;
    Vec3 mean(0.0f);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) mean += Vec3(img.pixel(x, y));
    const float n = static_cast<float>((x1 - x0) * (y1 - y0));
    mean /= n;
    float s = 0.0f;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) s += glm::length(Vec3(img.pixel(x, y)) - mean);
    return s / n;
}

struct PixelRect {
    int x0, y0, x1, y1;  // top left origin, like the image
};

// A canvas rectangle (bottom left origin, canvas units) in the pixels of a picture `height` tall,
// rounded outwards.
inline PixelRect pixels_of(const UiRect& r, float scale, int height) {
    return {static_cast<int>(std::floor(r.min.x * scale)),
            height - static_cast<int>(std::ceil(r.max.y * scale)),
            static_cast<int>(std::ceil(r.max.x * scale)),
            height - static_cast<int>(std::floor(r.min.y * scale))};
}

}  // namespace ondrivel::test
