// The menu, the garage, the level selection and a flight drawn in a real window at four
// sizes, walked through as a player clicks, each picture checked by regions: the parts sit
// where the layout put them, their corners are not covered by anything else, their text stays
// inside its box and the aeroplane on show is not under the menu's sidebar. Needs a display
// (run under xvfb-run); ONDRIVEL_KEEP_SHOTS=DIR keeps the pictures.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "app/game_runtime.h"
#include "desktop/desktop_app.h"
#include "desktop/desktop_session.h"
#include "progress/PrefKeys.h"
#include "render/png_file.h"
#include "support/engine_fixture.h"
#include "ui/ui_system.h"

namespace ondrivel {
namespace {

// A pixel rectangle, row 0 at the top.
struct Box {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    int width() const { return x1 - x0; }
    int height() const { return y1 - y0; }
};

struct Patch {
    Vec3 mean{0.0f};
    float spread = 0.0f;  // mean distance from the mean: 0 for a flat colour
};

Patch patch(const Image& img, const Box& b) {
    Patch p;
    int n = 0;
    for (int y = std::max(0, b.y0); y < std::min(img.height, b.y1); ++y)
        for (int x = std::max(0, b.x0); x < std::min(img.width, b.x1); ++x, ++n)
            p.mean += Vec3(img.pixel(x, y));
    p.mean /= static_cast<float>(std::max(n, 1));
    for (int y = std::max(0, b.y0); y < std::min(img.height, b.y1); ++y)
        for (int x = std::max(0, b.x0); x < std::min(img.width, b.x1); ++x)
            p.spread += glm::length(Vec3(img.pixel(x, y)) - p.mean);
    p.spread /= static_cast<float>(std::max(n, 1));
    return p;
}

// Pixels of the box brighter than `level` in every channel (white or near-white text).
int ink(const Image& img, const Box& b, float level = 0.8f) {
    int n = 0;
    for (int y = std::max(0, b.y0); y < std::min(img.height, b.y1); ++y)
        for (int x = std::max(0, b.x0); x < std::min(img.width, b.x1); ++x) {
            const Vec4 p = img.pixel(x, y);
            if (std::min({p.x, p.y, p.z}) > level) ++n;
        }
    return n;
}

int gold(const Image& img, const Box& b) {
    int n = 0;
    for (int y = std::max(0, b.y0); y < std::min(img.height, b.y1); ++y)
        for (int x = std::max(0, b.x0); x < std::min(img.width, b.x1); ++x) {
            const Vec4 p = img.pixel(x, y);
            if (p.x > 0.7f && p.y > 0.5f && p.z < 0.4f) ++n;
        }
    return n;
}

class UiScreens : public ::testing::TestWithParam<Vec2> {
  protected:
    void SetUp() override {
        if (!DesktopSession::display_available())
            GTEST_SKIP() << "no display (run under xvfb-run -a)";
        dir = test::make_temp_dir("ondrivel-screens");
        RuntimeOptions ro;
        ro.data_dir = dir / "data";
        ro.assets = ONDRIVEL_ASSETS;
        ro.window = true;
        ro.echo_log = false;
        runtime = std::make_unique<GameRuntime>(app, ro);
        PrefStore& p = runtime->prefs();
        p.set_int(prefkeys::ControlsHelpSeen, 1);
        p.set_int(prefkeys::PolicyCheck, 1);  // the ads question answered
        p.set_int(prefkeys::LevelUnlocked, 3);
        p.set_int(prefkeys::level_stars(1), 2);
        DesktopSession::Options so;
        so.window.width = static_cast<int>(GetParam().x);
        so.window.height = static_cast<int>(GetParam().y);
        so.window.vsync = false;
        so.window.resizable = false;
        so.pause_on_focus_loss = false;
        std::string error;
        session = DesktopSession::open(runtime->engine(), so, error);
        ASSERT_NE(session, nullptr) << error;
    }
    void TearDown() override {
        session.reset();
        runtime.reset();
        if (!dir.empty()) std::filesystem::remove_all(dir);
    }
    Engine& engine() { return runtime->engine(); }
    // Game time passes in steps of `dt` (long steps where nothing is looked at).
    void frames(int n, double dt = 1.0 / 60.0) {
        for (int i = 0; i < n; ++i) {
            session->begin_frame();
            engine().frame(dt);
            session->present();
        }
    }
    Image shot(const std::string& name) {
        session->begin_frame();
        engine().frame(1.0 / 60.0);
        Image img = session->capture();
        session->present();
        if (const char* keep = std::getenv("ONDRIVEL_KEEP_SHOTS")) {
            std::string error;
            const auto size = std::to_string(img.width) + "x" + std::to_string(img.height);
            write_png(img, std::filesystem::path(keep) / (name + "-" + size + ".png"), error);
        }
        return img;
    }
    void click(const std::string& name) {
        const auto r = runtime->ui().click(name);
        ASSERT_TRUE(r.clicked) << name << ": " << r.problem;
    }
    GameObject* object(const std::string& path) {
        const auto slash = path.find('/');
        GameObject* o = engine().find(path.substr(0, slash));
        if (o && slash != std::string::npos) o = o->find_child(path.substr(slash + 1));
        EXPECT_NE(o, nullptr) << path;
        return o;
    }
    // Where an element is on the picture (empty when it is not there).
    Box box(const std::string& path, const Image& img) {
        GameObject* o = object(path);
        if (!o || !o->get_component<RectTransform>()) return Box{};
        const UiRect r = o->get_component<RectTransform>()->canvas_rect();
        const GameObject* c = o;
        while (c && !c->get_component<Canvas>()) c = c->parent();
        const float s = c ? c->get_component<Canvas>()->scale_factor() : 1.0f;
        return Box{static_cast<int>(r.min.x * s), img.height - static_cast<int>(r.max.y * s),
                   static_cast<int>(r.max.x * s), img.height - static_cast<int>(r.min.y * s)};
    }
    // The four corners of a panel, just inside: flat, so nothing is drawn over them and no
    // text spills into them.
    void corners_clear(const Image& img, const Box& b, const std::string& what) {
        const int m = 3, k = 4;
        for (const Box& c : {Box{b.x0 + m, b.y0 + m, b.x0 + m + k, b.y0 + m + k},
                             Box{b.x1 - m - k, b.y0 + m, b.x1 - m, b.y0 + m + k},
                             Box{b.x0 + m, b.y1 - m - k, b.x0 + m + k, b.y1 - m},
                             Box{b.x1 - m - k, b.y1 - m - k, b.x1 - m, b.y1 - m}})
            EXPECT_LT(patch(img, c).spread, 0.08f)
                << what << " corner at " << c.x0 << "," << c.y0 << " is not clear";
    }
    // Text drawn inside the label's box and nothing of it in the strips of the panel beside it.
    void text_inside(const Image& img, const std::string& label, const Box& panel) {
        const Box b = box(label, img);
        EXPECT_GT(ink(img, b, 0.75f), 20) << label << " shows no text";
        if (b.x0 - panel.x0 > 6) {
            EXPECT_EQ(ink(img, Box{panel.x0 + 2, b.y0, b.x0 - 1, b.y1}, 0.75f), 0)
                << label << " runs out of its box on the left";
        }
        if (panel.x1 - b.x1 > 6) {
            EXPECT_EQ(ink(img, Box{b.x1 + 1, b.y0, panel.x1 - 2, b.y1}, 0.75f), 0)
                << label << " runs out of its box on the right";
        }
    }

    DesktopApp app;
    std::filesystem::path dir;
    std::unique_ptr<GameRuntime> runtime;
    std::unique_ptr<DesktopSession> session;
};

TEST_P(UiScreens, MenuGarageLevelsAndFlight) {
    engine().load_scene_now(1);
    frames(60, 0.1);  // past the loading screen
    {
        const Image img = shot("menu");
        ASSERT_EQ(img.width, static_cast<int>(GetParam().x));
        const Box side = box("Canvas/MainMenuPanel/Sidebar", img);
        EXPECT_EQ(side.y0, 0);
        EXPECT_EQ(side.y1, img.height) << "the sidebar runs top to bottom";
        // The aeroplane on show: its yellow wings and blue nose, all right of the sidebar.
        int left = img.width, right = 0, count = 0;
        for (int y = 0; y < img.height; y += 2)
            for (int x = 0; x < img.width; x += 2) {
                const Vec4 p = img.pixel(x, y);
                const bool yellow = p.x > 0.7f && p.y > 0.7f && p.z < 0.35f;
                if (!yellow) continue;
                ++count;
                left = std::min(left, x);
                right = std::max(right, x);
            }
        EXPECT_GT(count, 200) << "the aeroplane is on show";
        EXPECT_GT(left, side.x1) << "the aeroplane is cut by the sidebar";
        EXPECT_LT(right, img.width - 2);
        // PLAY is orange with its text inside; the buttons below are clear at their corners.
        const Box play = box("Canvas/MainMenuPanel/Menu_To_Garage", img);
        const Patch pc = patch(img, Box{play.x0 + 4, play.y0 + 4, play.x0 + 20, play.y1 - 4});
        EXPECT_GT(pc.mean.x, 0.8f);
        EXPECT_GT(pc.mean.x, pc.mean.z + 0.5f);
        text_inside(img, "Canvas/MainMenuPanel/Menu_To_Garage/Text", play);
        for (const char* b : {"Menu_To_Garage", "reward_panel_open", "RateUs", "Quit"})
            corners_clear(img, box(std::string("Canvas/MainMenuPanel/") + b, img), b);
    }

    click("Menu_To_Garage");
    frames(40, 0.1);
    {
        const Image img = shot("garage");
        for (const char* part : {"Stats", "PriceCard", "Back_garage_to_menu", "Zoom"})
            corners_clear(img, box(std::string("Canvas/VehicleSelectionPanel/") + part, img), part);
        const Box name = box("Canvas/VehicleSelectionPanel/Name_text", img);
        const Box title = box("Canvas/VehicleSelectionPanel/GarageTitle", img);
        EXPECT_TRUE(name.y0 >= title.y1 || name.x0 >= title.x1) << "the name meets the title";
        EXPECT_GT(patch(img, name).spread, 0.05f) << "the name is written";
    }

    click("car_select_button");
    frames(50, 0.1);  // past the advert that may open with the level list
    {
        const Image img = shot("levels");
        for (int n = 1; n <= 20; ++n) {
            const std::string tile =
                "Canvas/LevelSelectionPanel/LevelGrid/Level" + std::to_string(n);
            const Box t = box(tile, img);
            corners_clear(img, t, "level " + std::to_string(n));
            if (n <= 3) {
                text_inside(img, tile + "/Text", t);
            } else {
                // Veiled, with its gold padlock.
                EXPECT_GT(gold(img, box(tile + "/Locks" + std::to_string(n) + "/Padlock", img)), 20)
                    << "level " << n << " padlock";
            }
        }
        // Level 1's two stars lit gold, the third not.
        const Box s1 = box("Canvas/LevelSelectionPanel/LevelGrid/Level1/Stars/Star1", img);
        const Box s3 = box("Canvas/LevelSelectionPanel/LevelGrid/Level1/Stars/Star3", img);
        EXPECT_GT(gold(img, s1), 20);
        EXPECT_EQ(gold(img, s3), 0);
        // Its name inside the tile, under the number.
        const Box name = box("Canvas/LevelSelectionPanel/LevelGrid/Level1/MissionName", img);
        EXPECT_GT(ink(img, name, 0.7f), 10);
        corners_clear(img, box("Canvas/LevelSelectionPanel/Level_To_Garage", img), "back");
    }
    click("Level9");  // locked: the warning
    frames(30, 0.1);
    {
        const Image img = shot("lock-warning");
        const Box bar = box("Canvas/LevelSelectionPanel/LevelLockWarning", img);
        EXPECT_LE(bar.y1, img.height);
        corners_clear(img, bar, "warning");
        text_inside(img, "Canvas/LevelSelectionPanel/LevelLockWarning/WarningText", bar);
        // Nothing of it below the bar, beside the promotion banner it half covers (whose own
        // letters show under it).
        const Box promo = box("Canvas/LevelSelectionPanel/FncBtnPress", img);
        EXPECT_EQ(ink(img, Box{bar.x0, bar.y1 + 1, std::min(bar.x1, promo.x0),
                               std::min(img.height, bar.y1 + 30)}),
                  0);
    }

    click("Level1");
    frames(5, 0.1);  // the loading screen, then the level
    frames(60);      // a second into the flight: the briefing shows
    {
        const Image img = shot("flight");
        const Box banner = box("Canvas/InstructionText", img);
        GameObject* shown = object("Canvas/InstructionText");
        ASSERT_TRUE(shown && shown->active_in_hierarchy());
        corners_clear(img, banner, "banner");
        text_inside(img, "Canvas/InstructionText/Message", banner);
        // The captions and readouts of the instruments have their text, clear of the banner.
        for (const char* part : {"AltitudeCaption", "SpeedTextCaption", "Altitude", "SpeedText"}) {
            const Box b = box(std::string("FlightCanvas/GamePlay/Instruments/") + part, img);
            EXPECT_TRUE(b.x1 <= banner.x0 || b.y1 <= banner.y0 || b.y0 >= banner.y1) << part;
            EXPECT_GT(ink(img, b, 0.75f), 5) << part << " is written";
        }
        // The mini-map shows the ground in its frame, beside the banner.
        const Box map = box("MiniMap/MiniMapCanvas/MiniMapFrame", img);
        EXPECT_GE(map.x0, banner.x1);
        const Patch ground = patch(img, Box{map.x0 + 10, map.y0 + 10, map.x1 - 10, map.y1 - 10});
        EXPECT_GT(ground.mean.y, ground.mean.z);
        corners_clear(img, box("FlightCanvas/GamePlay/Pause_Resume", img), "pause");
    }
}

std::string size_name(const ::testing::TestParamInfo<Vec2>& info) {
    return std::to_string(static_cast<int>(info.param.x)) + "x" +
           std::to_string(static_cast<int>(info.param.y));
}

INSTANTIATE_TEST_SUITE_P(FourScreens, UiScreens,
                         ::testing::Values(Vec2(1280, 720), Vec2(1920, 1080), Vec2(800, 600),
                                           Vec2(2560, 1080)),
                         size_name);

}  // namespace
}  // namespace ondrivel
