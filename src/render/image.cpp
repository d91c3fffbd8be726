#include <algorithm>
#include <cmath>

#include "platform/render.h"

namespace ondrivel {

namespace {
std::uint8_t to_byte(float v) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}
}  // namespace

Image::Image(std::string n, int w, int h)
    : name(std::move(n)), width(std::max(w, 0)), height(std::max(h, 0)) {
    rgba.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 255);
}

void Image::set_pixel(int x, int y, Vec4 colour) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 4;
    if (i + 3 >= rgba.size()) return;  // pixels shorter than the size says
    for (int c = 0; c < 4; ++c) rgba[i + c] = to_byte(colour[c]);
}

Vec4 Image::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return Vec4(0.0f);
    const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 4;
    if (i + 3 >= rgba.size()) return Vec4(0.0f);
    return Vec4(rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]) / 255.0f;
}

}  // namespace ondrivel
