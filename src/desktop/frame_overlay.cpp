/*
 * Averages frame times into a short line of text and draws it in a dark box at the bottom left, as
 * two batches added to the UI draw list. Timing goes on while the overlay is hidden.
 */
#include "desktop/frame_overlay.h"

#include <cmath>
#include <cstdio>

#include "ui/font.h"

namespace ondrivel {

namespace {
constexpr double kRefresh = 0.25;  // seconds between new figures
constexpr int kPixels = 14;        // text size
}  // namespace

void FrameOverlay::frame_took(double seconds) {
    // Written as a negated test so that NaN is refused along with zero and negatives; one such
    // value would spoil the sum.
    if (!(seconds > 0.0) || !std::isfinite(seconds)) return;
    sum_ += seconds;
    ++frames_;
    if (sum_ < kRefresh) return;
    // Frames of 20 ms reach 0.25 s at the 13th: 0.26 / 13 = 0.02, shown as "50 fps  20.0 ms".
    const double frame = sum_ / frames_;
    char line[64];
    std::snprintf(line, sizeof line, "%.0f fps  %.1f ms", 1.0 / frame, frame * 1e3);
    text_ = line;
    sum_ = 0.0;
    frames_ = 0;
}

void FrameOverlay::draw(UiDrawList& list, Font* font, Vec2 window) const {
    if (!shown_ || !font || !font->loaded()) return;
    const std::string text = text_.empty() ? "measuring..." : text_;
    const float scale = static_cast<float>(kPixels);
    float width = 0.0f;
    for (char c : text) width += font->advance(static_cast<char32_t>(c), false) * scale;
    const float pad = 6.0f, height = font->line_height(false) * scale;
    // Below the touch stick's corner, which keeps its distance from the bottom edge.
    const Vec2 at(4.0f, window.y - 4.0f - height - 2.0f * pad);
    // Two triangles sharing the diagonal from p0 to p1.
    auto quad = [](UiBatch& b, Vec2 p0, Vec2 p1, Vec2 uv0, Vec2 uv1, Vec4 colour) {
        const UiVertex a{p0, uv0, colour}, bv{Vec2(p1.x, p0.y), Vec2(uv1.x, uv0.y), colour},
            c{p1, uv1, colour}, d{Vec2(p0.x, p1.y), Vec2(uv0.x, uv1.y), colour};
        b.vertices.insert(b.vertices.end(), {a, bv, c, a, c, d});
    };
    UiBatch box;
    quad(box, at, at + Vec2(width + 2.0f * pad, height + 2.0f * pad), Vec2(0.0f), Vec2(0.0f),
         Vec4(0.0f, 0.0f, 0.0f, 0.6f));
    list.batches.push_back(std::move(box));
    UiBatch glyphs;
    glyphs.texture = font->atlas();
    glyphs.alpha_texture = true;
    Vec2 pen(at.x + pad, at.y + pad + font->ascent(false) * scale);
    for (char c : text) {
        const auto cp = static_cast<char32_t>(c);
        if (const Font::Baked* g = font->bake(cp, kPixels, false)) {
            const Vec2 p0 = Vec2(std::round(pen.x), pen.y) + g->offset;
            quad(glyphs, p0, p0 + g->size, g->uv_min, g->uv_max, Vec4(1.0f, 1.0f, 0.6f, 1.0f));
        }
        // The pen keeps its fraction and moves on even without a glyph, so rounding does not add
        // up: advances of 7.4 land at 7, 15 and 22.
        pen.x += font->advance(cp, false) * scale;
    }
    list.batches.push_back(std::move(glyphs));
}

}  // namespace ondrivel
