/*
 * Builds small canvases, turns them into draw lists and checks the resulting vertices, colours,
 * textures and texture coordinates. Widget tests change a component and call draw() again, so each
 * list shows the state at that moment. Text tests go further down, to layout_text for line
 * breaking and to the font's atlas for baked pixels. The atlas belongs to the font and outlives a
 * single draw, so tests that depend on its height reset it first. Tests that need a font skip
 * themselves when there is none.
 */
#include <gtest/gtest.h>

#include "ui/font.h"
#include "ui/text_layout.h"
#include "ui_fixture.h"

namespace ondrivel {
namespace {

class DrawListTest : public test::UiTest {
  protected:
    // The base fixture is constructed first, so the engine already exists when the canvas is made.
    // The pointer is borrowed and is not deleted here.
    DrawListTest() { root = &ui::canvas(*engine, "Canvas"); }
    UiDrawList draw() {
        // A new list for each call, so a second draw in the same test holds nothing from the
        // first.
        UiDrawList list;
        ui->build_draw_list(list);
        return list;
    }
    GameObject* root;
};

// Batches hold plain triangle lists without indices: three vertices a triangle, so one quad is 6
// vertices and counts as 2.
int triangles(const UiDrawList& l) {
    int n = 0;
    for (auto& b : l.batches) n += static_cast<int>(b.vertices.size() / 3);
    return n;
}

TEST_F(DrawListTest, PanelsAreQuadsInWindowPixelsFromTheTopLeft) {
    ui::image(*root, "Box", Vec2(0.0f, 1.0f), Vec2(0, 0), Vec2(200, 100), Vec4(1, 0, 0, 1));
    ui->set_screen_size(Vec2(2560, 1440));
    const UiDrawList list = draw();
    ASSERT_EQ(list.batches.size(), 1u);
    const auto& v = list.batches[0].vertices;
    ASSERT_EQ(v.size(), 6u);
    // The bounds start inside out, so the first vertex replaces both of them.
    Vec2 lo(1e9f), hi(-1e9f);
    for (auto& x : v) {
        lo = glm::min(lo, x.position);
        hi = glm::max(hi, x.position);
        EXPECT_EQ(x.colour, Vec4(1, 0, 0, 1));
    }
    // Pinned to the top left corner, 200 x 100 units, at twice the reference size.
    EXPECT_EQ(lo, Vec2(0, 0));
    // The reference screen is 1280 x 720, so 2560 / 1280 gives a scale of 2 and 200 x 100 units
    // become 400 x 200 pixels, with y growing downward.
    EXPECT_EQ(hi, Vec2(400, 200));
}

TEST_F(DrawListTest, HiddenElementsAndTransparentOnesAreLeftOut) {
    GameObject& a = ui::image(*root, "A", Vec2(0.5f), Vec2(0), Vec2(10, 10), Vec4(1));
    GameObject& b = ui::image(*root, "B", Vec2(0.5f), Vec2(0), Vec2(10, 10), Vec4(1, 1, 1, 0));
    (void)b;
    // Both elements are active, but B has an alpha of 0 and adds no geometry; the 2 triangles are
    // A's one quad.
    EXPECT_EQ(triangles(draw()), 2);
    a.set_active(false);
    EXPECT_EQ(triangles(draw()), 0);
    a.set_active(true);
    // The object stays active here and only its image component is off, a separate way to be
    // hidden from the one just above.
    a.get_component<UiImage>()->set_enabled(false);
    EXPECT_EQ(triangles(draw()), 0);
}

TEST_F(DrawListTest, FilledImagesDrawOnlyTheirFill) {
    GameObject& bar =
        ui::image(*root, "SpeedFillImg", Vec2(0.5f), Vec2(0), Vec2(100, 400), Vec4(1));
    auto& img = *bar.get_component<UiImage>();
    img.type = UiImageType::Filled;
    img.fill_method = FillMethod::Vertical;
    img.fill_origin = FillOrigin::Bottom;
    // The bar is 400 tall and centred on a 720 high screen, so it spans y 160 to 560; half of it
    // is 200, which leaves 360 to 560 when filling from the bottom.
    img.set_fill_amount(0.5f);
    const UiDrawList list = draw();
    float top = 1e9f, bottom = -1e9f, v_min = 1e9f;
    for (auto& x : list.batches[0].vertices) {
        top = std::min(top, x.position.y);
        bottom = std::max(bottom, x.position.y);
        v_min = std::min(v_min, x.uv.y);
    }
    // The lower half: from the bar's bottom (y 560 from the top) up to its middle (360); the
    // sprite's lower half too.
    EXPECT_FLOAT_EQ(bottom, 560.0f);
    EXPECT_FLOAT_EQ(top, 360.0f);
    EXPECT_FLOAT_EQ(v_min, 0.5f);
}

TEST_F(DrawListTest, RawImagesAndSpritesCarryTheirTextureAndUv) {
    auto tex = std::make_shared<Image>();
    tex->width = 200;
    tex->height = 100;
    tex->rgba().assign(200 * 100 * 4, 255);
    GameObject& o = ui::element(*root, "Banner", Vec2(0.5f), Vec2(0), Vec2(300, 100));
    auto& raw = o.add_component<RawImage>();
    raw.texture = tex;
    raw.colour = Vec4(1, 1, 1, 0.5f);
    // The rectangle is x, y, width, height: starting at 0.5 with a width of 0.5, u runs from 0.5
    // to 1.0.
    raw.uv_rect = Vec4(0.5f, 0.0f, 0.5f, 1.0f);  // the right half
    UiDrawList list = draw();
    ASSERT_EQ(list.batches.size(), 1u);
    // Compares shared pointers, so the batch must refer to this very image and not to an equal
    // copy.
    EXPECT_EQ(list.batches[0].texture, tex);
    EXPECT_FALSE(list.batches[0].alpha_texture);
    Vec2 uv_lo(1e9f), uv_hi(-1e9f);
    for (auto& v : list.batches[0].vertices) {
        uv_lo = glm::min(uv_lo, v.uv);
        uv_hi = glm::max(uv_hi, v.uv);
        EXPECT_EQ(v.colour.w, 0.5f);
    }
    EXPECT_EQ(uv_lo, Vec2(0.5f, 0.0f));
    EXPECT_EQ(uv_hi, Vec2(1.0f, 1.0f));

    // A sprite keeping its 2:1 shape in a 300 x 100 box is 200 x 100, centred.
    raw.set_enabled(false);
    auto& img = o.add_component<UiImage>();
    img.sprite = tex;
    img.preserve_aspect = true;
    list = draw();
    ASSERT_EQ(list.batches.size(), 1u);
    float x_lo = 1e9f, x_hi = -1e9f;
    for (auto& v : list.batches[0].vertices) {
        x_lo = std::min(x_lo, v.position.x);
        x_hi = std::max(x_hi, v.position.x);
    }
    // The centre is x 640 and half of the fitted width is 100, hence 540 to 740; stretched over
    // the whole box it would be 490 to 790.
    EXPECT_FLOAT_EQ(x_lo, 540.0f);
    EXPECT_FLOAT_EQ(x_hi, 740.0f);
}

TEST_F(DrawListTest, ButtonsTintTheirImageByState) {
    GameObject& b = ui::button(
        *root, "Play", "Play", Vec2(0.5f), Vec2(0), Vec2(200, 80), [] {},
        Vec4(0.5f, 0.5f, 0.5f, 1));
    auto& button = *b.get_component<Button>();
    button.interactable = false;
    const UiDrawList list = draw();
    ASSERT_FALSE(list.batches.empty());
    // The state colour multiplies the image's own colour channel by channel. The image is drawn
    // before the label, so it is found in the first batch.
    EXPECT_EQ(list.batches[0].vertices[0].colour,
              Vec4(0.5f, 0.5f, 0.5f, 1) * button.disabled_colour);
}

TEST_F(DrawListTest, LabelsDrawGlyphsFromTheFontAtlas) {
    if (!ui->font()) GTEST_SKIP() << "DejaVu Sans is not installed";
    GameObject& l = ui::label(*root, "Altitude", "0120", Vec2(0.5f), Vec2(0), Vec2(300, 60), 40.0f);
    auto& text = *l.get_component<Text>();
    UiDrawList list = draw();
    ASSERT_EQ(list.batches.size(), 1u);
    EXPECT_TRUE(list.batches[0].alpha_texture);
    EXPECT_EQ(list.batches[0].texture, ui->font()->atlas());
    // One quad of 6 vertices for each of the four digits. The shadow below doubles that, since
    // every glyph is drawn a second time.
    EXPECT_EQ(list.batches[0].vertices.size(), 4u * 6u);
    // Coverage was written for the glyphs.
    const auto& px = ui->font()->atlas()->rgba();
    EXPECT_GT(std::count_if(px.begin(), px.end(), [](std::uint8_t c) { return c > 128; }), 100);

    text.shadow = true;
    EXPECT_EQ(draw().batches[0].vertices.size(), 8u * 6u);
    text.shadow = false;
    text.visible_characters = 2;  // the typewriter part way
    EXPECT_EQ(draw().batches[0].vertices.size(), 2u * 6u);
    // -1 lifts the limit, so the empty list that follows is due to the empty text alone.
    text.visible_characters = -1;
    text.text = "";
    EXPECT_TRUE(draw().batches.empty());
}

TEST_F(DrawListTest, TextWrapsAlignsAndShrinksToFit) {
    Font* font = ui->font();
    if (!font) GTEST_SKIP() << "DejaVu Sans is not installed";
    Text t;
    t.text = "Hurry up Captain. You are out of fuel.";
    t.font_size = 30.0f;
    t.wrap = true;
    const TextLayout one = layout_text(*font, t, Vec2(2000, 100));
    EXPECT_EQ(one.lines, 1);
    const TextLayout three = layout_text(*font, t, Vec2(260, 200));
    EXPECT_GE(three.lines, 2);
    EXPECT_LE(three.width, 260.0f);
    // Every character but the spaces is placed once, in order.
    EXPECT_EQ(three.glyphs.size(), t.text.size() - 7);
    for (std::size_t i = 1; i < three.glyphs.size(); ++i)
        EXPECT_GT(three.glyphs[i].index, three.glyphs[i - 1].index);

    // Left, centre and right alignment of one line.
    t.text = "00";
    t.alignment = TextAnchor::MiddleLeft;
    const float left = layout_text(*font, t, Vec2(300, 60)).glyphs[0].pen.x;
    t.alignment = TextAnchor::MiddleCenter;
    const TextLayout centre = layout_text(*font, t, Vec2(300, 60));
    t.alignment = TextAnchor::MiddleRight;
    const float right = layout_text(*font, t, Vec2(300, 60)).glyphs[0].pen.x;
    EXPECT_FLOAT_EQ(left, 0.0f);
    // Pen positions count from the box's left edge: centring leaves half of the spare width on the
    // left, right alignment all of it.
    EXPECT_NEAR(centre.glyphs[0].pen.x, (300.0f - centre.width) / 2, 1e-3f);
    EXPECT_NEAR(right, 300.0f - centre.width, 1e-3f);

    // Best fit shrinks a long line into a narrow box, down to the smallest size allowed.
    t.text = "Please complete previous missions to unlock next ones.";
    // With wrapping off the line can't break, so a smaller size is the only way to fit.
    t.wrap = false;
    t.best_fit = true;
    t.font_size = 40.0f;
    t.min_size = 12.0f;
    const TextLayout fit = layout_text(*font, t, Vec2(500, 60));
    EXPECT_TRUE(fit.fits);
    EXPECT_LT(fit.size, 40.0f);
    EXPECT_GE(fit.size, 12.0f);
    const TextLayout floor = layout_text(*font, t, Vec2(50, 60));
    // At the smallest size the search stops, and the layout reports that the text still doesn't
    // fit.
    EXPECT_EQ(floor.size, 12.0f);
    EXPECT_FALSE(floor.fits);
}

TEST_F(DrawListTest, AFullAtlasStartsOverInsteadOfDroppingGlyphs) {
    Font* font = ui->font();
    if (!font) GTEST_SKIP() << "DejaVu Sans is not installed";
    GameObject& l = ui::label(*root, "Big", "ABCDEFGHIJKLMNOPQRSTUVWXYZ", Vec2(0.5f), Vec2(0),
                              Vec2(1280, 700), 10.0f);
    auto& text = *l.get_component<Text>();
    text.wrap = true;
    // Many sizes of many letters overflow one atlas; each frame still draws all of its glyphs.
    for (float size = 10.0f; size <= 160.0f; size += 10.0f) {
        // Sixteen sizes of 26 letters ask for 416 different glyphs over the loop.
        text.font_size = size;
        const UiDrawList list = draw();
        int quads = 0;
        // Summed over all batches, so the count holds however the glyphs are divided among them.
        for (auto& b : list.batches) quads += static_cast<int>(b.vertices.size() / 6);
        EXPECT_EQ(quads, 26) << "at size " << size;
    }
}

// 52 letters. The growth test copies them into a std::u32string before looping, which leaves out
// the terminating zero that a loop over the array would include.
constexpr char32_t kAlphabet[] = U"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

// Coverage of the atlas' pixels under a glyph's texture rectangle, row by row.
std::vector<std::uint8_t> glyph_pixels(const Font& font, const Font::Baked& b) {
    const Image& atlas = *font.atlas();
    // Texture coordinates are fractions of the atlas' present size, so they must be read with the
    // height they were made for. Rounding matters: a product just under a whole number would
    // otherwise be cut to the pixel before.
    const int x0 = static_cast<int>(std::lround(b.uv_min.x * atlas.width));
    const int y0 = static_cast<int>(std::lround(b.uv_min.y * atlas.height));
    std::vector<std::uint8_t> out;
    for (int y = 0; y < static_cast<int>(b.size.y); ++y)
        for (int x = 0; x < static_cast<int>(b.size.x); ++x)
            out.push_back(atlas.rgba()[static_cast<std::size_t>(y0 + y) * atlas.width + x0 + x]);
    return out;
}

TEST_F(DrawListTest, TheAtlasGrowsOnlyWhenItsGlyphsNeedTheRoom) {
    Font* font = ui->font();
    if (!font) GTEST_SKIP() << "DejaVu Sans is not installed";
    font->reset_atlas();
    EXPECT_EQ(font->atlas()->height, Font::kAtlasStartHeight);
    // Copied out of the returned pointer, because the old coordinates are compared with the new
    // ones after the atlas has grown.
    const Font::Baked first = *font->bake(U'Q', 40, false);
    const std::vector<std::uint8_t> before = glyph_pixels(*font, first);
    EXPECT_GT(std::count_if(before.begin(), before.end(), [](std::uint8_t c) { return c > 128; }),
              20);
    const std::uint64_t generation = font->atlas_generation();
    // Big letters fill the first rows; the atlas doubles rather than starting over.
    for (char32_t c : std::u32string(kAlphabet)) ASSERT_NE(font->bake(c, 140, true), nullptr);
    // Not full after 52 large letters means that room came from growing, not from starting over.
    EXPECT_FALSE(font->atlas_full());
    EXPECT_GT(font->atlas()->height, Font::kAtlasStartHeight);
    EXPECT_LE(font->atlas()->height, Font::kAtlasSize);
    EXPECT_NE(font->atlas_generation(), generation);
    // The atlas keeps one byte of coverage for each pixel, though the accessor is called rgba().
    EXPECT_EQ(font->atlas()->rgba().size(),
              static_cast<std::size_t>(font->atlas()->width) * font->atlas()->height);
    // The first glyph kept its pixels, found through its texture coordinates as they are now.
    const Font::Baked moved = *font->bake(U'Q', 40, false);
    EXPECT_EQ(moved.uv_min.x, first.uv_min.x);
    // Growth adds rows below, so u stays while v shrinks: row 30 of 100 is 0.3, and 0.15 once
    // there are 200 rows. The small allowance covers a glyph in row 0, whose v is 0 at any height.
    EXPECT_LT(moved.uv_min.y, first.uv_min.y + 1e-6f);
    EXPECT_EQ(glyph_pixels(*font, moved), before);
    // Starting over gives the memory back.
    font->reset_atlas();
    EXPECT_EQ(font->atlas()->height, Font::kAtlasStartHeight);
    EXPECT_EQ(font->atlas()->rgba().size(),
              static_cast<std::size_t>(Font::kAtlasSize) * Font::kAtlasStartHeight);
}

TEST_F(DrawListTest, LabelsPaintedBeforeTheAtlasGrewAreDrawnAgainWithTheirNewPlaces) {
    Font* font = ui->font();
    if (!font) GTEST_SKIP() << "DejaVu Sans is not installed";
    font->reset_atlas();
    // The small label comes first and is baked first; the big one then makes the atlas grow.
    ui::label(*root, "Small", "abc", Vec2(0.5f), Vec2(0, 200), Vec2(600, 60), 20.0f);
    ui::label(*root, "Big", "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", Vec2(0.5f),
              Vec2(0), Vec2(1280, 2000), 170.0f)
        .get_component<Text>()
        ->wrap = true;
    ui->set_screen_size(Vec2(1280, 720));  // one pixel a unit: 'a' is baked at 20 pixels
    const UiDrawList list = draw();
    ASSERT_GT(font->atlas()->height, Font::kAtlasStartHeight);
    // Asked for after the draw, so this is where the letter lies in the grown atlas; coordinates
    // taken before the growth were fractions of a smaller height.
    const Font::Baked* a = font->bake(U'a', 20, false);
    ASSERT_NE(a, nullptr);
    // Some quad samples exactly where 'a' lies now.
    bool found = false;
    // Looks for a left corner of the glyph's rectangle, top or bottom. The comparison is exact, so
    // the quad must carry the baked coordinates unchanged.
    for (auto& b : list.batches)
        for (auto& v : b.vertices)
            if (v.uv == a->uv_min || v.uv == Vec2(a->uv_min.x, a->uv_max.y)) found = true;
    EXPECT_TRUE(found);
}

}  // namespace
}  // namespace ondrivel
