#pragma once
// Places a label's characters in its rectangle: line breaks, alignment, best fit.

#include <string>
#include <vector>

#include "platform/math.h"
#include "platform/ui.h"

namespace ondrivel {

class Font;

struct PlacedGlyph {
    char32_t cp = 0;
    int index = 0;   // position in the text, for the typewriter
    Vec2 pen{0.0f};  // on the baseline, units from the box's bottom left (y up)
};

struct TextLayout {
    std::vector<PlacedGlyph> glyphs;  // every character but spaces and line breaks
    float size = 0.0f;                // the em size used (smaller than asked with best fit)
    int lines = 0;
    float width = 0.0f;   // widest line
    float height = 0.0f;  // from the first line's ascent to the last line's descent
    bool fits = true;
};

// Lays out `text` in a box of `box` units with the label's settings.
TextLayout layout_text(const Font& font, const Text& label, Vec2 box);

}  // namespace ondrivel
