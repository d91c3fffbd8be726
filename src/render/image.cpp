/*
 * Keeps an image's pixels, made at once or by a drawing that runs at first access, and shares
 * numbered jobs out over a few threads. Pixel reads and writes go through ready(), which runs a
 * waiting drawing and remembers it, so that let_pixels_go() can free the bytes and leave the
 * drawing waiting again. A pixel is four bytes, or one when `coverage` is set. ready() takes no
 * lock, so it must have finished before several threads use the same image.
 */
#include <sched.h>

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
// Cores this process may run on (a pinned process has fewer than the machine).
int usable_cores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(CPU_COUNT(&set), 1);
    return static_cast<int>(std::max(std::thread::hardware_concurrency(), 1u));
}

thread_local bool t_alone = false;  // see share_out_on_this_thread_only()
}  // namespace

void share_out_on_this_thread_only() {
    t_alone = true;
}

// Share k of n takes items k, k + n, k + 2n and so on: with 10 items on 4 threads the caller makes
// 0, 4 and 8, the first helper 1, 5 and 9. Jobs run at the same time, so they must not depend on
// one another.
void share_out(int count, const std::function<void(int i)>& job, int threads) {
    if (count <= 0) return;
    if (threads <= 0) threads = t_alone ? 1 : std::min(usable_cores(), 4);
    threads = std::clamp(threads, 1, count);
    auto deal = [&](int first) {
        for (int i = first; i < count; i += threads) job(i);
    };
    std::vector<std::thread> helpers;
    int started = 1;
    try {
        for (; started < threads; ++started) helpers.emplace_back(deal, started);
    } catch (const std::system_error&) {
        // No more threads to be had: this one makes the share left over.
    }
    deal(0);
    // `started` is the first share without a thread: if the third of three helpers cannot start,
    // it is 3 and the caller makes share 3 as well.
    for (int first = started; first < threads; ++first) deal(first);
    for (auto& h : helpers) h.join();
}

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
    // A moved-from std::function may still hold something, so it is cleared; a nested ready() must
    // find no drawing waiting.
    draw_ = nullptr;
    let_go_ = false;
    // `coverage` has to be set before the first access, because the buffer gets its size here.
    rgba_.assign(byte_count(width, height) / (coverage ? 4 : 1), 255);
    ++g_paintings;
    drawing_ = true;
    if (draw) draw(const_cast<Image&>(*this));
    drawing_ = false;
    // Kept, so the pixels can be let go and made again the same.
    made_by_ = draw;
    made_at_ = version;
    written_ = false;
    return *this;
}

bool Image::let_pixels_go() const {
    // Only pixels that the remembered drawing would make again may go; a waiting image has none to
    // free.
    if (draw_ || !made_by_ || written_ || version != made_at_) return false;
    // Swapping with an empty vector gives the memory back, where clear() would keep the capacity.
    std::vector<std::uint8_t>().swap(rgba_);
    draw_ = made_by_;
    let_go_ = true;
    return true;
}

const std::vector<std::uint8_t>& Image::rgba() const {
    ready();
    return rgba_;
}

std::vector<std::uint8_t>& Image::rgba() {
    ready();
    note_write();
    return rgba_;
}

void Image::paint_rows(const std::function<void(int y)>& row, int threads) {
    if (threads <= 0 && width * height < 128 * 128) threads = 1;
    ready();  // the pixels exist before any thread writes into them
    note_write();
    share_out(height, row, threads);
}

std::uint64_t Image::paintings() {
    return g_paintings.load();
}

void Image::set_pixel(int x, int y, Vec4 colour) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    ready();
    note_write();
    const std::size_t at = static_cast<std::size_t>(y) * width + x;
    if (coverage) {
        if (at < rgba_.size()) rgba_[at] = to_byte(colour.x);
        return;
    }
    const std::size_t i = at * 4;
    if (i + 3 >= rgba_.size()) return;  // pixels shorter than the size says
    for (int c = 0; c < 4; ++c) rgba_[i + c] = to_byte(colour[c]);
}

Vec4 Image::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return Vec4(0.0f);
    ready();
    const std::size_t at = static_cast<std::size_t>(y) * width + x;
    if (coverage) return at < rgba_.size() ? Vec4(rgba_[at] / 255.0f) : Vec4(0.0f);
    const std::size_t i = at * 4;
    if (i + 3 >= rgba_.size()) return Vec4(0.0f);
    return Vec4(rgba_[i], rgba_[i + 1], rgba_[i + 2], rgba_[i + 3]) / 255.0f;
}

}  // namespace ondrivel
