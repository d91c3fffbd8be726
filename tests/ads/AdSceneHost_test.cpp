#include "ads/AdSceneHost.h"

#include <string>
#include <vector>

#include "ad_fixture.h"
#include "frontend/Vehicle_selection.h"
#include "progress/PrefKeys.h"

namespace ondrivel::test {

// A scene's side of the ad manager, recording what it was asked.
struct RecordingHost : AdSceneHost {
    RecordingHost(std::string name, std::vector<std::string>& calls)
        : name(std::move(name)), calls(calls) {}
    void show_loading_advert(bool shown) override {
        calls.push_back(name + (shown ? " show" : " hide"));
    }
    void grant_reward_coins() override { calls.push_back(name + " coins"); }
    std::string name;
    std::vector<std::string>& calls;
};

class AdSceneHostTest : public AdTest {
  protected:
    AdSceneHosts& hosts() { return AdSceneHosts::of(*engine); }
    std::vector<std::string> calls;
    RecordingHost menu{"menu", calls}, gameplay{"gameplay", calls};
};

TEST_F(AdSceneHostTest, AHostLeavesOnlyItsOwnPlace) {
    RecordingHost newer{"newer", calls};
    hosts().register_host(AdScene::Menu, menu);
    hosts().register_host(AdScene::Gameplay, gameplay);
    EXPECT_EQ(hosts().host(AdScene::Menu), &menu);
    EXPECT_EQ(hosts().host(AdScene::Gameplay), &gameplay);
    // The next scene's controller may wake before the last one goes.
    hosts().register_host(AdScene::Menu, newer);
    hosts().unregister_host(AdScene::Menu, menu);
    EXPECT_EQ(hosts().host(AdScene::Menu), &newer);
    hosts().unregister_host(AdScene::Gameplay, newer);  // not registered there: no change
    EXPECT_EQ(hosts().host(AdScene::Gameplay), &gameplay);
    hosts().unregister_host(AdScene::Menu, newer);
    hosts().unregister_host(AdScene::Gameplay, gameplay);
    EXPECT_EQ(hosts().host(AdScene::Menu), nullptr);
    EXPECT_EQ(hosts().host(AdScene::Gameplay), nullptr);
}

// Each step of the sequence asks "MainMenu" afresh which scene's panel it uses, so a scene
// change during the 3 s hides the panel of the scene that runs by then.
TEST_F(AdSceneHostTest, TheSequenceShowsAndHidesThePanelOfTheSceneMainMenuNames) {
    const struct {
        int main_menu_at_show, main_menu_at_hide;
        std::vector<std::string> calls;
    } cases[] = {
        {1, 1, {"menu show", "menu hide"}},
        {0, 0, {"gameplay show", "gameplay hide"}},
        {1, 0, {"menu show", "gameplay hide"}},
        {0, 1, {"gameplay show", "menu hide"}},
    };
    AdmobManager& m = launch();
    hosts().register_host(AdScene::Menu, menu);
    hosts().register_host(AdScene::Gameplay, gameplay);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.main_menu_at_show) + std::to_string(c.main_menu_at_hide));
        calls.clear();
        prefs->set_int(prefkeys::MainMenu, c.main_menu_at_show);
        m.ShowInterstitial();
        run_real(2.5);
        prefs->set_int(prefkeys::MainMenu, c.main_menu_at_hide);
        run_real(3.0);  // hidden at 3 s, the slot asked for again at 5 s
        EXPECT_EQ(calls, c.calls);
        run_real(1.0);  // the slot loads again
    }
    hosts().unregister_host(AdScene::Menu, menu);
    hosts().unregister_host(AdScene::Gameplay, gameplay);
}

TEST_F(AdSceneHostTest, CoinsArePaidByTheRunningScenesHostOrStraightIntoTheWallet) {
    const struct {
        int main_menu;
        bool with_hosts;
        std::vector<std::string> calls;
        std::int32_t coins;  // what the manager itself paid in
    } cases[] = {
        {1, true, {"menu coins"}, 0},
        {0, true, {"gameplay coins"}, 0},
        {1, false, {}, 300},
        {0, false, {}, 300},
    };
    AdmobManager& m = launch();
    prefs->set_int(prefkeys::AdForCoins, 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.main_menu) + (c.with_hosts ? " hosts" : " none"));
        calls.clear();
        log_lines.clear();
        prefs->set_int(prefkeys::Coins, 0);
        prefs->set_int(prefkeys::MainMenu, c.main_menu);
        if (c.with_hosts) {
            hosts().register_host(AdScene::Menu, menu);
            hosts().register_host(AdScene::Gameplay, gameplay);
        }
        m.ShowRewardBasedVideo();
        run_real(5.5);
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(prefs->get_int(prefkeys::Coins, -1), c.coins);
        EXPECT_EQ(logged("reward coins paid with the garage closed"), !c.with_hosts);
        hosts().unregister_host(AdScene::Menu, menu);
        hosts().unregister_host(AdScene::Gameplay, gameplay);
        run_real(1.0);
    }
}

// The menu's real controller: registered while it lives, gone with its scene, so a payout or a
// sequence after that never reaches it (under the sanitizers a stale pointer would fail here).
TEST_F(AdSceneHostTest, TheGarageIsReachedOnlyWhileItsSceneLives) {
    Ref<GameObject> panel;
    before_manager = [&](Engine& e) {
        GameObject& p = e.create_object("loading_advert_panel");
        p.set_active(false);
        auto& vs = e.create_object("Garage").add_component<Vehicle_selection>();
        vs.loading_advert_panel = Ref<GameObject>(p);
        panel = Ref<GameObject>(p);
    };
    AdmobManager& m = launch();
    ASSERT_NE(Vehicle_selection::instance, nullptr);
    EXPECT_EQ(hosts().host(AdScene::Menu), Vehicle_selection::instance);
    m.ShowInterstitial();
    EXPECT_TRUE(panel->active_self());
    run_real(3.1);
    EXPECT_FALSE(panel->active_self());
    run_real(2.5);
    prefs->set_int(prefkeys::AdForCoins, 1);
    m.ShowRewardBasedVideo();
    run_real(5.5);
    EXPECT_EQ(prefs->get_int(prefkeys::Coins, -1), 300);  // GetRewardCash

    engine->load_scene(1);
    runner.run_frames(2);
    ASSERT_EQ(Vehicle_selection::instance, nullptr);
    ASSERT_NE(AdmobManager::instance, nullptr);  // it survives the load
    EXPECT_EQ(hosts().host(AdScene::Menu), nullptr);
    ASSERT_EQ(prefs->get_int(prefkeys::MainMenu, 0), 1);  // still names the menu scene
    log_lines.clear();
    m.ShowRewardBasedVideo();
    run_real(5.5);
    EXPECT_EQ(prefs->get_int(prefkeys::Coins, -1), 600);
    EXPECT_TRUE(logged("reward coins paid with the garage closed"));
    m.ShowInterstitial();
    EXPECT_TRUE(logged("no loading-advert panel"));
    run_real(2.1);
    EXPECT_EQ(shows(AdFormat::Interstitial), 2);
}

}  // namespace ondrivel::test
