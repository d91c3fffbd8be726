#include <gtest/gtest.h>

#include "ui_fixture.h"

namespace ondrivel {
namespace {

class HitTest : public test::UiTest {
  protected:
    HitTest() {
        root = &ui::canvas(*engine, "Canvas");
        play = &ui::button(*root, "Play", "Play", Vec2(0.5f), Vec2(0, 0), Vec2(200, 80),
                           [this] { ++clicks; });
        other =
            &ui::button(*root, "Garage", "Garage", Vec2(0.5f), Vec2(0, -200), Vec2(200, 80), [] {});
    }
    GameObject* root;
    GameObject* play;
    GameObject* other;
    int clicks = 0;
};

TEST_F(HitTest, FindsTheButtonUnderAPointIncludingItsLabel) {
    EXPECT_EQ(ui->hit_test(Vec2(640, 360)), play->get_component<Button>());
    // The label child does not take presses itself; the press goes to its button.
    EXPECT_EQ(ui->raycast(Vec2(640, 360)), play);
    EXPECT_EQ(ui->hit_test(Vec2(739, 399)), play->get_component<Button>());
    EXPECT_EQ(ui->hit_test(Vec2(741, 360)), nullptr);
    EXPECT_EQ(ui->hit_test(Vec2(640, 160)), other->get_component<Button>());
    EXPECT_EQ(ui->hit_test(Vec2(10, 10)), nullptr);
    // On a larger window the same canvas units cover more pixels.
    ui->set_screen_size(Vec2(1920, 1080));
    EXPECT_EQ(ui->hit_test(Vec2(960 + 148, 540 + 58)), play->get_component<Button>());
    EXPECT_EQ(ui->hit_test(Vec2(960 + 152, 540)), nullptr);
}

TEST_F(HitTest, HiddenAndCoveredButtonsAreNotHit) {
    play->set_active(false);
    EXPECT_EQ(ui->hit_test(Vec2(640, 360)), nullptr);
    play->set_active(true);

    // A panel opened later lies on top and swallows presses meant for what is under it.
    GameObject& cover = ui::panel(*root, "QuitPanel", Vec4(0, 0, 0, 0.5f));
    EXPECT_EQ(ui->hit_test(Vec2(640, 360)), nullptr);
    EXPECT_EQ(ui->raycast(Vec2(640, 360)), &cover);
    cover.get_component<UiImage>()->raycast_target = false;
    EXPECT_EQ(ui->hit_test(Vec2(640, 360)), play->get_component<Button>());

    // A canvas of higher sort order is on top whatever the creation order; a hidden canvas
    // takes nothing.
    GameObject& top = ui::canvas(*engine, "Overlay", -5);
    ui::panel(top, "Blocker", Vec4(1));
    EXPECT_EQ(ui->hit_test(Vec2(640, 360)), play->get_component<Button>());
    top.get_component<Canvas>()->sort_order = 5;
    EXPECT_EQ(ui->hit_test(Vec2(640, 360)), nullptr);
    top.set_active(false);
    EXPECT_EQ(ui->hit_test(Vec2(640, 360)), play->get_component<Button>());
}

TEST_F(HitTest, TouchClicksOnlyWhenReleasedOverTheButton) {
    tap(Vec2(640, 360));
    EXPECT_EQ(clicks, 1);

    // Slid off before letting go: no click, and the pressed look while over it.
    auto& b = *play->get_component<Button>();
    engine->input().feed_touch_down(3, Vec2(640, 360));
    frame();
    EXPECT_EQ(b.state(), Button::State::Pressed);
    engine->input().feed_touch_move(3, Vec2(900, 600));
    frame();
    EXPECT_EQ(b.state(), Button::State::Normal);
    engine->input().feed_touch_up(3, Vec2(900, 600));
    frame();
    EXPECT_EQ(clicks, 1);

    // A press that began elsewhere and ends on the button is no click either.
    engine->input().feed_touch_down(4, Vec2(100, 100));
    frame();
    engine->input().feed_touch_move(4, Vec2(640, 360));
    frame();
    engine->input().feed_touch_up(4, Vec2(640, 360));
    frame();
    EXPECT_EQ(clicks, 1);

    // Cancelled by the system: no click.
    engine->input().feed_touch_down(5, Vec2(640, 360));
    frame();
    engine->input().feed_touch_up(5, Vec2(640, 360), true);
    frame();
    EXPECT_EQ(clicks, 1);

    b.interactable = false;
    tap(Vec2(640, 360));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(b.state(), Button::State::Disabled);
}

TEST_F(HitTest, ClickThatHidesItsPanelDoesNotReachTheButtonBehind) {
    int behind = 0;
    GameObject& under = ui::button(*root, "Under", "Under", Vec2(0.5f), Vec2(0, 0), Vec2(300, 300),
                                   [&] { ++behind; });
    GameObject& popup = ui::panel(*root, "PopUp", Vec4(0, 0, 0, 0.6f));
    ui::button(popup, "Close", "Close", Vec2(0.5f), Vec2(0, 0), Vec2(200, 80),
               [&] { popup.set_active(false); });
    (void)under;
    tap(Vec2(640, 360));
    EXPECT_FALSE(popup.active_self());
    EXPECT_EQ(behind, 0);
    tap(Vec2(640, 360));
    EXPECT_EQ(behind, 1);
}

TEST_F(HitTest, MouseHoverHighlights) {
    auto& b = *play->get_component<Button>();
    engine->input().feed_pointer(Vec2(640, 360));
    frame();
    EXPECT_EQ(b.state(), Button::State::Highlighted);
    EXPECT_EQ(b.tint(), b.highlighted_colour);
    engine->input().feed_pointer(Vec2(640, 360), false);
    frame();
    EXPECT_EQ(b.state(), Button::State::Normal);
}

TEST_F(HitTest, ClickByNameOrLabelForScripts) {
    EXPECT_TRUE(ui->click("Play").clicked);
    EXPECT_EQ(clicks, 1);
    other->find_child("Text")->get_component<Text>()->text = "Open the garage";
    int garage = 0;
    other->get_component<Button>()->on_click = [&] { ++garage; };
    EXPECT_TRUE(ui->click("Open the garage").clicked);
    EXPECT_EQ(garage, 1);

    play->get_component<Button>()->interactable = false;
    auto r = ui->click("Play");
    EXPECT_FALSE(r.clicked);
    EXPECT_EQ(r.problem, "button 'Play' is shown but not interactable");
    play->get_component<Button>()->interactable = true;

    GameObject& panel = ui::panel(*root, "LevelSelectionPanel", Vec4(0));
    ui::button(panel, "Level1", "1", Vec2(0.5f), Vec2(0), Vec2(80, 80), [] {});
    panel.set_active(false);
    r = ui->click("Level1");
    EXPECT_FALSE(r.clicked);
    EXPECT_EQ(r.problem, "button 'Level1' is hidden: 'LevelSelectionPanel' is inactive");
    // Under a loading screen: the click is refused, as the player's would be.
    GameObject& loading = ui::panel(*root, "DummyLoading", Vec4(0, 0, 0, 1));
    r = ui->click("Play");
    EXPECT_FALSE(r.clicked);
    EXPECT_EQ(r.problem, "button 'Play' is covered by 'DummyLoading' and cannot be pressed");
    EXPECT_EQ(ui->visible_buttons().size(), 2u);
    EXPECT_TRUE(ui->pressable_buttons().empty());
    loading.set_active(false);
    r = ui->click("Nothing");
    EXPECT_EQ(r.problem, "no button named or labelled 'Nothing'");
    EXPECT_EQ(clicks, 1);
}

TEST_F(HitTest, FirstShownButtonOfANameIsClicked) {
    // Two buttons of one name (pause and resume both call Pause_Resume): the shown one clicks.
    int first = 0, second = 0;
    GameObject& a = ui::panel(*root, "GamePlay", Vec4(0));
    ui::button(a, "Pause_Resume", "II", Vec2(0.5f), Vec2(0), Vec2(80, 80), [&] { ++first; });
    GameObject& b = ui::panel(*root, "PausePanel", Vec4(0));
    ui::button(b, "Pause_Resume", "Resume", Vec2(0.5f), Vec2(0), Vec2(80, 80), [&] { ++second; });
    a.set_active(false);
    EXPECT_TRUE(ui->click("Pause_Resume").clicked);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

}  // namespace
}  // namespace ondrivel
