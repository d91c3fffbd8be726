#include "desktop/frame_overlay.h"

#include <gtest/gtest.h>

#include "ui/font.h"

namespace ondrivel {
namespace {

TEST(FrameOverlayTest, ShowsTheAverageOfTheLastQuarterSecond) {
    FrameOverlay o;
    EXPECT_TRUE(o.text().empty());
    for (int i = 0; i < 15; ++i) o.frame_took(1.0 / 60.0);
    EXPECT_TRUE(o.text().empty());  // just short of a quarter second: not yet
    o.frame_took(1.0 / 60.0);
    EXPECT_EQ(o.text(), "60 fps  16.7 ms");
    // Nonsense durations are left out; a slow patch shows in the next figures.
    o.frame_took(-1.0);
    o.frame_took(0.0);
    o.frame_took(std::nan(""));
    o.frame_took(0.1);
    o.frame_took(0.2);
    EXPECT_EQ(o.text(), "7 fps  150.0 ms");
}

TEST(FrameOverlayTest, DrawsABoxAndItsTextOnlyWhileShown) {
    Font font;
    std::string error;
    if (!font.load("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "", error))
        GTEST_SKIP() << "DejaVu Sans is not installed";
    FrameOverlay o;
    for (int i = 0; i < 20; ++i) o.frame_took(0.02);
    UiDrawList list;
    const Vec2 window(1280.0f, 720.0f);
    o.draw(list, &font, window);
    EXPECT_TRUE(list.batches.empty());
    o.toggle();
    EXPECT_TRUE(o.shown());
    o.draw(list, &font, window);
    ASSERT_EQ(list.batches.size(), 2u);
    EXPECT_EQ(list.batches[0].vertices.size(), 6u);  // the box
    EXPECT_EQ(list.batches[1].texture, font.atlas());
    // "50 fps  20.0 ms": one quad a visible character.
    EXPECT_EQ(list.batches[1].vertices.size(), 6u * 11u);
    // Both in the bottom left corner, below the 40 pixels the touch stick keeps from the
    // bottom edge at this size, away from the instruments at the top; the text inside its box.
    const auto& box = list.batches[0].vertices;
    EXPECT_LE(box[0].position.x, 8.0f);
    EXPECT_GT(box[0].position.y, window.y - 40.0f);
    EXPECT_LE(box[2].position.y, window.y);
    for (const UiVertex& v : list.batches[1].vertices) {
        EXPECT_GE(v.position.x, box[0].position.x);
        EXPECT_LE(v.position.x, box[2].position.x);
        EXPECT_GE(v.position.y, box[0].position.y);
        EXPECT_LE(v.position.y, box[2].position.y);
    }
    o.toggle();
    list.clear();
    o.draw(list, &font, window);
    EXPECT_TRUE(list.batches.empty());
    o.toggle();
    o.draw(list, nullptr, window);  // no font: nothing to draw with
    EXPECT_TRUE(list.batches.empty());
}

}  // namespace
}  // namespace ondrivel
