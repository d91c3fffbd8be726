/*
 * Parses TrueType files into faces, answers metric questions from them in em units, and bakes
 * glyphs into one shared atlas image. load() has to succeed before glyphs can be baked; until then
 * the metrics fall back to fixed values. Metrics are cached per character and weight, glyphs per
 * character, pixel size and weight. bake() packs bitmaps left to right on shelves that run down
 * the atlas, calls grow_atlas() when the height runs out, and raises atlas_full_ once it can't
 * grow further. reset_atlas() then empties the image and the glyph caches together. decode_utf8()
 * stands apart and turns label text into the code points these methods take.
 */
#include "ui/font.h"

#include <algorithm>
#include <fstream>
#include <iterator>

// Static, so nothing clashes with another copy of stb_truetype elsewhere in the program.
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

namespace ondrivel {

// stb_truetype keeps a pointer into `data` inside `info`, so the bytes must live as long as the
// face and must not be resized once stbtt_InitFont has run.
struct Font::Face {
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
    float em_scale = 0.0f;  // stb units to an em of 1
    float ascent = 0.0f, descent = 0.0f, gap = 0.0f;
};

namespace {

std::unique_ptr<Font::Face> read_face(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path;
        return nullptr;
    }
    auto face = std::make_unique<Font::Face>();
    // In one read where the size is known: byte by byte through the stream took about 9 ms for
    // the two faces, on the way to every window's first frame.
    in.seekg(0, std::ios::end);
    // A stream that can't seek reports -1 here and takes the slower branch below, which clears the
    // error flags before reading to the end.
    const std::streamoff size = in.tellg();
    in.seekg(0, std::ios::beg);
    if (size > 0 && in) {
        face->data.resize(static_cast<std::size_t>(size));
        in.read(reinterpret_cast<char*>(face->data.data()), size);
        // A read that comes up short leaves zero bytes at the tail; cutting to gcount() keeps only
        // what was really read.
        face->data.resize(static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
    } else {
        in.clear();
        in.seekg(0, std::ios::beg);
        face->data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Shorter than a font's header, stb_truetype would read past the end.
    const int offset =
        face->data.size() < 12 ? -1 : stbtt_GetFontOffsetForIndex(face->data.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&face->info, face->data.data(), offset)) {
        error = path + " is not a TrueType font";
        return nullptr;
    }
    face->em_scale = stbtt_ScaleForMappingEmToPixels(&face->info, 1.0f);
    int a = 0, d = 0, g = 0;
    stbtt_GetFontVMetrics(&face->info, &a, &d, &g);
    face->ascent = a * face->em_scale;
    face->descent = d * face->em_scale;
    face->gap = g * face->em_scale;
    return face;
}

// The weight sits in bit 0, the size in bits 1 to 15 and the character from bit 24 up, so the
// fields can't overlap. Bold 'A' (65) at 20 pixels is 65 << 24, plus 40, plus 1.
std::uint64_t glyph_key(char32_t cp, int pixels, bool bold) {
    return (static_cast<std::uint64_t>(cp) << 24) |
           (static_cast<std::uint64_t>(pixels & 0x7fff) << 1) | (bold ? 1u : 0u);
}

}  // namespace

// Cleared when first drawn into or shown: headless runs lay out text but never bake glyphs.
Font::Font()
    : atlas_(Image::deferred("ui-font-atlas", kAtlasSize, kAtlasStartHeight, [](Image& img) {
          std::fill(img.rgba().begin(), img.rgba().end(), std::uint8_t{0});
      })) {
    atlas_->repeat = false;
    atlas_->smooth = false;  // baked at the drawn size: nearest keeps glyphs crisp
    atlas_->coverage = true;
}

Font::~Font() = default;

// Both files are read before any member changes, so a failed regular face leaves the earlier font
// working. A bold face that can't be read is no failure: its error is dropped and face() falls
// back to the regular one. The caches must go with the old faces, as their keys don't say which
// font they came from.
bool Font::load(const std::string& regular_path, const std::string& bold_path, std::string& error) {
    auto regular = read_face(regular_path, error);
    if (!regular) return false;
    std::unique_ptr<Face> bold;
    if (!bold_path.empty()) {
        std::string ignored;
        bold = read_face(bold_path, ignored);
    }
    regular_ = std::move(regular);
    bold_ = std::move(bold);
    advances_.clear();
    kerns_.clear();
    reset_atlas();
    return true;
}

bool Font::loaded() const {
    return regular_ != nullptr;
}

const Font::Face* Font::face(bool bold) const {
    return bold && bold_ ? bold_.get() : regular_.get();
}

// In a face with 2048 units to the em, an advance of 1024 units is kept as 0.5; callers multiply
// by their own size. Nothing is cached while no font is loaded.
float Font::advance(char32_t cp, bool bold) const {
    const Face* f = face(bold);
    if (!f) return 0.0f;
    const std::uint64_t key = (static_cast<std::uint64_t>(cp) << 1) | (bold ? 1u : 0u);
    if (auto it = advances_.find(key); it != advances_.end()) return it->second;
    int adv = 0, lsb = 0;
    stbtt_GetCodepointHMetrics(&f->info, static_cast<int>(cp), &adv, &lsb);
    return advances_[key] = adv * f->em_scale;
}

float Font::kerning(char32_t a, char32_t b, bool bold) const {
    const Face* f = face(bold);
    if (!f) return 0.0f;
    // Code points need 21 bits, so `b` takes bits 1 to 21 and `a` starts at bit 22. The pair is
    // ordered: "AV" and "VA" have separate entries.
    const std::uint64_t key = (static_cast<std::uint64_t>(a & 0x1FFFFF) << 22) |
                              (static_cast<std::uint64_t>(b & 0x1FFFFF) << 1) | (bold ? 1u : 0u);
    if (auto it = kerns_.find(key); it != kerns_.end()) return it->second;
    return kerns_[key] =
               stbtt_GetCodepointKernAdvance(&f->info, static_cast<int>(a), static_cast<int>(b)) *
               f->em_scale;
}

float Font::ascent(bool bold) const {
    const Face* f = face(bold);
    return f ? f->ascent : 0.8f;
}
float Font::descent(bool bold) const {
    const Face* f = face(bold);
    return f ? f->descent : -0.2f;
}
// The descent is negative, so subtracting it adds its depth to the ascent.
float Font::line_height(bool bold) const {
    const Face* f = face(bold);
    return f ? f->ascent - f->descent + f->gap : 1.2f;
}

// Ends the life of every pointer bake() has returned, because baked_ is emptied. Pixels, caches
// and shelf position have to be reset together, or cached places would point at cleared or reused
// pixels. Packing restarts at 1,1, which leaves an empty pixel along the top and left edges.
void Font::reset_atlas() {
    if (atlas_->height != kAtlasStartHeight) {
        atlas_->height = kAtlasStartHeight;
        ++atlas_generation_;
        if (atlas_->drawn()) {
            atlas_->rgba().resize(static_cast<std::size_t>(kAtlasSize) * kAtlasStartHeight);
            atlas_->rgba().shrink_to_fit();
        }
    }
    if (atlas_->drawn()) std::fill(atlas_->rgba().begin(), atlas_->rgba().end(), std::uint8_t{0});
    atlas_->touch();
    baked_.clear();
    empty_.clear();
    shelf_x_ = shelf_y_ = 1;
    shelf_h_ = 0;
    atlas_full_ = false;
}

// The returned pointer stays good while other glyphs are baked, since unordered_map doesn't move
// its elements, but its texture coordinates change in place when the atlas grows.
const Font::Baked* Font::bake(char32_t cp, int pixels, bool bold) {
    const Face* f = face(bold);
    if (!f || pixels <= 0) return nullptr;
    const std::uint64_t key = glyph_key(cp, pixels, bold);
    if (auto it = baked_.find(key); it != baked_.end()) return &it->second;
    if (empty_.count(key)) return nullptr;

    const float scale = f->em_scale * static_cast<float>(pixels);
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // The box is relative to the pen with y down, so a letter 14 pixels tall standing on the
    // baseline has y0 = -14, y1 = 0 and h = 14.
    stbtt_GetCodepointBitmapBox(&f->info, static_cast<int>(cp), scale, scale, &x0, &y0, &x1, &y1);
    const int w = x1 - x0, h = y1 - y0;
    if (w <= 0 || h <= 0) {
        empty_[key] = true;
        return nullptr;
    }
    // atlas_full_ stays as it is here, because a reset would not make room for such a glyph.
    if (w + 2 > kAtlasSize || h + 2 > kAtlasSize) return nullptr;  // absurd sizes never fit
    // Starts a new shelf below the tallest glyph of this one. With shelf_x_ at 1000 and w = 30,
    // 1031 passes 1024; if the shelf began at 1 and its tallest glyph is 20, the next begins at
    // 22.
    if (shelf_x_ + w + 1 > kAtlasSize) {
        shelf_x_ = 1;
        shelf_y_ += shelf_h_ + 1;
        shelf_h_ = 0;
    }
    // At shelf_y_ = 500 a glyph 20 high needs 521 rows, so a 512-row atlas doubles to 1024. At
    // 1010 it needs 1031, more than the limit, and the atlas counts as full.
    if (shelf_y_ + h + 1 > atlas_->height) {
        if (shelf_y_ + h + 1 > kAtlasSize) {
            atlas_full_ = true;
            return nullptr;
        }
        int height = atlas_->height;
        while (shelf_y_ + h + 1 > height) height *= 2;
        grow_atlas(std::min(height, kAtlasSize));
    }
    std::vector<unsigned char> bitmap(static_cast<std::size_t>(w) * h);
    stbtt_MakeCodepointBitmap(&f->info, bitmap.data(), w, h, w, scale, scale, static_cast<int>(cp));
    auto& atlas_pixels = atlas_->rgba();
    // Read after any growth, so the new glyph's v is made for the current height. It isn't in
    // baked_ yet, so grow_atlas() hasn't scaled it.
    const int atlas_height = atlas_->height;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const std::uint8_t c = bitmap[static_cast<std::size_t>(y) * w + x];
            atlas_pixels[static_cast<std::size_t>(shelf_y_ + y) * kAtlasSize + shelf_x_ + x] = c;
        }
    }
    atlas_->touch();
    Baked b;
    const float inv = 1.0f / kAtlasSize, inv_h = 1.0f / static_cast<float>(atlas_height);
    b.uv_min = Vec2(shelf_x_ * inv, shelf_y_ * inv_h);
    b.uv_max = Vec2((shelf_x_ + w) * inv, (shelf_y_ + h) * inv_h);
    b.offset = Vec2(static_cast<float>(x0), static_cast<float>(y0));
    b.size = Vec2(static_cast<float>(w), static_cast<float>(h));
    // The extra pixel keeps an empty column between neighbours.
    shelf_x_ += w + 1;
    if (h > shelf_h_) shelf_h_ = h;
    return &(baked_[key] = b);
}

void Font::grow_atlas(int height) {
    // Rows are added at the bottom, so every glyph keeps its pixels; the heights are powers of
    // two, so scaling v is exact.
    auto& pixels = atlas_->rgba();
    pixels.resize(static_cast<std::size_t>(kAtlasSize) * height, std::uint8_t{0});
    // Going from 512 to 1024 rows gives 0.5: a glyph at row 128 had v = 0.25 and now has 0.125,
    // the same row.
    const float shrink = static_cast<float>(atlas_->height) / static_cast<float>(height);
    for (auto& [_, b] : baked_) {
        b.uv_min.y *= shrink;
        b.uv_max.y *= shrink;
    }
    atlas_->height = height;
    atlas_->touch();
    ++atlas_generation_;
}

// Each lead byte tells how many continuation bytes follow, and each of those adds six bits. E2 82
// AC starts with 2, becomes 0x82 and ends as 0x20AC.
std::u32string decode_utf8(const std::string& s) {
    std::u32string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        int n = 0;
        char32_t cp = 0;
        if (c < 0x80) {
            cp = c;
        } else if ((c & 0xE0) == 0xC0) {
            n = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            n = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            n = 3;
            cp = c & 0x07;
        } else {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        bool ok = true;
        for (int k = 1; k <= n; ++k) {
            if (i + k >= s.size() || (static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        }
        if (!ok) {
            out.push_back(0xFFFD);
            // Skips only the lead byte, so a good character right after a broken sequence
            // survives: E2 41 gives U+FFFD and then 'A'.
            ++i;
            continue;
        }
        out.push_back(cp);
        i += n + 1;
    }
    return out;
}

}  // namespace ondrivel
