// The menu, the garage and the level selection laid out at four screen sizes: nothing meets
// anything else, everything stays on the screen and every label's text fits its box.
#include <gtest/gtest.h>

#include <algorithm>

#include "frontend/Vehicle_selection.h"
#include "frontend/scene_fixture.h"
#include "platform/ad_network.h"
#include "progress/PrefKeys.h"
#include "support/contrast_check.h"
#include "support/layout_check.h"

namespace ondrivel {
namespace {

using test::describe;
using test::rect_of;

using Parts = std::vector<std::pair<std::string, GameObject*>>;

class MenuLayout : public test::FrontendSceneTest, public ::testing::WithParamInterface<Vec2> {
  protected:
    void SetUp() override {
        ASSERT_TRUE(ui->load_font());
        ui->set_screen_size(GetParam());
        prefs->set_int(prefkeys::LevelUnlocked, 3);
        prefs->set_int(prefkeys::level_stars(1), 2);
        ASSERT_TRUE(engine->load_scene_now(1));
        run_seconds(5.2);
        screen = rect_of(object("Canvas"));
    }
    GameObject* in(const std::string& panel, const std::string& path) {
        GameObject* o = object(panel).find_child(path);
        EXPECT_NE(o, nullptr) << panel << "/" << path;
        return o;
    }
    // Where the ad network's banner lies over the menu (bottom centre, on a canvas of the menu
    // canvas's scale): nothing of the menu's may be under it.
    GameObject* ad_strip() {
        GameObject& canvas = object("Canvas");
        if (GameObject* o = canvas.find_child("AdStripStandIn")) return o;
        const AdSize b = AdSize::Banner();
        GameObject& o =
            ui::element(canvas, "AdStripStandIn", Vec2(0.5f, 0.0f), Vec2(0.0f),
                        Vec2(static_cast<float>(b.width), static_cast<float>(b.height)));
        runner.run_frames(1);
        return &o;
    }
    // Each part on the screen and clear of every other part and of the banner.
    void apart(Parts parts) {
        parts.emplace_back("ad banner", ad_strip());
        for (std::size_t i = 0; i < parts.size(); ++i) {
            if (!parts[i].second) continue;
            const UiRect a = rect_of(*parts[i].second);
            EXPECT_TRUE(test::inside(a, screen))
                << parts[i].first << " " << describe(a) << " off the screen " << describe(screen);
            for (std::size_t j = i + 1; j < parts.size(); ++j) {
                if (!parts[j].second) continue;
                const UiRect b = rect_of(*parts[j].second);
                EXPECT_FALSE(test::overlap(a, b))
                    << parts[i].first << " " << describe(a) << " meets " << parts[j].first << " "
                    << describe(b);
            }
        }
    }
    void labels_fit(const std::string& panel) {
        for (const auto& bad : test::overflowing_labels(*ui, object(panel))) ADD_FAILURE() << bad;
    }
    UiRect screen;
};

TEST_P(MenuLayout, MainMenu) {
    const std::string m = "MainMenuPanel";
    apart({{"title", in(m, "Title")},
           {"tagline", in(m, "Tagline")},
           {"play", in(m, "Menu_To_Garage")},
           {"free coins", in(m, "reward_panel_open")},
           {"rate us", in(m, "RateUs")},
           {"quit", in(m, "Quit")},
           {"settings", in(m, "OpenSettings")},
           {"sound", in(m, "Sound_set")},
           {"promotion", in(m, "FncBtnPress")},
           {"coins", &object("CoinBalance")}});
    // The buttons stand on the sidebar, the promotion beside it.
    const UiRect side = rect_of(*in(m, "Sidebar"));
    for (const char* b : {"Title", "Tagline", "Menu_To_Garage", "reward_panel_open", "Quit"})
        EXPECT_TRUE(test::inside(rect_of(*in(m, b)), side)) << b;
    EXPECT_FALSE(test::overlap(rect_of(*in(m, "FncBtnPress")), side));
    labels_fit(m);
    labels_fit("CoinBalance");
}

TEST_P(MenuLayout, Garage) {
    click("Menu_To_Garage");
    runner.run_frames(2);
    const std::string g = "VehicleSelectionPanel";
    apart({{"back", in(g, "Back_garage_to_menu")},
           {"title", in(g, "GarageTitle")},
           {"name", in(g, "Name_text")},
           {"previous", in(g, "Previous")},
           {"next", in(g, "Next")},
           {"bars", in(g, "Stats")},
           {"price", in(g, "PriceCard")},
           {"zoom", in(g, "Zoom")},
           {"rewards", in(g, "reward_panel_open")},
           {"coins", &object("CoinBalance")}});
    labels_fit(g);
}

TEST_P(MenuLayout, LevelSelection) {
    click("Menu_To_Garage");
    click("car_select_button");
    click("Level9");  // locked: the warning shows
    runner.run_frames(2);
    const std::string l = "LevelSelectionPanel";
    Parts parts{{"back", in(l, "Level_To_Garage")},
                {"title", in(l, "LevelTitle")},
                {"promotion", in(l, "FncBtnPress")},
                {"coins", &object("CoinBalance")}};
    for (int n = 1; n <= Vehicle_selection::kLevelCount; ++n) {
        const std::string tile = "LevelGrid/Level" + std::to_string(n);
        parts.emplace_back("level " + std::to_string(n), in(l, tile));
        // Inside a tile: its number, its stars (or padlock) and its name, apart.
        GameObject* t = in(l, tile);
        if (!t) continue;
        const bool locked = n > 3;
        Parts inside{{"number", t->find_child("Text")}, {"name", t->find_child("MissionName")}};
        inside.emplace_back(locked ? "padlock" : "stars",
                            t->find_child(locked ? "Locks" + std::to_string(n) + "/Padlock"
                                                 : std::string("Stars")));
        for (std::size_t i = 0; i < inside.size(); ++i) {
            ASSERT_NE(inside[i].second, nullptr) << tile << " " << inside[i].first;
            EXPECT_TRUE(test::inside(rect_of(*inside[i].second), rect_of(*t)))
                << tile << " " << inside[i].first;
            for (std::size_t j = i + 1; j < inside.size(); ++j)
                EXPECT_FALSE(test::overlap(rect_of(*inside[i].second), rect_of(*inside[j].second)))
                    << tile << " " << inside[i].first << " meets " << inside[j].first;
        }
    }
    apart(parts);
    // The warning covers the promotion while it shows, on the screen and within its bar.
    GameObject* warning = in(l, "LevelLockWarning");
    ASSERT_TRUE(warning && warning->active_in_hierarchy());
    EXPECT_TRUE(test::inside(rect_of(*warning), screen)) << describe(rect_of(*warning));
    EXPECT_FALSE(test::overlap(rect_of(*warning), rect_of(*ad_strip())))
        << describe(rect_of(*warning)) << " meets the ad banner";
    for (int n = 1; n <= Vehicle_selection::kLevelCount; ++n)
        EXPECT_FALSE(test::overlap(rect_of(*warning),
                                   rect_of(*in(l, "LevelGrid/Level" + std::to_string(n)))))
            << "level " << n;
    run_seconds(3.0);  // the typewriter has written it all
    labels_fit(l);
}

// The quit question over the main menu with the promotion banners that come with it: the
// banners stand on the screen, under the card and clear of its buttons, apart from each other
// and from the ad network's banner.
TEST_P(MenuLayout, QuitDialogsBannersStayClearOfItsButtons) {
    press_back();
    ASSERT_TRUE(shown("QuitPanel"));
    runner.run_frames(2);
    const std::string q = "QuitPanel";
    Parts parts{
        {"card", in(q, "Card")}, {"yes", in(q, "Card/Quit_Yes")}, {"no", in(q, "Card/Quit")}};
    GameObject& quit = object(q);
    int banners = 0;
    std::vector<GameObject*> stack{&quit};
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        for (const auto& c : o->children()) stack.push_back(c.get());
        if (o->name() == "FncBtnPress")
            parts.emplace_back("banner " + std::to_string(++banners), o);
    }
    EXPECT_EQ(banners, 3);
    // The card holds the buttons; everything else apart.
    const UiRect card = rect_of(*in(q, "Card"));
    for (const char* b : {"Card/Quit_Yes", "Card/Quit"}) {
        EXPECT_TRUE(test::inside(rect_of(*in(q, b)), card)) << b;
    }
    parts.erase(parts.begin() + 1, parts.begin() + 3);
    apart(parts);
    for (std::size_t i = 1; i < parts.size(); ++i) {
        const UiRect r = rect_of(*parts[i].second);
        EXPECT_LE(r.max.y, card.min.y + 0.5f)
            << parts[i].first << " " << describe(r) << " beside the card";
        EXPECT_GE(r.size().x, 0.5f * 400.0f) << parts[i].first << " too small to read";
    }
}

// The consent screen on a first start: its rows, top to bottom, stand close under each other
// with the choices hidden and shown, inside the card, and the card on the screen.
TEST_P(MenuLayout, ConsentScreenKeepsItsRowsTogether) {
    prefs->set_int(prefkeys::PolicyCheck, 0);
    ASSERT_TRUE(engine->load_scene_now(1));
    run_seconds(5.2);
    const std::string c = "AdsPersonlize";
    ASSERT_TRUE(shown(c));
    for (const bool choices : {false, true}) {
        SCOPED_TRACE(choices ? "choices shown" : "choices hidden");
        if (choices) click("Manage");
        runner.run_frames(2);
        ASSERT_EQ(shown("settingBar"), choices);
        const UiRect card = rect_of(*in(c, "ConsentCard"));
        EXPECT_TRUE(test::inside(card, screen)) << describe(card);
        std::vector<std::pair<std::string, UiRect>> rows{
            {"title", rect_of(*in(c, "ConsentCard/Title"))},
            {"question", rect_of(*in(c, "ConsentCard/Body"))}};
        if (choices) {
            UiRect both = rect_of(*in(c, "ConsentCard/settingBar/PersonalisedadsSet"));
            both.min.y = std::min(
                both.min.y,
                rect_of(*in(c, "ConsentCard/settingBar/UnPersonalisedadsSet/Unpersonlisedbar"))
                    .min.y);
            rows.emplace_back("choices", both);
        }
        rows.emplace_back("what it means", rect_of(*in(c, "ConsentCard/DeclineText")));
        rows.emplace_back("buttons", rect_of(*in(c, "ConsentCard/Manage")));
        for (std::size_t i = 0; i < rows.size(); ++i) {
            EXPECT_TRUE(test::inside(rows[i].second, card)) << rows[i].first;
            if (i == 0) continue;
            // Units: y grows upward, so the row above ends where this one's top begins.
            const float gap = rows[i - 1].second.min.y - rows[i].second.max.y;
            EXPECT_GE(gap, -0.5f) << rows[i - 1].first << " " << describe(rows[i - 1].second)
                                  << " meets " << rows[i].first << " " << describe(rows[i].second);
            EXPECT_LE(gap, 40.0f) << "an empty band between " << rows[i - 1].first << " "
                                  << describe(rows[i - 1].second) << " and " << rows[i].first << " "
                                  << describe(rows[i].second);
        }
        labels_fit(c);
    }
}

std::string size_name(const ::testing::TestParamInfo<Vec2>& info) {
    return std::to_string(static_cast<int>(info.param.x)) + "x" +
           std::to_string(static_cast<int>(info.param.y));
}

INSTANTIATE_TEST_SUITE_P(FourScreens, MenuLayout, ::testing::ValuesIn(test::checked_screen_sizes()),
                         size_name);

// Every label of the start scene and the menu reads on what it is drawn on, screen by screen:
// a colour of the theme that sinks a caption into its card or a title into its button shows
// here, named with the screen, the label and its contrast.
using FrontEndContrast = test::FrontendSceneTest;

TEST_F(FrontEndContrast, EveryScreenOfTheStartAndTheMenu) {
    auto readable = [&](const std::string& screen) {
        runner.run_frames(2);
        test::expect_readable(*engine, screen);
    };
    ASSERT_TRUE(engine->load_scene_now(0));
    readable("splash");
    prefs->set_int(prefkeys::Review, 1);  // the launch that asks for a rating
    ASSERT_TRUE(engine->load_scene_now(0));
    readable("rating prompt");
    click("Star2");
    run_seconds(0.6);
    ASSERT_TRUE(shown("thankyouPanel"));
    readable("thanks");

    prefs->set_int(prefkeys::PolicyCheck, 0);
    ASSERT_TRUE(engine->load_scene_now(1));
    run_seconds(1.0);
    ASSERT_TRUE(shown("DummyLoading"));
    readable("loading");
    run_seconds(4.2);
    readable("ads question");
    click("Manage");
    readable("ads question's choices");
    click("Continue");
    readable("main menu");
    click("reward_panel_open");
    readable("rewards");
    click("My_Back");
    click("Quit");
    readable("quit");
    click("Quit");
    click("OpenSettings");
    for (const char* page :
         {"SettingsSound", "SettingsControls", "SettingsGamepad", "SettingsGraphics"}) {
        click(page);
        readable(page);
    }
    click("CloseSettings");
    click("Menu_To_Garage");
    readable("garage");
    click("Next");
    readable("garage, an aeroplane for sale");
    click("buy_button");
    ASSERT_TRUE(shown("not_enough_cash"));
    readable("garage, not enough coins");
    click("Previous");
    click("car_select_button");
    readable("level selection");
    click("Level9");
    run_seconds(3.0);  // the typewriter has written it all
    readable("level selection, a locked level");
    for (const char* cover : {"loading_advert_panel", "Loading"}) {
        object(cover).set_active(true);
        readable(cover);
        object(cover).set_active(false);
    }
}

}  // namespace
}  // namespace ondrivel
