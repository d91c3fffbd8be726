#include <gtest/gtest.h>

#include "ui/touch_stick.h"
#include "ui_fixture.h"

namespace ondrivel {
namespace {

// A 2 x 2 grid of buttons plus one far below.
class FocusTest : public test::UiTest {
  protected:
    FocusTest() {
        root = &ui::canvas(*engine, "Canvas");
        const char* names[] = {"TL", "TR", "BL", "BR"};
        const Vec2 at[] = {{-150, 100}, {150, 100}, {-150, -20}, {150, -20}};
        for (int i = 0; i < 4; ++i)
            ui::button(*root, names[i], names[i], Vec2(0.5f), at[i], Vec2(200, 80),
                       [this, n = std::string(names[i])] { clicked.push_back(n); });
        ui::button(*root, "Bottom", "Bottom", Vec2(0.5f), Vec2(130, -300), Vec2(200, 80),
                   [this] { clicked.push_back("Bottom"); });
    }
    std::string focused() { return ui->focused() ? ui->focused()->game_object().name() : "-"; }
    GameObject* root;
    std::vector<std::string> clicked;
};

TEST_F(FocusTest, ArrowsMoveFocusSpatiallyAndEnterClicks) {
    EXPECT_EQ(focused(), "-");
    press("Down");  // the first press focuses the top left button
    EXPECT_EQ(focused(), "TL");
    struct Step {
        const char* key;
        const char* then;
    };
    const Step steps[] = {
        {"Right", "TR"},      {"Right", "TR"},  // nothing further right: focus stays
        {"Down", "BR"},       {"Left", "BL"},     {"Down", "Bottom"},    {"Up", "BR"},
        {"Pad dpleft", "BL"}, {"Pad dpup", "TL"}, {"Pad dpright", "TR"},
    };
    for (const auto& s : steps) {
        press(s.key);
        EXPECT_EQ(focused(), s.then) << "after " << s.key;
    }
    EXPECT_EQ(ui->focused()->state(), Button::State::Highlighted);
    // A ring of four bars is drawn around the focused button, over everything else.
    UiDrawList list;
    ui->build_draw_list(list);
    ASSERT_FALSE(list.batches.empty());
    const auto& last = list.batches.back().vertices;
    ASSERT_GE(last.size(), 24u);
    Vec2 lo(1e9f), hi(-1e9f);
    for (std::size_t i = last.size() - 24; i < last.size(); ++i) {
        lo = glm::min(lo, last[i].position);
        hi = glm::max(hi, last[i].position);
        EXPECT_EQ(last[i].colour, ui->focus_ring_colour);
    }
    // TR is 200 x 80 at (790, 460) in window pixels from the top left; the ring sits 4 to 7 out.
    EXPECT_EQ(lo, Vec2(790 - 100 - 7, 260 - 40 - 7));
    EXPECT_EQ(hi, Vec2(790 + 100 + 7, 260 + 40 + 7));
    press("Return");
    press("Pad a");
    press("Keypad Enter");
    EXPECT_EQ(clicked, (std::vector<std::string>{"TR", "TR", "TR"}));
}

TEST_F(FocusTest, HiddenAndDisabledButtonsAreSkipped) {
    press("Down");
    press("Right");
    EXPECT_EQ(focused(), "TR");
    root->find_child("BR")->get_component<Button>()->interactable = false;
    press("Down");
    EXPECT_EQ(focused(), "Bottom");  // BR is skipped, Bottom lies below
    // The focused button going away drops the focus; the next press starts again.
    root->find_child("Bottom")->set_active(false);
    frame();
    EXPECT_EQ(focused(), "-");
    press("Return");
    EXPECT_TRUE(clicked.empty());
    press("Down");
    EXPECT_EQ(focused(), "TL");
}

TEST_F(FocusTest, ADialogTakesTheFocusToItsOwnButtons) {
    press("Down");
    EXPECT_EQ(focused(), "TL");
    GameObject& dialog = ui::panel(*root, "QuitPanel", Vec4(0, 0, 0, 0.6f));
    ui::button(dialog, "Quit_Yes", "Yes", Vec2(0.5f), Vec2(-100, -200), Vec2(160, 80),
               [this] { clicked.push_back("Quit_Yes"); });
    ui::button(dialog, "Quit_No", "No", Vec2(0.5f), Vec2(100, -200), Vec2(160, 80),
               [this] { clicked.push_back("Quit_No"); });
    frame();
    EXPECT_EQ(focused(), "-");  // the menu under the dialog is out of reach
    press("Right");
    EXPECT_EQ(focused(), "Quit_Yes");
    press("Right");
    EXPECT_EQ(focused(), "Quit_No");
    press("Up");  // nothing of the dialog above, and the menu is covered
    EXPECT_EQ(focused(), "Quit_No");
    press("Return");
    EXPECT_EQ(clicked, (std::vector<std::string>{"Quit_No"}));
}

TEST_F(FocusTest, FlightControlsKeepTheArrowKeys) {
    GameObject& stick =
        ui::image(*root, "Joystick", Vec2(0), Vec2(150, 150), Vec2(200, 200), Vec4(1));
    stick.add_component<TouchStick>();
    press("Down");
    EXPECT_EQ(focused(), "-");
    press("Return");
    EXPECT_TRUE(clicked.empty());
    stick.set_active(false);
    press("Down");
    EXPECT_EQ(focused(), "TL");
}

}  // namespace
}  // namespace ondrivel
