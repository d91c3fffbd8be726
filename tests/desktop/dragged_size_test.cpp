// Which window sizes are the player's: a drag that settled, in a plain window.

#include "desktop/dragged_size.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace ondrivel {
namespace {

using Size = DraggedSize::Size;

// One call to seen() and the answer expected from it: nullopt, except on the frame that hands the
// size over.
struct Frame {
    double at;  // seconds
    Size size;
    bool windowed = true;
    std::optional<Size> remembered = std::nullopt;
};

TEST(DraggedSizeTest, ASettledDragInAPlainWindowIsRememberedOnce) {
    const struct {
        const char* what;
        std::vector<Frame> frames;
    } cases[] = {
        {"the size it opened at is not a drag", {{0.0, {1280, 720}}, {5.0, {1280, 720}}}},
        {"a drag is remembered once it has stayed a second, and only once",
         {{0.0, {1280, 720}},
          {0.1, {1100, 700}},
          {0.5, {1000, 650}},
          {1.4, {1000, 650}},
          {1.5, {1000, 650}, true, Size{1000, 650}},
          {9.0, {1000, 650}}}},
        {"full screen and back is no drag",
         {{0.0, {1280, 720}},
          {0.1, {1920, 1080}, false},
          {3.0, {1920, 1080}, false},
          {3.1, {1280, 720}},
          {9.0, {1280, 720}}}},
        {"a drag just before full screen still counts once back",
         {{0.0, {1280, 720}},
          {0.1, {1000, 650}},
          {0.2, {1920, 1080}, false},
          {3.0, {1000, 650}, true, Size{1000, 650}},
          {9.0, {1000, 650}}}},
        {"a size the settings file would refuse is not kept",
         {{0.0, {1280, 720}}, {0.1, {300, 200}}, {2.0, {300, 200}}}},
    };
    for (const auto& c : cases) {
        // The first frame's size is the one the window opened at, and 1.0 is how many seconds a
        // size must hold. In the second case 1000x650 appears at 0.5, so 1.4 is too early (0.9 s)
        // and 1.5 gives it. In the fourth, full-screen frames leave the waiting drag from 0.1
        // alone, so 3.0 gives it at once.
        DraggedSize d(c.frames.front().size, 1.0);
        for (const Frame& f : c.frames)
            EXPECT_EQ(d.seen(f.size, f.windowed, f.at), f.remembered) << c.what << ", at " << f.at;
    }
}

TEST(DraggedSizeTest, ASizeTheGameSetIsNotADrag) {
    DraggedSize d({1280, 720}, 1.0);
    EXPECT_EQ(d.seen({1280, 720}, true, 0.0), std::nullopt);
    // known() makes 800x600 the size to compare with, so holding it reports nothing, while 820x600
    // is a drag that starts its own second at 5.1.
    d.known({800, 600});  // chosen from the settings' list
    EXPECT_EQ(d.seen({800, 600}, true, 0.1), std::nullopt);
    EXPECT_EQ(d.seen({800, 600}, true, 5.0), std::nullopt);
    EXPECT_EQ(d.seen({820, 600}, true, 5.1), std::nullopt);
    EXPECT_EQ(d.seen({820, 600}, true, 6.1), (Size{820, 600}));
}

TEST(DraggedSizeTest, AtTheEndADragThatHadNotSettledIsKeptInAPlainWindowOnly) {
    DraggedSize d({1280, 720}, 1.0);
    EXPECT_EQ(d.settle_now(true), std::nullopt) << "nothing dragged";
    d.seen({1000, 650}, true, 0.1);
    // Asking while full screen gives nothing but does not drop the drag: the next call still
    // returns it.
    EXPECT_EQ(d.settle_now(false), std::nullopt) << "closed while full screen";
    EXPECT_EQ(d.settle_now(true), (Size{1000, 650}));
    EXPECT_EQ(d.settle_now(true), std::nullopt) << "only once";
    EXPECT_EQ(d.seen({1000, 650}, true, 5.0), std::nullopt) << "kept already";

    // A drag that seen() has already handed out, here after exactly one second, is not given again
    // at the end.
    DraggedSize settled({1280, 720}, 1.0);
    settled.seen({900, 600}, true, 0.0);
    EXPECT_EQ(settled.seen({900, 600}, true, 1.0), (Size{900, 600}));
    EXPECT_EQ(settled.settle_now(true), std::nullopt);

    DraggedSize tiny({1280, 720}, 1.0);
    tiny.seen({200, 600}, true, 0.0);
    EXPECT_EQ(tiny.settle_now(true), std::nullopt);
}

}  // namespace
}  // namespace ondrivel
