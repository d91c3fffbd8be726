/*
 * Builds small UI trees on a canvas, lays them out and compares the resulting rectangles with
 * values worked out by hand for a 1280 x 720 reference screen. The table tests follow one path:
 * change canvas or RectTransform fields, call `update()`, then read `canvas_rect()` or the canvas
 * size, since the fields alone do not move a rectangle. Results are in canvas units from the
 * bottom left, so they do not depend on the pixel size of the window. The last test needs no
 * expected numbers: it plays random edits and compares the incrementally kept layout with a full
 * recomputation.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "ui_fixture.h"

namespace ondrivel {
namespace {

using test::UiTest;

// The four edges are checked separately and without stopping, so a failure shows which edges
// moved. The tolerance absorbs float rounding in the anchor and scale arithmetic.
void expect_rect(const UiRect& r, Vec2 min, Vec2 max) {
    EXPECT_NEAR(r.min.x, min.x, 1e-3f);
    EXPECT_NEAR(r.min.y, min.y, 1e-3f);
    EXPECT_NEAR(r.max.x, max.x, 1e-3f);
    EXPECT_NEAR(r.max.y, max.y, 1e-3f);
}

TEST_F(UiTest, CanvasScalesFromTheReferenceScreen) {
    struct Case {
        Vec2 screen;
        float match;
        float scale;
    };
    const Case cases[] = {
        {{1280, 720}, 0.5f, 1.0f},
        {{2560, 1440}, 0.5f, 2.0f},
        {{640, 360}, 0.0f, 0.5f},
        // A taller screen: width match follows the width, height match the height, and the
        // default blends the two geometrically.
        {{1280, 1440}, 0.0f, 1.0f},
        {{1280, 1440}, 1.0f, 2.0f},
        {{1280, 1440}, 0.5f, std::sqrt(2.0f)},
    };
    // One canvas serves all the cases, so each also shows that a new screen size or match replaces
    // the previous result.
    GameObject& root = ui::canvas(*engine, "Canvas");
    auto& canvas = *root.get_component<Canvas>();
    for (const auto& c : cases) {
        canvas.match_width_or_height = c.match;
        ui->set_screen_size(c.screen);
        ui->update();
        // For 1280 x 1440 the ratios to the reference are 1 in width and 2 in height; at match 0.5
        // the scale is 1^0.5 * 2^0.5, about 1.414.
        EXPECT_NEAR(canvas.scale_factor(), c.scale, 1e-4f) << c.screen.x << "x" << c.screen.y;
        // Units times scale must give the window's pixels back on both axes, whichever axis
        // decided the scale.
        EXPECT_NEAR(canvas.size().x * canvas.scale_factor(), c.screen.x, 1e-2f);
        EXPECT_NEAR(canvas.size().y * canvas.scale_factor(), c.screen.y, 1e-2f);
    }
}

TEST_F(UiTest, ACanvasWithAMinimumSizeShrinksOnlyWhereItWouldBeSmaller) {
    struct Case {
        Vec2 screen;
        Vec2 size;  // in units, after the minimum of 1140 x 730
    };
    // At 2560 x 1080 the usual scale is sqrt(2 * 1.5), about 1.73, which leaves only 624 units of
    // height. The scale therefore drops to 1080 / 730 and the width becomes about 1730. At 800 x
    // 600 the usual width would be about 1109, so 800 / 1140 decides and the height becomes 855.
    // At 1920 x 1200 the usual size, about 1214 x 759, already exceeds both minimums and stays.
    const Case cases[] = {
        {{2560, 1080}, {2560.0f * 730.0f / 1080.0f, 730.0f}},  // 21:9: the height decides
        {{800, 600}, {1140.0f, 600.0f * 1140.0f / 800.0f}},    // 4:3: the width
        {{1920, 1200}, {1920.0f / std::sqrt(1.5f * 1200.0f / 720.0f), 0.0f}},  // roomy: as usual
    };
    GameObject& root = ui::canvas(*engine, "Canvas");
    auto& canvas = *root.get_component<Canvas>();
    canvas.min_size = Vec2(1140.0f, 730.0f);
    for (const auto& c : cases) {
        ui->set_screen_size(c.screen);
        ui->update();
        EXPECT_NEAR(canvas.size().x, c.size.x, 0.05f) << c.screen.x << "x" << c.screen.y;
        // A height of 0 in the table means no exact value is given; the lower bounds below still
        // apply to that case.
        if (c.size.y > 0.0f) {
            EXPECT_NEAR(canvas.size().y, c.size.y, 0.05f) << c.screen.x;
        }
        // The deciding axis lands exactly on its minimum, so rounding may leave it a hair below.
        EXPECT_GE(canvas.size().x, 1140.0f - 0.01f);
        EXPECT_GE(canvas.size().y, 730.0f - 0.01f);
    }
}

TEST_F(UiTest, AnchorsPivotAndSizePlaceElements) {
    GameObject& root = ui::canvas(*engine, "Canvas");
    struct Case {
        Vec2 anchor_min, anchor_max, pivot, position, size_delta;
        Vec2 min, max;
    };
    // The size is the anchor span times the canvas size, plus size_delta. The pivot sits at its
    // fraction of the anchor span, moved by position. In the stretched case the width is 1280 - 60
    // = 1220 and the pivot x is 640 - 10 = 630, so the edges are 630 - 610 = 20 and 630 + 610 =
    // 1240.
    const Case cases[] = {
        // Centred, fixed size.
        {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}, {540, 310}, {740, 410}},
        // Top right corner, pivot at the corner, moved in.
        {{1, 1}, {1, 1}, {1, 1}, {-10, -20}, {100, 50}, {1170, 650}, {1270, 700}},
        // Bottom left, pivot at the centre.
        {{0, 0}, {0, 0}, {0.5f, 0.5f}, {100, 100}, {80, 80}, {60, 60}, {140, 140}},
        // Stretched across with margins of 20 left, 40 right: size_delta -60.
        {{0, 0}, {1, 1}, {0.5f, 0.5f}, {-10, 0}, {-60, 0}, {20, 0}, {1240, 720}},
        // Bottom strip: anchors span the width, fixed height.
        {{0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, 120}, {0, 0}, {1280, 120}},
    };
    int i = 0;
    for (const auto& c : cases) {
        // The placement passed here is only a placeholder; every value is overwritten from the
        // case before the update.
        GameObject& o = ui::element(root, "E" + std::to_string(i++), Vec2(0.5f), Vec2(0), Vec2(1));
        auto& rt = *o.get_component<RectTransform>();
        rt.anchor_min = c.anchor_min;
        rt.anchor_max = c.anchor_max;
        rt.pivot = c.pivot;
        rt.size_delta = c.size_delta;
        rt.set_anchored_position(c.position);
        ui->update();
        // Failures are reported at lines inside expect_rect, so the trace adds the element's name
        // to tell the cases apart.
        SCOPED_TRACE(o.name());
        expect_rect(rt.canvas_rect(), c.min, c.max);
    }
}

TEST_F(UiTest, ChildrenFollowTheirParentsPositionAndScale) {
    GameObject& root = ui::canvas(*engine, "Canvas");
    GameObject& panel = ui::element(root, "Panel", Vec2(0.5f), Vec2(0), Vec2(400, 200));
    GameObject& marker = ui::element(panel, "Marker", Vec2(0.5f), Vec2(0), Vec2(20, 20));
    // Game code moves markers with the transform's local position (x, y).
    marker.transform().set_local_position(Vec3(-70, -170 + 50, 0));
    ui->update();
    // The local position counts from the panel's pivot at (640, 360), which puts the marker's
    // centre at (570, 240), with 10 units to each side.
    expect_rect(marker.get_component<RectTransform>()->canvas_rect(),
                {640 - 70 - 10, 360 - 120 - 10}, {640 - 70 + 10, 360 - 120 + 10});

    // Scale applies about the pivot, and to everything below.
    panel.transform().set_local_scale(Vec3(0.5f));
    ui->update();
    // The 400 x 200 panel halves to 200 x 100 around its unmoved centre.
    expect_rect(panel.get_component<RectTransform>()->canvas_rect(), {540, 310}, {740, 410});
    // The parent's scale shrinks the marker's offset as well as its size: (-70, -120) becomes
    // (-35, -60), and the half size 10 becomes 5.
    expect_rect(marker.get_component<RectTransform>()->canvas_rect(), {640 - 35 - 5, 360 - 60 - 5},
                {640 - 35 + 5, 360 - 60 + 5});

    // At twice the reference size, canvas units stay the same: only the pixels double.
    ui->set_screen_size(Vec2(2560, 1440));
    // Back to full scale, so that the window size is the only difference from the panel's original
    // layout.
    panel.transform().set_local_scale(Vec3(1.0f));
    ui->update();
    expect_rect(panel.get_component<RectTransform>()->canvas_rect(), {440, 260}, {840, 460});
    EXPECT_EQ(ui->hit_test(Vec2(1280, 720)), nullptr);  // no button, and no crash
}

TEST_F(UiTest, StretchInsetsByMargins) {
    GameObject& root = ui::canvas(*engine, "Canvas");
    GameObject& o = ui::element(root, "Inset", Vec2(0.5f), Vec2(0), Vec2(1));
    // The margins go left, bottom, right, top: the far corner is (1280 - 30, 720 - 40) = (1250,
    // 680).
    o.get_component<RectTransform>()->stretch(10, 20, 30, 40);
    ui->update();
    expect_rect(o.get_component<RectTransform>()->canvas_rect(), {10, 20}, {1250, 680});
}

// Everything a layout shows: each rectangle (laid out or not), the draw list, the buttons on
// screen, and whether the flight controls hold the arrow keys.
struct Shown {
    std::vector<float> numbers;
    // Pointers are compared by identity only. Two snapshots are comparable only if no object was
    // created or destroyed between them.
    std::vector<const void*> parts;
    // Floats are compared exactly, without a tolerance: a kept layout must reproduce the fresh
    // one's values, not merely come close.
    bool operator==(const Shown&) const = default;
};

// Flattens the visible state into two lists in a fixed order, so a changed draw order shows up as
// well as a changed value. It does not call `update()`, so the queries themselves have to work
// from a current layout, even straight after an invalidation.
Shown shown(Engine& engine, UiSystem& ui) {
    Shown s;
    auto put = [&](Vec2 v) {
        s.numbers.push_back(v.x);
        s.numbers.push_back(v.y);
    };
    UiDrawList list;
    ui.build_draw_list(list);
    for (const auto& b : list.batches) {
        s.parts.push_back(b.texture.get());
        for (const auto& v : b.vertices) {
            put(v.position);
            put(v.uv);
            put(Vec2(v.colour.x, v.colour.w));
        }
        // Marks the end of a batch, so vertices that move from one batch to its neighbour make the
        // lists differ.
        s.numbers.push_back(-1.0f);
    }
    engine.visit_all([&](GameObject& o) {
        for (auto* rt : o.get_components<RectTransform>()) {
            // An element that is not laid out adds null here, but its rectangle is still recorded,
            // so a stale one left behind by the kept layout is caught.
            s.parts.push_back(rt->laid_out() ? rt : nullptr);
            put(rt->canvas_rect().min);
            put(rt->canvas_rect().max);
        }
        for (auto* c : o.get_components<Canvas>()) s.numbers.push_back(c->scale_factor());
    });
    for (auto* b : ui.visible_buttons()) s.parts.push_back(b);
    s.parts.push_back(ui.hit_test(Vec2(640, 360)));
    return s;
}

// A layout kept from frame to frame (placing again only what changed) shows exactly what one
// worked out from scratch shows, through every kind of change a screen goes through.
TEST_F(UiTest, KeptLayoutMatchesAFreshOneThroughRandomChanges) {
    GameObject& back = ui::canvas(*engine, "Back", 0);
    GameObject& front = ui::canvas(*engine, "Front", 1);
    // Refs rather than pointers, because the changes below destroy objects and a Ref tests false
    // once its object is gone. The two canvases come first and are never destroyed, so the list
    // cannot become empty.
    std::vector<Ref<GameObject>> parts = {Ref<GameObject>(back), Ref<GameObject>(front)};
    int made = 0;
    auto add = [&](GameObject& parent) {
        const std::string name = "E" + std::to_string(made++);
        GameObject* o = nullptr;
        // `made` has already been incremented for the name, so E0 takes case 1 and the kinds run
        // label, button, panel, image.
        switch (made % 4) {
            case 0:
                o = &ui::image(parent, name, Vec2(0.5f), Vec2(10, -20), Vec2(300, 160),
                               Vec4(0.2f, 0.4f, 0.6f, 1.0f));
                break;
            case 1:
                o = &ui::label(parent, name, "Fuel", Vec2(0.0f, 1.0f), Vec2(40, -30),
                               Vec2(200, 60));
                break;
            case 2:
                o = &ui::button(parent, name, "Go", Vec2(1.0f, 0.0f), Vec2(-90, 50), Vec2(160, 70),
                                [] {});
                break;
            default:
                o = &ui::panel(parent, name, Vec4(0.0f, 0.0f, 0.0f, 0.5f));
                o->get_component<RectTransform>()->stretch(20, 20, 20, 20);
                break;
        }
        parts.emplace_back(*o);
    };
    for (int i = 0; i < 6; ++i) add(i % 2 ? back : front);
    // Nests one element under each of the first six, entries 2 to 7, so that changes to a parent
    // have descendants to carry along.
    for (int i = 0; i < 6; ++i) add(*parts[2 + i].get());

    // The fixed seed repeats the same run with a given standard library; another library's
    // distribution may draw different numbers.
    std::mt19937 rng(7);
    auto pick = [&](std::size_t n) {
        // Both bounds are inclusive, hence n - 1. n must be at least 1, as 0 would wrap to a huge
        // range.
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng);
    };
    auto any = [&]() -> GameObject* {
        // Dead entries are dropped before each draw, because destroying one object can take its
        // children with it.
        parts.erase(std::remove_if(parts.begin(), parts.end(), [](auto& r) { return !r; }),
                    parts.end());
        return parts[pick(parts.size())].get();
    };
    // Whole numbers from -200 to 199, so sizes drawn from it can be negative too.
    auto coord = [&]() { return static_cast<float>(pick(400)) - 200.0f; };
    const std::vector<std::function<void()>> changes = {
        [&] {
            any()->get_component<RectTransform>()->set_anchored_position(Vec2(coord(), coord()));
        },
        [&] { any()->get_component<RectTransform>()->size_delta = Vec2(coord(), coord()); },
        [&] {
            auto* rt = any()->get_component<RectTransform>();
            rt->anchor_min = Vec2(0.0f, 0.25f);
            // Switches between spanning the full width and collapsing onto the left edge, where
            // size_delta alone gives the width.
            rt->anchor_max = Vec2(pick(2) ? 1.0f : 0.0f, 0.75f);
            rt->pivot = Vec2(0.0f, 1.0f);
        },
        [&] { any()->transform().set_local_scale(Vec3(0.5f + 0.25f * pick(4))); },
        [&] { any()->set_active(pick(3) != 0); },
        [&] {
            GameObject* o = any();
            // The canvases stay roots, and the destroying change below spares them too: `back` and
            // `front` are plain references used throughout the test.
            if (o != &back && o != &front) o->set_parent(any(), false);
        },
        [&] {
            if (auto* g = any()->get_component<UiImage>()) g->set_enabled(!g->enabled());
        },
        [&] { any()->add_component<UiImage>().colour = Vec4(1.0f, 0.0f, 0.0f, 0.5f); },
        [&] {
            if (auto* g = any()->get_component<Graphic>()) engine->destroy(*g);
        },
        [&] {
            GameObject* o = any();
            if (o != &back && o != &front) engine->destroy(*o);
        },
        [&] { add(*any()); },
        [&] {
            // Above the other canvas or below it.
            auto* c = front.get_component<Canvas>();
            // The other canvas keeps order 0, so flipping between 1 and -1 swaps which one is on
            // top.
            c->sort_order = c->sort_order > 0 ? -1 : 1;
        },
        [&] {
            auto* c = back.get_component<Canvas>();
            c->set_enabled(!c->enabled());
        },
        [&] { ui->set_screen_size(pick(2) ? Vec2(1920, 1080) : Vec2(1280 + pick(5) * 100, 720)); },
        [&] {
            // hud is never switched off again, so later screen size changes also run with a HUD
            // scale in effect.
            back.get_component<Canvas>()->hud = true;
            ui->set_hud_scale(0.5f + 0.1f * pick(6));
        },
        [&] {
            if (auto* t = any()->get_component<Text>()) t->text = pick(2) ? "Speed 120" : "";
        },
    };

    for (int step = 0; step < 400; ++step) {
        const std::size_t which = pick(changes.size());
        changes[which]();
        frame();
        // The kept state must be read before the invalidation discards it. Each step then ends on
        // a fresh layout, so a mismatch points to this step's change and not to an error built up
        // earlier.
        const Shown kept = shown(*engine, *ui);
        ui->invalidate_layout();
        const Shown fresh = shown(*engine, *ui);
        // Stops at the first mismatch; the change number counts from 0 in the `changes` list.
        ASSERT_EQ(kept, fresh) << "step " << step << ", change " << which;
    }
}

}  // namespace
}  // namespace ondrivel
