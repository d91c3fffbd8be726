#include <algorithm>
#include <atomic>
#include <cmath>
#include <system_error>
#include <thread>

#include "platform/render.h"

namespace ondrivel {

namespace {
std::atomic<std::uint64_t> g_paintings{0};

std::uint8_t to_byte(float v) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

std::size_t byte_count(int w, int h) {
    return static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4;
}
}  // namespace

Image::Image(std::string n, int w, int h)
    : name(std::move(n)), width(std::max(w, 0)), height(std::max(h, 0)) {
    rgba_.assign(byte_count(width, height), 255);
    if (!rgba_.empty()) ++g_paintings;
}

Image::Image(std::string n, int w, int h, std::vector<std::uint8_t> pixels)
    : name(std::move(n)), width(std::max(w, 0)), height(std::max(h, 0)), rgba_(std::move(pixels)) {}

std::shared_ptr<Image> Image::deferred(std::string n, int w, int h, Draw draw) {
    auto img = std::make_shared<Image>();
    img->name = std::move(n);
    img->width = std::max(w, 0);
    img->height = std::max(h, 0);
    img->draw_ = std::move(draw);
    return img;
}

const Image& Image::ready() const {
    if (!draw_) return *this;
    // Taken out first: the drawing itself goes through set_pixel() and pixel(), which come
    // back here.
    const Draw draw = std::move(draw_);
    draw_ = nullptr;
    rgba_.assign(byte_count(width, height), 255);
    ++g_paintings;
    if (draw) draw(const_cast<Image&>(*this));
    return *this;
}

const std::vector<std::uint8_t>& Image::rgba() const {
    ready();
    return rgba_;
}

std::vector<std::uint8_t>& Image::rgba() {
    ready();
    return rgba_;
}

void Image::paint_rows(const std::function<void(int y)>& row, int threads) {
    if (threads <= 0)
        threads = width * height < 128 * 128
                      ? 1
                      : static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
    threads = std::clamp(threads, 1, std::max(height, 1));
    ready();  // the pixels exist before any thread writes into them
    auto rows = [&](int first) {
        for (int y = first; y < height; y += threads) row(y);
    };
    std::vector<std::thread> helpers;
    int started = 1;
    try {
        for (; started < threads; ++started) helpers.emplace_back(rows, started);
    } catch (const std::system_error&) {
        // No more threads to be had: this one makes the rows left over.
    }
    rows(0);
    for (int first = started; first < threads; ++first) rows(first);
    for (auto& h : helpers) h.join();
}

std::uint64_t Image::paintings() {
    return g_paintings.load();
}

void Image::set_pixel(int x, int y, Vec4 colour) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    ready();
    const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 4;
    if (i + 3 >= rgba_.size()) return;  // pixels shorter than the size says
    for (int c = 0; c < 4; ++c) rgba_[i + c] = to_byte(colour[c]);
}

Vec4 Image::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return Vec4(0.0f);
    ready();
    const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 4;
    if (i + 3 >= rgba_.size()) return Vec4(0.0f);
    return Vec4(rgba_[i], rgba_[i + 1], rgba_[i + 2], rgba_[i + 3]) / 255.0f;
}

}  // namespace ondrivel
