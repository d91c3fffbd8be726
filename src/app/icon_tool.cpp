// Writes the desktop icon at the given pixel size: the menus' aeroplane, white on a sky-blue
// rounded square, so the package needs no hand-drawn picture.
//   ondrivel_icon SIZE FILE.png

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/parse_number.h"
#include "frontend/menu_icons.h"
#include "render/png_file.h"

using namespace ondrivel;

namespace {

// Coverage of a rounded square of corner radius r at pixel (x, y), with one pixel of smoothing.
float rounded_square(int size, float r, int x, int y) {
    const float c = 0.5f * static_cast<float>(size);
    const float dx = std::max(std::abs(static_cast<float>(x) + 0.5f - c) - (c - r), 0.0f);
    const float dy = std::max(std::abs(static_cast<float>(y) + 0.5f - c) - (c - r), 0.0f);
    return std::clamp(r - std::sqrt(dx * dx + dy * dy) + 0.5f, 0.0f, 1.0f);
}

}  // namespace

int main(int argc, char** argv) {
    int size = 0;
    if (argc != 3 || !parse_number(std::string(argv[1]), size) || size < 16 || size > 1024) {
        std::fprintf(stderr, "usage: ondrivel_icon SIZE(16..1024) FILE.png\n");
        return 2;
    }
    Image icon("icon", size, size);
    const ImagePtr plane = icons::aeroplane(size);
    const Vec3 top(0.30f, 0.62f, 0.92f), bottom(0.10f, 0.36f, 0.70f);
    const float radius = 0.18f * static_cast<float>(size);
    for (int y = 0; y < size; ++y) {
        const float t = static_cast<float>(y) / static_cast<float>(size - 1);
        const Vec3 sky = top + (bottom - top) * t;
        for (int x = 0; x < size; ++x) {
            const float inside = rounded_square(size, radius, x, y);
            // Inset the aeroplane a little so it clears the corners.
            const int px = std::clamp((x - size / 2) * 10 / 8 + size / 2, 0, size - 1);
            const int py = std::clamp((y - size / 2) * 10 / 8 + size / 2, 0, size - 1);
            const float a = plane->pixel(px, py).w;
            const Vec3 colour = sky + (Vec3(1.0f) - sky) * a;
            icon.set_pixel(x, y, Vec4(colour, inside));
        }
    }
    std::string error;
    if (!write_png(icon, argv[2], error)) {
        std::fprintf(stderr, "ondrivel_icon: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
