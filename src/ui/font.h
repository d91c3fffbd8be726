#pragma once
// DejaVu Sans through stb_truetype: metrics for layout and a glyph atlas for drawing.
//
// The atlas is one coverage image (a byte a pixel, drawn as all four channels); glyphs
// are baked on first use at a whole pixel size, so text stays sharp at every canvas scale.
// It starts at half its full height, which one screen's labels seldom outgrow, and doubles
// when a glyph does not fit (its pixels and every baked glyph's place stay, their v changes).
// When the atlas is full it is cleared and baking starts over. After either the caller
// redraws, as quads made before it have stale texture coordinates. Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/render.h"

namespace ondrivel {

class Log;

class Font {
  public:
    static constexpr int kAtlasSize = 1024;  // the width, and the most height it grows to
    static constexpr int kAtlasStartHeight = kAtlasSize / 2;

    struct Baked {
        Vec2 uv_min{0.0f};  // atlas uv, row 0 at the top
        Vec2 uv_max{0.0f};
        Vec2 offset{0.0f};  // from the pen on the baseline to the bitmap's top left, pixels, y down
        Vec2 size{0.0f};    // pixels
    };

    Font();
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // Reads the two faces (bold may be empty: the regular face stands in); false when the
    // regular face cannot be read or parsed.
    bool load(const std::string& regular_path, const std::string& bold_path, std::string& error);
    bool loaded() const;

    // Metrics at an em size of 1.
    float advance(char32_t cp, bool bold) const;
    float kerning(char32_t a, char32_t b, bool bold) const;
    float ascent(bool bold) const;
    float descent(bool bold) const;  // negative
    float line_height(bool bold) const;

    // The glyph at `pixels` em size; null when it has no bitmap (space) or the atlas is full
    // (then atlas_full() holds until reset_atlas()).
    const Baked* bake(char32_t cp, int pixels, bool bold);
    bool atlas_full() const { return atlas_full_; }
    // Counts the atlas' changes of height (and resets): when it moved, baked texture
    // coordinates from before are stale.
    std::uint64_t atlas_generation() const { return atlas_generation_; }
    void reset_atlas();
    const ImagePtr& atlas() const { return atlas_; }

    struct Face;  // one parsed font file

  private:
    const Face* face(bool bold) const;
    void grow_atlas(int height);
    std::unique_ptr<Face> regular_;
    std::unique_ptr<Face> bold_;
    ImagePtr atlas_;
    // Metrics are asked for every character of every label each frame: kept once read.
    mutable std::unordered_map<std::uint64_t, float> advances_;
    mutable std::unordered_map<std::uint64_t, float> kerns_;
    std::unordered_map<std::uint64_t, Baked> baked_;
    std::unordered_map<std::uint64_t, bool> empty_;
    int shelf_x_ = 1, shelf_y_ = 1, shelf_h_ = 0;
    bool atlas_full_ = false;
    std::uint64_t atlas_generation_ = 0;
};

// Decodes UTF-8, replacing bad sequences with U+FFFD.
std::u32string decode_utf8(const std::string& s);

}  // namespace ondrivel
