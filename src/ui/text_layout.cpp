/*
 * Turns a label's text into pen positions: it decodes code points, breaks them into lines measured
 * in em units, then scales by the font size and aligns the lines in the box. Best fit repeats the
 * whole placement at smaller sizes, because the line breaks change with the size.
 */
#include "ui/text_layout.h"

#include <cmath>

#include "ui/font.h"

namespace ondrivel {

namespace {

struct Line {
    std::size_t begin = 0, end = 0;  // characters [begin, end) of the text
    // In em units, so place() multiplies it by the font size.
    float width = 0.0f;
};

float run_width(const Font& font, const std::u32string& s, std::size_t b, std::size_t e,
                bool bold) {
    float w = 0.0f;
    for (std::size_t i = b; i < e; ++i) {
        w += font.advance(s[i], bold);
        // The pair across the run's end is left out, as in the pen loop of place(), so measured
        // and drawn widths agree.
        if (i + 1 < e) w += font.kerning(s[i], s[i + 1], bold);
    }
    return w;
}

// Breaks into lines at "\n", and at spaces where a line would pass `max_width` (em units).
std::vector<Line> break_lines(const Font& font, const std::u32string& s, bool bold, bool wrap,
                              float max_width) {
    std::vector<Line> lines;
    std::size_t start = 0;
    // With <=, text ending in a line break gets a last empty line ("a\n" gives two) and empty text
    // gives one, so the result has at least one line.
    while (start <= s.size()) {
        std::size_t nl = s.find(U'\n', start);
        if (nl == std::u32string::npos) nl = s.size();
        std::size_t line_begin = start;
        if (wrap) {
            // Greedy: add words while they fit; a word wider than the box stands alone.
            std::size_t pos = start;
            std::size_t last_break = std::u32string::npos;
            while (pos < nl) {
                std::size_t word_end = s.find(U' ', pos);
                if (word_end == std::u32string::npos || word_end > nl) word_end = nl;
                const float w = run_width(font, s, line_begin, word_end, bold);
                if (w > max_width && last_break != std::u32string::npos) {
                    lines.push_back(
                        {line_begin, last_break, run_width(font, s, line_begin, last_break, bold)});
                    // Skips the space and measures the overflowing word again on the new line.
                    // With last_break cleared, a word wider than the box is accepted there, so the
                    // loop moves on.
                    line_begin = last_break + 1;
                    last_break = std::u32string::npos;
                    pos = line_begin;
                    continue;
                }
                last_break = word_end;
                pos = word_end + 1;
            }
        }
        lines.push_back({line_begin, nl, run_width(font, s, line_begin, nl, bold)});
        if (nl >= s.size()) break;
        start = nl + 1;
    }
    return lines;
}

TextLayout place(const Font& font, const std::u32string& s, const Text& label, Vec2 box,
                 float size) {
    TextLayout out;
    out.size = size;
    const bool bold = label.bold;
    const float max_width = size > 0.0f ? box.x / size : 0.0f;
    // The small tolerance keeps rounding from breaking a line exactly as wide as the box.
    const auto lines = break_lines(font, s, bold, label.wrap, max_width + 1e-4f);
    const float ascent = font.ascent(bold) * size;
    const float descent = font.descent(bold) * size;
    const float step = font.line_height(bold) * size * label.line_spacing;
    out.lines = static_cast<int>(lines.size());
    out.height = ascent - descent + step * static_cast<float>(lines.size() - 1);
    for (auto& l : lines) out.width = std::max(out.width, l.width * size);
    out.fits = out.width <= box.x + 0.01f && out.height <= box.y + 0.01f;

    const int a = static_cast<int>(label.alignment);
    // Alignment 5, for example, gives column 2 and row 1: right, middle.
    const int column = a % 3, row = a / 3;  // 0 left/upper, 1 centre/middle, 2 right/lower
    float top = box.y;
    // With y up, a box 100 high and text 40 high put the top at 70 for the middle row and at 40
    // for the lower.
    if (row == 1) top = (box.y + out.height) * 0.5f;
    if (row == 2) top = out.height;
    for (std::size_t li = 0; li < lines.size(); ++li) {
        const Line& l = lines[li];
        const float w = l.width * size;
        float x = 0.0f;
        if (column == 1) x = (box.x - w) * 0.5f;
        if (column == 2) x = box.x - w;
        const float baseline = top - ascent - step * static_cast<float>(li);
        for (std::size_t i = l.begin; i < l.end; ++i) {
            // Spaces make no glyph but still move the pen below.
            if (s[i] != U' ') out.glyphs.push_back({s[i], static_cast<int>(i), Vec2(x, baseline)});
            x += font.advance(s[i], bold) * size;
            if (i + 1 < l.end) x += font.kerning(s[i], s[i + 1], bold) * size;
        }
    }
    return out;
}

}  // namespace

TextLayout layout_text(const Font& font, const Text& label, Vec2 box) {
    const std::u32string s = decode_utf8(label.text);
    float size = std::max(label.font_size, 0.0f);
    TextLayout out = place(font, s, label, box, size);
    if (label.best_fit) {
        const float floor_size = std::max(1.0f, std::min(label.min_size, size));
        while (!out.fits && size > floor_size) {
            // Steps down by one unit and ends exactly on the floor: 20.5 with a minimum of 18
            // tries 19.5, 18.5, 18. The text may still not fit there.
            size = std::max(floor_size, size - 1.0f);
            out = place(font, s, label, box, size);
        }
    }
    return out;
}

}  // namespace ondrivel
