#pragma once
// Scene 1's controller: the main menu, the garage and the level selection are panels of one
// scene, moved between by the scene's buttons and the back key. The garage browses the ten
// aeroplanes, shows each one's price or ownership and its bars, buys with coins, grants the
// milestone unlocks and orbits and zooms its camera; level selection shows the locks and starts
// a mission by writing "CurrentLevel" and loading scene 2.
//
// One per load of scene 1, sitting on the garage camera and published in `instance` and as the
// menu's ad scene host (both cleared when it goes). Main thread; delayed steps are named calls
// on the game clock. Fields marked "scene" are filled by the scene builder and are not checked,
// except that an out-of-range "Player No" (the store file is the player's to edit) falls back
// to aeroplane 0.
//
// What drives the two garage steps that no button calls: `Detail` runs every frame while the
// garage panel is shown, so the bars glide to the model on show; `Locking` runs each time the
// garage opens (from the menu or back from level selection), granting whatever is due then.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ads/AdSceneHost.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "progress/Wallet.h"

namespace ondrivel {

class Vehicle_selection : public Behaviour<Vehicle_selection>, public AdSceneHost {
  public:
    Vehicle_selection() : Behaviour(kUpdate) {}

    static constexpr int kGameplayScene = 2;
    static constexpr int kLevelCount = 20;
    static constexpr std::int32_t kRewardCoins = Wallet::kRewardVideoCoins;
    static constexpr const char* kLockWarning =
        "Please complete previous missions to unlock next ones.";

    // The running menu scene's controller; null once its scene is gone.
    static Vehicle_selection* instance;

    // Scene data: panels.
    Ref<GameObject> MainMenuPanel, VehicleSelectionPanel, LevelSelectionPanel, Loading,
        DummyLoading, QuitPanel, SoundOff, RewardPanel, loading_advert_panel;
    std::vector<Ref<GameObject>> Locks;  // lock icon of level i+1 at index i
    Ref<GameObject> LevelLockWarning;    // carries a TextAnimator on itself or a child
    // The ads question of a fresh install: while it shows it takes the back key, which does
    // nothing (only its CONTINUE closes it, and no dialog may stand over it).
    Ref<GameObject> consent_screen;

    // Scene data: garage.
    std::vector<Ref<GameObject>> cars_in_garage;  // one model per aeroplane number
    Ref<GameObject> buy_button, car_select_button, not_enough_cash;
    Ref<Text> Price_text, buyPrice, Cash_text;
    Ref<Text> Name_text;                 // the model's name, when the scene has names
    std::vector<std::string> car_names;  // by aeroplane number
    Ref<UiImage> speed, handling, brake;
    Ref<GameObject> player_lookat;   // centre of the orbit
    float cameraRotateSpeed = 5.0f;  // degrees per frame at a full drag
    Ref<AudioSource> source;         // plays the one-shots below at full volume
    AudioClipPtr clickBtn, nextPrev;
    std::string store_url;  // the app's store page (a setting)

    // State.
    std::int32_t temp = 0;  // the aeroplane on show
    bool CameraMovement = false;
    float x = 0.0f;  // orbit step, degrees per frame
    bool zoomin = false;
    bool zoomout = false;
    Ref<GameObject> main_cam;
    Ref<Camera> maincamera;
    std::shared_ptr<SceneLoad> async;  // the held background load of scene 2

    void awake() override;
    void start() override;
    void update() override;
    void on_destroy() override;
    void visit_refs(RefVisitor& v) override;

    // Delayed steps of the opening.
    void LoadNextScene();
    void DummyLoadingOff();

    // Panel moves.
    void Menu_To_Garage();
    void Back_garage_to_menu();
    void garage_to_Level();
    void Level_To_Garage();
    void Lockings();
    // Level buttons, with the level number 1 to 20.
    void Level_To_Play(int no);
    void WaringOff();
    void Quit();
    void Quit_Yes();
    void Sound_set();
    void Sound_check();
    void RateUs();
    void reward_panel_open();
    void My_Back();

    // Garage.
    void Vehical_lock();
    void find_target() { Vehical_lock(); }
    void Next();
    void Previous();
    void Purchase_vehical();
    void warning_off();
    void Locking();
    void Detail();
    void Zoom();
    void WatchVideoAdForFreeCar();
    void WatchVideoAdForFreeCoins();
    // +300 coins. Touches only the store, so a payout that arrives after the menu scene has
    // gone still lands: the ad manager calls the static form with the engine's store.
    void GetRewardCash();
    static void GetRewardCash(Prefs& prefs);

    // What the ad manager reaches while the menu scene runs: `loading_advert_panel` and
    // GetRewardCash.
    void show_loading_advert(bool shown) override;
    void grant_reward_coins() override { GetRewardCash(); }

  private:
    void show_rewarded_video();
    void play(const AudioClipPtr& clip);
    void show_car(bool visible);
    void orbit();
    void zoom_step();
    static void set_active(const Ref<GameObject>& object, bool active);
    static bool is_active(const Ref<GameObject>& object);
};

}  // namespace ondrivel
