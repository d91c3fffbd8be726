// The controls help overlay in the real gameplay scene: when it opens, what it stops, and how
// it closes.
#include <gtest/gtest.h>

#include "platform/input.h"
#include "platform/time.h"
#include "scenes/gameplay_fixture.h"

namespace ondrivel {
namespace {

class ControlsHelpTest : public test::GameplayTest {
  protected:
    void with_first_flight_help() {
        engine->register_scene(2, "Gameplay",
                               [](Engine& e) { build_gameplay_scene(e, ONDRIVEL_ASSETS, true); });
    }
    void press(const char* key) {
        engine->input().feed_key(key, true);
        runner.run_frames(1);
        engine->input().feed_key(key, false);
        runner.run_frames(1);
    }
    // A player's click at a point of the screen (pixels, origin bottom left).
    void tap(Vec2 at) {
        engine->input().feed_touch_down(7, at);
        runner.run_frames(1);
        engine->input().feed_touch_up(7, at);
        runner.run_frames(1);
    }
    bool help() { return active("ControlsHelp"); }
    double time_scale() { return engine->time().time_scale(); }
};

TEST_F(ControlsHelpTest, OpensOnTheFirstFlightOnlyAndHoldsTheClockUntilClicked) {
    with_first_flight_help();
    GameManager& g = fly(1);
    ASSERT_TRUE(help());
    EXPECT_FALSE(active("GamePlay"));
    EXPECT_EQ(time_scale(), 0.0);
    const int fuel = g.LevelTime;
    runner.run_frames(300);
    EXPECT_EQ(g.LevelTime, fuel);
    EXPECT_EQ(prefs->get_int(prefkeys::ControlsHelpSeen, 0), 0);  // seen only once closed

    tap(Vec2(640.0f, 360.0f));  // anywhere on it
    EXPECT_FALSE(help());
    EXPECT_TRUE(active("GamePlay"));
    EXPECT_EQ(time_scale(), 1.0);
    EXPECT_EQ(prefs->get_int(prefkeys::ControlsHelpSeen, 0), 1);
    run_seconds(2.05);
    EXPECT_EQ(g.LevelTime, fuel - 2);

    fly(1);  // the second flight
    EXPECT_FALSE(help());
    EXPECT_EQ(time_scale(), 1.0);
}

TEST_F(ControlsHelpTest, HeadlessRunsNeverOpenItByThemselves) {
    fly(1);
    EXPECT_FALSE(help());
    run_seconds(1.0);
    EXPECT_FALSE(help());
    EXPECT_EQ(time_scale(), 1.0);
}

TEST_F(ControlsHelpTest, F1TogglesItInFlightAndEscapeClosesItWithoutTheQuitDialog) {
    GameManager& g = fly(1);
    press("F1");
    ASSERT_TRUE(help());
    EXPECT_EQ(time_scale(), 0.0);
    EXPECT_EQ(audio->master_volume(), 0.0f);
    press("P");  // no pause panel stacked under it
    EXPECT_FALSE(active("PausePanel"));
    press("F1");
    EXPECT_FALSE(help());
    EXPECT_EQ(time_scale(), 1.0);
    EXPECT_EQ(audio->master_volume(), 1.0f);
    EXPECT_TRUE(active("GamePlay"));

    press("F1");
    press("Escape");
    EXPECT_FALSE(help());
    EXPECT_FALSE(active("QuitPanel"));
    EXPECT_EQ(time_scale(), 1.0);

    g.Mission_Failed();  // nothing to explain over a result panel
    press("F1");
    EXPECT_FALSE(help());
}

TEST_F(ControlsHelpTest, ThePausePanelsButtonOpensItAndClosingGoesBackToThePausePanel) {
    fly(1);
    press("P");
    ASSERT_TRUE(active("PausePanel"));
    auto* open = engine->find("ShowControlsHelp");
    ASSERT_NE(open, nullptr);
    ASSERT_TRUE(open->get_component<Button>()->click());
    runner.run_frames(1);
    ASSERT_TRUE(help());
    tap(Vec2(20.0f, 20.0f));  // on the shade, outside its box
    EXPECT_FALSE(help());
    EXPECT_TRUE(active("PausePanel"));
    EXPECT_FALSE(active("GamePlay"));
    EXPECT_EQ(time_scale(), 0.0);  // still paused
    EXPECT_EQ(audio->master_volume(), 0.0f);

    press("F1");  // F1 over the pause panel too; Escape closes it and leaves the pause panel
    ASSERT_TRUE(help());
    press("Escape");
    EXPECT_FALSE(help());
    EXPECT_TRUE(active("PausePanel"));
    press("Escape");  // now back resumes
    EXPECT_FALSE(active("PausePanel"));
    EXPECT_EQ(time_scale(), 1.0);
    EXPECT_EQ(audio->master_volume(), 1.0f);
}

}  // namespace
}  // namespace ondrivel
