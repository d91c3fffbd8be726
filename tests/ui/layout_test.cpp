#include <gtest/gtest.h>

#include "ui_fixture.h"

namespace ondrivel {
namespace {

using test::UiTest;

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
    GameObject& root = ui::canvas(*engine, "Canvas");
    auto& canvas = *root.get_component<Canvas>();
    for (const auto& c : cases) {
        canvas.match_width_or_height = c.match;
        ui->set_screen_size(c.screen);
        ui->update();
        EXPECT_NEAR(canvas.scale_factor(), c.scale, 1e-4f) << c.screen.x << "x" << c.screen.y;
        EXPECT_NEAR(canvas.size().x * canvas.scale_factor(), c.screen.x, 1e-2f);
        EXPECT_NEAR(canvas.size().y * canvas.scale_factor(), c.screen.y, 1e-2f);
    }
}

TEST_F(UiTest, AnchorsPivotAndSizePlaceElements) {
    GameObject& root = ui::canvas(*engine, "Canvas");
    struct Case {
        Vec2 anchor_min, anchor_max, pivot, position, size_delta;
        Vec2 min, max;
    };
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
        GameObject& o = ui::element(root, "E" + std::to_string(i++), Vec2(0.5f), Vec2(0), Vec2(1));
        auto& rt = *o.get_component<RectTransform>();
        rt.anchor_min = c.anchor_min;
        rt.anchor_max = c.anchor_max;
        rt.pivot = c.pivot;
        rt.size_delta = c.size_delta;
        rt.set_anchored_position(c.position);
        ui->update();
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
    expect_rect(marker.get_component<RectTransform>()->canvas_rect(),
                {640 - 70 - 10, 360 - 120 - 10}, {640 - 70 + 10, 360 - 120 + 10});

    // Scale applies about the pivot, and to everything below.
    panel.transform().set_local_scale(Vec3(0.5f));
    ui->update();
    expect_rect(panel.get_component<RectTransform>()->canvas_rect(), {540, 310}, {740, 410});
    expect_rect(marker.get_component<RectTransform>()->canvas_rect(), {640 - 35 - 5, 360 - 60 - 5},
                {640 - 35 + 5, 360 - 60 + 5});

    // At twice the reference size, canvas units stay the same: only the pixels double.
    ui->set_screen_size(Vec2(2560, 1440));
    panel.transform().set_local_scale(Vec3(1.0f));
    ui->update();
    expect_rect(panel.get_component<RectTransform>()->canvas_rect(), {440, 260}, {840, 460});
    EXPECT_EQ(ui->hit_test(Vec2(1280, 720)), nullptr);  // no button, and no crash
}

TEST_F(UiTest, StretchInsetsByMargins) {
    GameObject& root = ui::canvas(*engine, "Canvas");
    GameObject& o = ui::element(root, "Inset", Vec2(0.5f), Vec2(0), Vec2(1));
    o.get_component<RectTransform>()->stretch(10, 20, 30, 40);
    ui->update();
    expect_rect(o.get_component<RectTransform>()->canvas_rect(), {10, 20}, {1250, 680});
}

}  // namespace
}  // namespace ondrivel
