/*
 * Checks how pictures hold their pixels, how work is split over threads, and what the generated
 * patterns and materials give back. Most tests build an image from a drawing function and then
 * count how often that function runs as pixels are read, written, copied or let go. The running
 * total from Image::paintings() is shared by all images, so tests compare it with a value taken
 * beforehand. The threading tests count calls per row or job with atomics, and the pattern tests
 * compare single pixels with colours worked out by hand.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>
#include <utility>
#include <vector>

#include "platform/render.h"

namespace ondrivel {
namespace {

// Channels are stored as bytes, so a value may come back up to one step of 1/255 off: 0.5 has no
// exact byte and lands on 127 or 128, both within the tolerance.
void expect_colour(Vec4 got, Vec4 want, const char* what) {
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(got[c], want[c], 1.0f / 255.0f) << what;
}

TEST(ImageTest, PixelsRoundTripAndOutOfRangeIsHarmless) {
    Image img("t", 3, 2);
    ASSERT_EQ(img.rgba().size(), 3u * 2u * 4u);
    img.set_pixel(2, 1, Vec4(1, 0.5f, 0, 0.25f));
    expect_colour(img.pixel(2, 1), Vec4(1, 0.5f, 0, 0.25f), "set");
    // By plain row arithmetic x = 3 on row 0 of a picture 3 wide is pixel (0, 1), so x needs its
    // own check; a check on the buffer's end alone would let this write through.
    img.set_pixel(3, 0, Vec4(0));
    img.set_pixel(-1, 0, Vec4(0));
    img.set_pixel(0, 0, Vec4(2, -1, 0.5f, 1));  // clamped
    expect_colour(img.pixel(0, 0), Vec4(1, 0, 0.5f, 1), "clamped");
    EXPECT_EQ(img.pixel(0, 5), Vec4(0));
    // With 4 bytes left only pixel (0, 0) exists. Pixel (2, 1) starts at byte (1 * 3 + 2) * 4 =
    // 20, inside the stated size but past the buffer, so reads and writes must look at the real
    // length too.
    img.rgba().resize(4);  // shorter than the size claims
    img.set_pixel(2, 1, Vec4(0));
    EXPECT_EQ(img.pixel(2, 1), Vec4(0));
    // A negative width becomes 0 before the buffer is sized, so the picture is empty.
    Image negative("n", -4, 3);
    EXPECT_EQ(negative.width, 0);
    EXPECT_TRUE(negative.rgba().empty());
}

TEST(ImageTest, CoverageIsOneByteAPixelReadAsFourEqualChannels) {
    auto img = Image::deferred("atlas", 4, 3, [](Image& i) {
        std::fill(i.rgba().begin(), i.rgba().end(), std::uint8_t{0});
        i.set_pixel(2, 1, Vec4(0.6f, 0.1f, 0.1f, 1.0f));  // the red is the coverage
    });
    // Set while nothing is drawn yet: the drawing first runs at the read below and must already
    // see one byte a pixel, in its fill as well as in set_pixel.
    img->coverage = true;
    EXPECT_EQ(std::as_const(*img).rgba().size(), 4u * 3u);
    // Row 1 of 4 pixels plus column 2 is byte 6, with no factor of four; 0.6 * 255 = 153.
    EXPECT_EQ(img->rgba()[1 * 4 + 2], 153);
    expect_colour(img->pixel(2, 1), Vec4(0.6f), "written");
    expect_colour(img->pixel(1, 1), Vec4(0.0f), "untouched");
    img->set_pixel(9, 9, Vec4(1));  // outside: ignored
    EXPECT_EQ(img->rgba().size(), 4u * 3u);
}

TEST(ImageTest, APictureMadeInCodeLetsItsPixelsGoAndMakesThemAgainTheSame) {
    const Vec4 blue(0, 0, 1, 1);
    int draws = 0;
    auto make = [&draws, blue] {
        return Image::deferred("late", 3, 2, [&draws, blue](Image& i) {
            ++draws;
            i.set_pixel(0, 0, blue);  // the drawing's own writes keep it a drawing
            i.rgba()[4] = 7;
        });
    };
    auto img = make();
    EXPECT_FALSE(img->let_pixels_go()) << "nothing drawn yet to let go";
    // Read through a const reference on purpose: the non-const rgba() counts as an edit, as the
    // cases below show, and the picture would then refuse to let its pixels go.
    const std::vector<std::uint8_t> drawn = std::as_const(*img).rgba();
    const std::uint64_t made = Image::paintings();
    EXPECT_TRUE(img->let_pixels_go());
    EXPECT_TRUE(img->drawn()) << "still counts as drawn: nothing paints it ahead again";
    EXPECT_EQ(draws, 1);
    EXPECT_EQ(std::as_const(*img).rgba(), drawn);  // made again on the next need
    EXPECT_EQ(draws, 2);
    EXPECT_EQ(Image::paintings(), made + 1);
    EXPECT_EQ(img->version, 1u) << "the same pixels: nothing to upload again";

    // Pixels someone changed after the drawing are kept, whichever way they were changed.
    const std::vector<std::pair<const char*, std::function<void(Image&)>>> edits = {
        {"set_pixel", [](Image& i) { i.set_pixel(2, 1, Vec4(1, 0, 0, 1)); }},
        {"rgba()", [](Image& i) { i.rgba()[0] = 9; }},
        {"paint_rows", [](Image& i) { i.paint_rows([&](int y) { i.set_pixel(1, y, Vec4(0)); }); }},
        {"touch", [](Image& i) { i.touch(); }},
    };
    // Each edit gets a fresh picture, drawn first by ready() so that the change comes after the
    // drawing. touch() alters no byte itself, yet it also makes the picture keep its pixels.
    for (const auto& [how, edit] : edits) {
        auto changed = make();
        changed->ready();
        edit(*changed);
        const std::vector<std::uint8_t> after = std::as_const(*changed).rgba();
        EXPECT_FALSE(changed->let_pixels_go()) << how;
        EXPECT_EQ(std::as_const(*changed).rgba(), after) << how;
    }
    // Pixels from elsewhere cannot be made again.
    const Image loaded("loaded", 1, 1, {255, 0, 0, 255});
    EXPECT_FALSE(loaded.let_pixels_go());
    EXPECT_EQ(loaded.rgba().size(), 4u);
}

TEST(ImageTest, ADeferredImageIsDrawnOnceOnFirstNeed) {
    const Vec4 blue(0, 0, 1, 1);
    int draws = 0;
    const std::uint64_t made = Image::paintings();
    auto img = Image::deferred("late", 3, 2, [&draws, blue](Image& i) {
        ++draws;
        i.set_pixel(0, 0, blue);
    });
    EXPECT_EQ(img->width, 3);  // the size is known before anything is drawn
    EXPECT_EQ(img->height, 2);
    EXPECT_FALSE(img->drawn());
    EXPECT_EQ(draws, 0);
    EXPECT_EQ(Image::paintings(), made);
    // Every way in to the pixels draws first: a read, the buffer itself, a write.
    expect_colour(img->pixel(0, 0), blue, "drawn on the first read");
    expect_colour(img->pixel(2, 1), Vec4(1), "white where the drawing left it");
    EXPECT_TRUE(img->drawn());
    const Image& shown = *img;
    EXPECT_EQ(shown.rgba().size(), 3u * 2u * 4u);
    img->ready();
    img->set_pixel(1, 1, blue);
    // Reads, ready() and a write have all gone by, and the one drawing served them all.
    EXPECT_EQ(draws, 1);
    EXPECT_EQ(Image::paintings(), made + 1);
    // Pixels loaded from a file are not a painting; a blank image to paint into is.
    const Image loaded("loaded", 1, 1, {255, 0, 0, 255});
    expect_colour(loaded.pixel(0, 0), Vec4(1, 0, 0, 1), "loaded");
    EXPECT_EQ(Image::paintings(), made + 1);
    // Unlike a deferred picture, a blank one counts as a painting as soon as it is built, before
    // any pixel is read.
    const Image blank("blank", 1, 1);
    EXPECT_EQ(Image::paintings(), made + 2);

    // Each way returns 8 if it worked: 2 x 1 pixels of 4 bytes, or, for the pixel read, 8 standing
    // for "the pixel was white".
    const std::vector<std::function<std::size_t(Image&)>> ways = {
        [](Image& i) { return std::as_const(i).rgba().size(); },
        [](Image& i) { return i.rgba().size(); },
        [](Image& i) { return i.ready().rgba().size(); },
        [](Image& i) { return i.pixel(1, 0) == Vec4(1) ? std::size_t{8} : 0; },
    };
    for (std::size_t way = 0; way < ways.size(); ++way) {
        auto other = Image::deferred("other", 2, 1, [&draws](Image&) { ++draws; });
        EXPECT_EQ(ways[way](*other), 8u) << way;
        // One drawing was counted before this loop, so way 0 brings the total to 2 and way 3 to 5.
        EXPECT_EQ(draws, 2 + static_cast<int>(way)) << way;
    }
}

TEST(ImageTest, APixelSetBeforeTheFirstReadLandsOnTopOfTheDrawing) {
    const Vec4 blue(0, 0, 1, 1), green(0, 1, 0, 1);
    auto img = Image::deferred("set", 2, 1, [blue](Image& i) {
        i.set_pixel(0, 0, blue);
        i.set_pixel(1, 0, blue);
    });
    // The write has to run the drawing first. If it only stored green, the drawing would come
    // later, at the read, and paint blue over it.
    img->set_pixel(0, 0, green);
    expect_colour(img->pixel(0, 0), green, "set after the drawing");
    expect_colour(img->pixel(1, 0), blue, "drawn");
    // A copy made before the drawing draws for itself and keeps its own pixels.
    auto first = Image::deferred("copied", 1, 1, [green](Image& i) { i.set_pixel(0, 0, green); });
    // Copied while undrawn, so the copy takes the drawing along. The write below draws into the
    // copy's own buffer, and the original still draws green.
    Image copy = *first;
    copy.set_pixel(0, 0, blue);
    expect_colour(first->pixel(0, 0), green, "the original");
    expect_colour(copy.pixel(0, 0), blue, "the copy");
}

TEST(ImageTest, PaintRowsMakesEveryRowOnceWhateverTheThreads) {
    struct Case {
        int height, threads;
    };
    // One row, fewer rows than threads, rows that do not divide evenly, the machine's choice.
    for (const Case c : {Case{1, 4}, Case{3, 8}, Case{7, 3}, Case{64, 1}, Case{200, 0}}) {
        // Atomic because rows may be painted on several threads at once; a plain int could lose a
        // count and hide a row painted twice.
        std::vector<std::atomic<int>> calls(static_cast<std::size_t>(c.height));
        auto img = Image::deferred("rows", 5, c.height, [&](Image& i) {
            i.paint_rows(
                [&](int y) {
                    ++calls[static_cast<std::size_t>(y)];
                    for (int x = 0; x < i.width; ++x)
                        i.set_pixel(x, y, Vec4(x / 4.0f, (y % 256) / 255.0f, 0.5f, 1.0f));
                },
                c.threads);
        });
        img->ready();
        for (int y = 0; y < c.height; ++y) {
            // Exactly 1 catches both a skipped row and a repeated one. The green channel below
            // carries the row number as its byte, e.g. 150 for row 150, so a row painted in a
            // distant row's place shows as well.
            ASSERT_EQ(calls[static_cast<std::size_t>(y)].load(), 1)
                << "row " << y << " of " << c.height << ", " << c.threads << " threads";
            for (int x = 0; x < 5; ++x)
                expect_colour(img->pixel(x, y), Vec4(x / 4.0f, (y % 256) / 255.0f, 0.5f, 1.0f),
                              "painted by its row");
        }
    }
}

TEST(ShareOutTest, EachJobRunsOnceWhateverTheThreadsAndAHelperThreadKeepsItsShareToItself) {
    struct Case {
        int count, threads;
    };
    // None, one, fewer jobs than threads, jobs that do not divide evenly, the machine's choice.
    for (const Case c : {Case{0, 3}, Case{1, 4}, Case{3, 8}, Case{10, 3}, Case{50, 0}}) {
        std::vector<std::atomic<int>> calls(static_cast<std::size_t>(c.count));
        // With a count of 0 the vector is empty, so even one call would index past its end;
        // share_out has to return without running the job.
        share_out(
            c.count, [&](int i) { ++calls[static_cast<std::size_t>(i)]; }, c.threads);
        for (int i = 0; i < c.count; ++i)
            EXPECT_EQ(calls[static_cast<std::size_t>(i)].load(), 1)
                << "job " << i << " of " << c.count << ", " << c.threads << " threads";
    }
    // A thread marked as working beside a busy one does every job itself, unless asked for
    // threads outright.
    std::thread([] {
        // Marked inside a thread made for this purpose, so that the test runner's own thread stays
        // unmarked for the tests that follow.
        share_out_on_this_thread_only();
        const auto self = std::this_thread::get_id();
        std::atomic<int> elsewhere{0}, done{0};
        share_out(40, [&](int) {
            ++done;
            if (std::this_thread::get_id() != self) ++elsewhere;
        });
        EXPECT_EQ(done.load(), 40);
        EXPECT_EQ(elsewhere.load(), 0);
        share_out(
            40,
            [&](int) {
                if (std::this_thread::get_id() != self) ++elsewhere;
            },
            4);
        // Only asks that some job ran on another thread. How many did depends on scheduling, so an
        // exact number would make the test flaky.
        EXPECT_GT(elsewhere.load(), 0);
    }).join();
}

TEST(TextureTest, GeneratedPicturesWaitUntilTheirPixelsAreNeeded) {
    const Vec4 a(1, 0, 0, 1), b(0, 0, 1, 1);
    const std::uint64_t made = Image::paintings();
    const std::vector<ImagePtr> made_now = {
        textures::solid(a), textures::noise(64, a, b, 1), textures::stripes(8, a, b, 2),
        textures::vertical_gradient(16, a, b), textures::checker(8, a, b, 2)};
    for (const auto& img : made_now) {
        EXPECT_FALSE(img->drawn()) << img->name;
        EXPECT_GT(img->width, 0) << img->name;
    }
    EXPECT_EQ(Image::paintings(), made);
    // Reading one pixel paints this picture alone, hence one more painting below. Any mix of red
    // and blue has no green, so white could only be the unpainted fill.
    EXPECT_NE(made_now[1]->pixel(5, 5), Vec4(1));  // noise, not the white it starts from
    EXPECT_EQ(Image::paintings(), made + 1);
}

TEST(TextureTest, GeneratedPatternsHaveTheirColoursWhereExpected) {
    const Vec4 a(1, 0, 0, 1), b(0, 0, 1, 1);
    const auto grad = textures::vertical_gradient(64, a, b);
    expect_colour(grad->pixel(0, 0), a, "gradient top");
    expect_colour(grad->pixel(1, 63), b, "gradient bottom");
    // The blend runs over height - 1 = 63 steps, so that the last row is exactly the second
    // colour; row 32 is therefore 32/63, slightly past half.
    expect_colour(grad->pixel(0, 32), glm::mix(a, b, 32.0f / 63.0f), "gradient middle");
    EXPECT_FALSE(grad->repeat);

    // Four stripes over 8 pixels are 2 rows each, so row 2 starts the second colour. The upright
    // case has two stripes of 4 columns, changing between columns 3 and 4.
    const auto horizontal = textures::stripes(8, a, b, 4);
    expect_colour(horizontal->pixel(7, 0), a, "row 0");
    expect_colour(horizontal->pixel(0, 2), b, "row 2");
    const auto vertical = textures::stripes(8, a, b, 2, true);
    expect_colour(vertical->pixel(3, 7), a, "column 3");
    expect_colour(vertical->pixel(4, 0), b, "column 4");

    // Two cells a side over 8 pixels are 4 pixels each. Cell (1, 0) has an odd sum and takes the
    // second colour; cell (1, 1) has an even one and is back to the first.
    const auto check = textures::checker(8, a, b, 2);
    expect_colour(check->pixel(0, 0), a, "checker 0,0");
    expect_colour(check->pixel(4, 0), b, "checker 4,0");
    expect_colour(check->pixel(4, 4), a, "checker 4,4");

    const auto solid = textures::solid(Vec4(0.2f, 0.4f, 0.6f, 1), 0);
    EXPECT_EQ(solid->width, 1);  // clamped to a real size
    expect_colour(solid->pixel(0, 0), Vec4(0.2f, 0.4f, 0.6f, 1), "solid");
}

TEST(TextureTest, NoiseIsSeededSpansItsRangeAndTiles) {
    const Vec4 dark(0, 0, 0, 1), light(1, 1, 1, 1);
    const auto n1 = textures::noise(64, dark, light, 7);
    const auto n2 = textures::noise(64, dark, light, 7);
    const auto n3 = textures::noise(64, dark, light, 8);
    EXPECT_EQ(n1->rgba(), n2->rgba());
    EXPECT_NE(n1->rgba(), n3->rgba());
    // lo starts at the top of the range and hi at the bottom, so the first pixel replaces both.
    float lo = 1, hi = 0, seam = 0, inner = 0;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            lo = std::min(lo, n1->pixel(x, y).x);
            hi = std::max(hi, n1->pixel(x, y).x);
        }
        // Across the wrap the step is no larger than between neighbours inside.
        seam += std::abs(n1->pixel(63, y).x - n1->pixel(0, y).x);
        inner += std::abs(n1->pixel(31, y).x - n1->pixel(32, y).x);
    }
    EXPECT_GE(lo, 0.0f);
    EXPECT_LE(hi, 1.0f);
    EXPECT_GT(hi - lo, 0.3f);
    // The factor and the 0.5 leave room for chance, as both sums cover just 64 rows. A visible
    // seam still fails: a jump of 0.3 a row adds up to 19.2, which would need an inner sum above
    // 6.2 to pass.
    EXPECT_LT(seam, 3.0f * inner + 0.5f);
}

TEST(MaterialTest, NamedTexturesAndTheMainTextureShareOneLookup) {
    Material m;
    const auto grass = textures::solid(Vec4(0, 1, 0, 1));
    const auto rock = textures::solid(Vec4(0.5f));
    m.set_texture("_MainTex", grass);
    m.set_texture("_Texture01", rock);
    EXPECT_EQ(m.main_texture, grass);
    EXPECT_EQ(m.texture("_MainTex"), grass);
    EXPECT_EQ(m.texture("_Texture01"), rock);
    EXPECT_EQ(m.texture("_BumpMap"), nullptr);
    m.set_texture("_Texture01", nullptr);
    EXPECT_EQ(m.texture("_Texture01"), nullptr);
    // Empty although "_MainTex" is still set: that name goes to main_texture and not into this
    // container. It also shows that setting null removes an entry, and that looking up an unknown
    // name adds none.
    EXPECT_TRUE(m.textures.empty());
    m.set_texture("_MainTex", nullptr);
    EXPECT_EQ(m.main_texture, nullptr);
}

}  // namespace
}  // namespace ondrivel
