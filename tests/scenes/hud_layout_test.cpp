// The flight panel, the banner, the mini-map and the result and pause panels laid out at four
// screen sizes: nothing meets anything else, everything stays on the screen, every label's
// text fits its box, and the banner and the mini-map sit under the panels' dimming.
#include <gtest/gtest.h>

#include <functional>

#include "aircraft/mini_map.h"
#include "platform/ad_network.h"
#include "scenes/gameplay_fixture.h"
#include "scenes/settings_screen.h"
#include "support/contrast_check.h"
#include "support/layout_check.h"

namespace ondrivel {
namespace {

using test::describe;
using test::overlap;
using test::rect_of;

class HudLayout : public test::GameplayTest, public ::testing::WithParamInterface<Vec2> {
  protected:
    void SetUp() override {
        ASSERT_TRUE(ui->load_font());
        ui->set_screen_size(GetParam());
        fly(1);
        canvas = rect_of(*gm->GamePlay->parent());
    }
    GameObject& part(GameObject* root, const std::string& path) {
        GameObject* o = root ? root->find_child(path) : nullptr;
        EXPECT_NE(o, nullptr) << path;
        return o ? *o : *root;
    }
    UiRect canvas;
};

TEST_P(HudLayout, FlightPanelPartsStayApartAndOnTheScreen) {
    GameObject* play = gm->GamePlay.get();
    // Everything the flight panel can show at once, the banner and the map among it.
    for (auto* o : {gm->InstructionText.get(), gm->DistanceText.get(), gm->HealthBar.get(),
                    gm->Brake_Btn.get()})
        o->set_active(true);
    gm->InstructionText->find_child("Message")->get_component<Text>()->text =
        "Follow the checkpoints to reach the destination.";
    // The ad network's banner at the bottom centre, on a canvas of the same scale as the flight
    // panel's.
    const AdSize ad = AdSize::Banner();
    GameObject& ad_strip =
        ui::element(*play->parent(), "AdStripStandIn", Vec2(0.5f, 0.0f), Vec2(0.0f),
                    Vec2(static_cast<float>(ad.width), static_cast<float>(ad.height)));
    const Canvas& ad_canvas = *ui::canvas(*engine, "AdCanvasStandIn").get_component<Canvas>();
    runner.run_frames(2);
    EXPECT_FLOAT_EQ(play->parent()->get_component<Canvas>()->scale_factor(),
                    ad_canvas.scale_factor());
    const std::vector<std::pair<std::string, GameObject*>> parts{
        {"ad banner", &ad_strip},
        {"banner", gm->InstructionText.get()},
        {"altitude track", &part(play, "Instruments/AltitudeTrack")},
        {"speed track", &part(play, "Instruments/SpeedTextTrack")},
        {"altitude", &part(play, "Instruments/Altitude")},
        {"speed", &part(play, "Instruments/SpeedText")},
        {"ALT", &part(play, "Instruments/AltitudeCaption")},
        {"SPD", &part(play, "Instruments/SpeedTextCaption")},
        {"stick", &part(play, "TouchStick")},
        {"lever", &part(play, "Throttle")},
        {"power", &part(play, "PowerGauge")},
        {"PWR", &part(play, "PowerCaption")},
        {"brake", gm->Brake_Btn.get()},
        {"where to go", &part(play, "WayPointer")},
        {"fuel", &part(play, "Fuel")},
        {"FUEL", &part(play, "Fuel/FuelCaption")},
        {"fuel count", &part(play, "Fuel/FuelConter")},
        {"pause", &part(play, "Pause_Resume")},
        {"distance", gm->DistanceText.get()},
        {"health", gm->HealthBar.get()},
        {"health value", &part(gm->HealthBar.get(), "Value")},
        {"mini-map", &part(gm->MiniMap.get(), "MiniMapCanvas/MiniMapFrame")},
        {"task", &part(gm->MC_Panel->parent(), "MissionTask")},
    };
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const UiRect a = rect_of(*parts[i].second);
        EXPECT_TRUE(test::inside(a, canvas))
            << parts[i].first << " " << describe(a) << " off the screen " << describe(canvas);
        for (std::size_t j = i + 1; j < parts.size(); ++j) {
            const UiRect b = rect_of(*parts[j].second);
            EXPECT_FALSE(overlap(a, b)) << parts[i].first << " " << describe(a) << " meets "
                                        << parts[j].first << " " << describe(b);
        }
    }
    for (const auto& bad : test::overflowing_labels(*ui, *play)) ADD_FAILURE() << bad;
    for (const auto& bad : test::overflowing_labels(*ui, *gm->InstructionText))
        ADD_FAILURE() << bad;
}

TEST_P(HudLayout, ThePowerGaugeShowsTheEnginesPowerNotTheLever) {
    auto* fill = gm->GamePlay->find_child("PowerGauge/Fill")->get_component<UiImage>();
    runner.run_frames(2);
    EXPECT_FLOAT_EQ(fill->fill_amount(), 0.0f);
    engine->input().feed_key("R", true);  // more power while held: about half of it in a second
    runner.run_frames(60);
    engine->input().feed_key("R", false);
    runner.run_frames(60);
    const float power = gm->CurrentPlane->get_component<Aeroplane>()->engine_power();
    EXPECT_GT(power, 0.4f);
    EXPECT_LT(power, 0.6f);
    EXPECT_NEAR(fill->fill_amount(), power, 0.02f);
}

TEST_P(HudLayout, PanelsClearTheBannerAndDimItAndTheMap) {
    gm->InstructionText->set_active(true);
    for (Ref<GameObject>* panel :
         {&gm->MC_Panel, &gm->MF_Panel, &gm->PausePanel, &gm->QuitPanel, &gm->RateUsPopUP}) {
        GameObject& shade = *panel->get();
        shade.set_active(true);
        runner.run_frames(2);
        const UiRect box = rect_of(part(&shade, "Box"));
        EXPECT_TRUE(test::inside(box, canvas)) << shade.name() << " " << describe(box);
        EXPECT_FALSE(overlap(box, rect_of(*gm->InstructionText)))
            << shade.name() << " " << describe(box) << " meets the banner "
            << describe(rect_of(*gm->InstructionText));
        for (const auto& bad : test::overflowing_labels(*ui, shade)) ADD_FAILURE() << bad;
        shade.set_active(false);
    }
    // Drawn in hierarchy order: the banner comes before every dimming panel on their canvas.
    const auto& order = gm->MC_Panel->parent()->children();
    auto index = [&](GameObject* o) {
        for (std::size_t i = 0; i < order.size(); ++i)
            if (order[i].get() == o) return i;
        return order.size();
    };
    for (Ref<GameObject>* panel :
         {&gm->MC_Panel, &gm->MF_Panel, &gm->PausePanel, &gm->QuitPanel, &gm->RateUsPopUP})
        EXPECT_LT(index(gm->InstructionText.get()), index(panel->get())) << (*panel)->name();

    // The map's own canvas draws above every panel: the pause panel takes it away and gives it
    // back.
    auto* map = gm->MiniMap->get_component<MiniMap>();
    ASSERT_NE(map, nullptr);
    EXPECT_TRUE(map->shown());
    gm->Pause_Resume();
    EXPECT_FALSE(map->shown());
    gm->Pause_Resume();
    EXPECT_TRUE(map->shown());
}

// The ad network's banner lies at the bottom of the screen on a canvas of the default scale, over
// everything: the controls help and the settings screen keep their boxes (the help's closing
// line, the settings' bottom row) above it. Compared in window pixels, as the canvases differ.
TEST_P(HudLayout, HelpAndSettingsClearTheBannerAtTheBottom) {
    const Canvas& ad_canvas = *ui::canvas(*engine, "AdCanvasStandIn").get_component<Canvas>();
    GameObject* settings_canvas = engine->find("SettingsCanvas");
    ASSERT_NE(settings_canvas, nullptr);
    auto* settings = settings_canvas->get_component<SettingsScreen>();
    ASSERT_NE(settings, nullptr);
    struct Case {
        const char* name;
        std::function<void()> open, close;
        const char* box;
    };
    const Case cases[] = {
        {"controls help", [&] { gm->ShowControlsHelp(); }, [&] { gm->HideControlsHelp(); },
         "ControlsHelpCanvas/ControlsHelp/Box"},
        {"settings", [&] { settings->Open(); }, [&] { settings->Close(); },
         "SettingsCanvas/SettingsScreen/Rim"},
    };
    for (const Case& c : cases) {
        c.open();
        runner.run_frames(2);
        const auto slash = std::string(c.box).find('/');
        GameObject* canvas = engine->find(std::string(c.box).substr(0, slash));
        ASSERT_NE(canvas, nullptr) << c.name;
        GameObject* box = canvas->find_child(std::string(c.box).substr(slash + 1));
        ASSERT_TRUE(box && box->active_in_hierarchy()) << c.name;
        const float scale = canvas->get_component<Canvas>()->scale_factor();
        const UiRect r = rect_of(*box);
        const float banner_top =
            static_cast<float>(AdSize::Banner().height) * ad_canvas.scale_factor();
        EXPECT_GE(r.min.y * scale, banner_top)
            << c.name << " " << describe(r) << " x " << scale << " reaches under the banner";
        EXPECT_TRUE(test::inside(r, rect_of(*canvas))) << c.name << " " << describe(r);
        c.close();
        runner.run_frames(1);
    }
}

std::string size_name(const ::testing::TestParamInfo<Vec2>& info) {
    return std::to_string(static_cast<int>(info.param.x)) + "x" +
           std::to_string(static_cast<int>(info.param.y));
}

INSTANTIATE_TEST_SUITE_P(FourScreens, HudLayout, ::testing::ValuesIn(test::checked_screen_sizes()),
                         size_name);

// Every label of the flight's panels reads on what it is drawn on: the banner, each dialog, the
// covers while something loads, the controls help and the settings over the pause panel.
using FlightContrast = test::GameplayTest;

TEST_F(FlightContrast, EveryPanelOfTheFlight) {
    auto readable = [&](const std::string& screen) {
        runner.run_frames(2);
        test::expect_readable(*engine, screen);
    };
    fly(1);
    ASSERT_NE(gm, nullptr);
    gm->InstructionText->set_active(true);
    gm->InstructionText->find_child("Message")->get_component<Text>()->text =
        "Follow the checkpoints to reach the destination.";
    readable("flight");
    gm->InstructionText->set_active(false);
    for (Ref<GameObject>* panel : {&gm->MC_Panel, &gm->MF_Panel, &gm->PausePanel, &gm->QuitPanel,
                                   &gm->RateUsPopUP, &gm->Loading, &gm->LoadingAdvert}) {
        GameObject& p = *panel->get();
        p.set_active(true);
        if (GameObject* stars = p.find_child("Box/Star2")) stars->set_active(true);
        if (p.name() == "MF_Panel") gm->FailureReason->text = "You crashed into the ground.";
        readable(p.name());
        p.set_active(false);
    }
    gm->ShowControlsHelp();
    readable("controls help");
    gm->HideControlsHelp();
    gm->Pause_Resume();
    auto* settings = engine->find("SettingsCanvas")->get_component<SettingsScreen>();
    ASSERT_NE(settings, nullptr);
    settings->Open();
    readable("settings over the pause panel");
}

}  // namespace
}  // namespace ondrivel
