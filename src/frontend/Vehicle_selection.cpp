/*
 * Runs the menu scene as a set of panels switched on and off, with the prefs store as the memory
 * that outlives it. awake restores the stored aeroplane into temp, and from then on the models,
 * labels, bars and purchases go by that index. Whatever changes temp or ownership calls
 * Vehical_lock to redraw, while update polls the back key, the coin total, the camera and the bars
 * each frame. The chosen aeroplane and level reach the mission scene through PlayerNo and
 * CurrentLevel, so they are written before that scene is loaded.
 */
#include "frontend/Vehicle_selection.h"

#include "ads/AdmobManager.h"

#include <algorithm>
#include <cmath>

#include "frontend/GarageCatalogue.h"
#include "platform/app.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/settings.h"
#include "platform/text_animator.h"
#include "platform/time.h"
#include "progress/PrefKeys.h"
#include "progress/Wallet.h"
#include "promo/IAS_Manager.h"

namespace ondrivel {

Vehicle_selection* Vehicle_selection::instance = nullptr;

// A Ref field added to the class needs a line here, or the visitor does not reach it.
void Vehicle_selection::visit_refs(RefVisitor& v) {
    v(MainMenuPanel);
    v(VehicleSelectionPanel);
    v(LevelSelectionPanel);
    v(Loading);
    v(DummyLoading);
    v(QuitPanel);
    v(SoundOff);
    v(RewardPanel);
    v(loading_advert_panel);
    v(Locks);
    v(LevelLockWarning);
    v(consent_screen);
    v(cars_in_garage);
    v(buy_button);
    v(car_select_button);
    v(not_enough_cash);
    v(Price_text);
    v(buyPrice);
    v(Cash_text);
    v(Name_text);
    v(speed);
    v(handling);
    v(brake);
    v(player_lookat);
    v(source);
    v(main_cam);
    v(maincamera);
}

void Vehicle_selection::set_active(const Ref<GameObject>& object, bool active) {
    if (GameObject* o = object.get()) o->set_active(active);
}

// Counts a panel as shown only when its parents are active too. A missing panel counts as hidden,
// which lets the back key fall through to the next one.
bool Vehicle_selection::is_active(const Ref<GameObject>& object) {
    GameObject* o = object.get();
    return o && o->active_in_hierarchy();
}

void Vehicle_selection::play(const AudioClipPtr& clip) {
    if (AudioSource* s = source.get()) s->play_one_shot(clip, 1.0f);
}

// Acts on the model at temp, so a change of aeroplane must hide before temp moves and show after
// it. The range test makes this a no-op for an empty garage.
void Vehicle_selection::show_car(bool visible) {
    if (temp >= 0 && temp < static_cast<int>(cars_in_garage.size()))
        set_active(cars_in_garage[static_cast<std::size_t>(temp)], visible);
}

// ---- Scene lifecycle ----

void Vehicle_selection::awake() {
    prefs().set_int(prefkeys::MainMenu, 1);
    // The mission scene's overlays stop the clock by setting the scale to 0; the opening's delayed
    // steps need it running.
    engine().time().set_time_scale(1.0);
    instance = this;
    AdSceneHosts::of(engine()).register_host(AdScene::Menu, *this);
    main_cam = Ref<GameObject>(game_object());
    temp = prefs().get_int(prefkeys::PlayerNo, prefkeys::PlayerNoMenuDefault);
    if (temp < 0 || temp >= static_cast<int>(cars_in_garage.size())) {
        // An edited store file must not index past the models.
        log().warn("\"" + std::string(prefkeys::PlayerNo) + "\" holds " + std::to_string(temp) +
                   ", not an aeroplane number; showing aeroplane 0");
        temp = 0;
    }
    show_car(true);
    maincamera = Ref<Camera>(game_object().get_component<Camera>());
    app().set_keep_screen_awake(true);
}

void Vehicle_selection::start() {
    set_active(DummyLoading, true);
    set_active(Loading, false);
    set_active(MainMenuPanel, true);
    set_active(VehicleSelectionPanel, false);
    Sound_check();
    Vehical_lock();
    set_active(not_enough_cash, false);
    invoke("LoadNextScene", 1.0, [this] { LoadNextScene(); });
    invoke("DummyLoadingOff", 5.0, [this] { DummyLoadingOff(); });
    if (IAS_Manager* ias = IAS_Manager::Instance) ias->ResetMainBanners();
}

void Vehicle_selection::on_destroy() {
    if (instance == this) instance = nullptr;
    AdSceneHosts::of(engine()).unregister_host(AdScene::Menu, *this);
}

void Vehicle_selection::update() {
    // Read back from the store each frame, so coins paid by a rewarded video show up without a
    // call to this class.
    if (Text* cash = Cash_text.get()) cash->text = std::to_string(Wallet(prefs()).coins());

    const Settings* settings = engine().service<Settings>();
    // The settings screen takes the back key while it is open.
    if (input().back_pressed() && !(settings && settings->screen_open())) {
        // The reward dialog lies over every panel: Escape closes it rather than stacking the
        // quit dialog on it.
        if (is_active(consent_screen)) {
            // Answered only by its own button.
        } else if (is_active(RewardPanel)) {
            My_Back();
        } else if (is_active(VehicleSelectionPanel)) {
            Back_garage_to_menu();
        } else if (is_active(LevelSelectionPanel)) {
            Level_To_Garage();
        } else if (!is_active(Loading)) {
            Quit();
        }
    }

    // Both steps write the field of view; zoom_step runs second, so a requested zoom acts on the
    // value orbit has left.
    orbit();
    zoom_step();
    if (is_active(VehicleSelectionPanel)) Detail();
}

void Vehicle_selection::LoadNextScene() {
    async = engine().load_scene_async(kGameplayScene, false);
}

void Vehicle_selection::DummyLoadingOff() {
    set_active(DummyLoading, false);
    set_active(MainMenuPanel, true);
}

// ---- Panel moves ----

void Vehicle_selection::Menu_To_Garage() {
    play(clickBtn);
    set_active(MainMenuPanel, false);
    show_car(true);
    set_active(VehicleSelectionPanel, true);
    CameraMovement = true;
    Locking();
}

void Vehicle_selection::Back_garage_to_menu() {
    play(clickBtn);
    set_active(MainMenuPanel, true);
    show_car(false);
    set_active(VehicleSelectionPanel, false);
    CameraMovement = false;
}

void Vehicle_selection::garage_to_Level() {
    play(clickBtn);
    set_active(LevelSelectionPanel, true);
    set_active(VehicleSelectionPanel, false);
    // The one line in this class that stores the choice: Next and Previous change temp alone, so
    // browsing and then going back to the menu leaves the stored aeroplane as it was.
    prefs().set_int(prefkeys::PlayerNo, temp);
    show_car(false);
    temp = prefs().get_int(prefkeys::PlayerNo, prefkeys::PlayerNoMenuDefault);
    show_car(false);
    Lockings();
    if (AdmobManager* ads = AdmobManager::instance) {
        ads->ShowInterstitial();
    } else {
        log().info("no ad manager; the interstitial is left out");
    }
}

void Vehicle_selection::Level_To_Garage() {
    play(clickBtn);
    set_active(LevelSelectionPanel, false);
    show_car(true);
    set_active(VehicleSelectionPanel, true);
    CameraMovement = true;
    Locking();
}

// Index i is level i+1: with 3 levels unlocked the icons at 0, 1 and 2 are hidden and the one at
// 3, for level 4, is shown.
void Vehicle_selection::Lockings() {
    const std::int32_t unlocked = Wallet(prefs()).levels_unlocked();
    for (std::size_t i = 0; i < Locks.size(); ++i)
        set_active(Locks[i], static_cast<std::int64_t>(i) >= unlocked);
}

void Vehicle_selection::Level_To_Play(int no) {
    if (no < 1 || no > kLevelCount) {
        log().warn("no level " + std::to_string(no) + " to play");
        return;
    }
    if (!Wallet(prefs()).level_unlocked(no)) {
        set_active(LevelLockWarning, true);
        if (GameObject* w = LevelLockWarning.get())
            if (auto* anim = w->get_component_in_children<TextAnimator>())
                anim->set_text_and_play(kLockWarning);
        // The warning stays 4 s after the latest refusal.
        cancel_invoke("WaringOff");
        invoke("WaringOff", 4.0, [this] { WaringOff(); });
    } else {
        // GameManager::awake reads this key as the new scene starts, so it has to be in the store
        // before the load is asked for.
        prefs().set_int(prefkeys::CurrentLevel, no);
        set_active(Loading, true);
        engine().load_scene(kGameplayScene);
    }
    play(clickBtn);
}

void Vehicle_selection::WaringOff() {
    set_active(LevelLockWarning, false);
}

void Vehicle_selection::Quit() {
    // Toggles on the dialog's own switch, so a second back press on the main menu closes what the
    // first one opened.
    if (GameObject* q = QuitPanel.get()) q->set_active(!q->active_self());
    play(clickBtn);
}

void Vehicle_selection::Quit_Yes() {
    play(clickBtn);
    app().quit();
}

void Vehicle_selection::Sound_set() {
    const std::int32_t sound = prefs().get_int(prefkeys::Sound, prefkeys::SoundDefault);
    // Only the two known values toggle; anything else is left for whoever wrote it.
    if (sound == 0) {
        prefs().set_int(prefkeys::Sound, 1);
    } else if (sound == 1) {
        prefs().set_int(prefkeys::Sound, 0);
    }
    Sound_check();
}

void Vehicle_selection::Sound_check() {
    const std::int32_t sound = prefs().get_int(prefkeys::Sound, prefkeys::SoundDefault);
    if (sound != 0 && sound != 1) return;
    if (auto* audio = engine().service<Audio>()) audio->set_master_volume(sound == 1 ? 1.0f : 0.0f);
    set_active(SoundOff, sound == 0);
}

void Vehicle_selection::RateUs() {
    play(clickBtn);
    app().open_url(store_url);
}

void Vehicle_selection::reward_panel_open() {
    play(clickBtn);
    set_active(RewardPanel, true);
}

void Vehicle_selection::My_Back() {
    play(clickBtn);
    set_active(RewardPanel, false);
}

// ---- Garage ----

void Vehicle_selection::Vehical_lock() {
    // Redraws name, price and buttons for temp. The buy button is hidden first, so a number that
    // has no sale entry ends up with nothing to buy.
    set_active(buy_button, false);
    if (Text* name = Name_text.get())
        if (temp >= 0 && temp < static_cast<int>(car_names.size()))
            name->text = car_names[static_cast<std::size_t>(temp)];
    if (temp == 0) {
        set_active(car_select_button, true);
        if (Text* p = Price_text.get()) p->text = garage::kFreeLabel;
        return;
    }
    const auto item = garage::for_sale(temp);
    if (!item) return;
    if (Wallet(prefs()).owns(temp)) {
        set_active(buy_button, false);
        set_active(car_select_button, true);
        if (Text* p = Price_text.get()) p->text = garage::kOwnedLabel;
    } else {
        set_active(buy_button, true);
        if (Text* p = Price_text.get()) p->text = item->price_label;
        if (Text* b = buyPrice.get()) b->text = item->price_label;
        set_active(car_select_button, false);
    }
}

void Vehicle_selection::Next() {
    if (cars_in_garage.empty()) return;
    show_car(false);
    // Wraps round: with ten models, 9 goes to 0, and Previous takes 0 to 9. Vehical_lock follows
    // so that the price and buttons belong to the model now on show.
    temp = temp >= static_cast<int>(cars_in_garage.size()) - 1 ? 0 : temp + 1;
    show_car(true);
    Vehical_lock();
    play(nextPrev);
}

void Vehicle_selection::Previous() {
    if (cars_in_garage.empty()) return;
    show_car(false);
    temp = temp <= 0 ? static_cast<int>(cars_in_garage.size()) - 1 : temp - 1;
    show_car(true);
    Vehical_lock();
    play(nextPrev);
}

void Vehicle_selection::Purchase_vehical() {
    play(clickBtn);
    Wallet wallet(prefs());
    if (const auto item = garage::for_sale(temp)) {
        if (wallet.buy_aeroplane(temp, item->price)) {
            set_active(buy_button, false);
            set_active(car_select_button, true);
        } else {
            set_active(not_enough_cash, true);
            // Hidden 2.5 s after the latest refused attempt.
            cancel_invoke("warning_off");
            invoke("warning_off", 2.5, [this] { warning_off(); });
        }
    }
    if (Text* cash = Cash_text.get()) cash->text = std::to_string(wallet.coins());
    Vehical_lock();
}

void Vehicle_selection::warning_off() {
    set_active(not_enough_cash, false);
}

// Gives away each aeroplane whose coin or video milestone is reached; either one is enough. The
// catalogue must hold an entry for every number from 1 to kAeroplaneCount - 1. The granted mark
// makes each gift happen once, and it is set after the grant so that no aeroplane is marked before
// it has been given. Vehical_lock redraws because the aeroplane on show may be the one just
// granted.
void Vehicle_selection::Locking() {
    Wallet wallet(prefs());
    for (int k = 1; k < garage::kAeroplaneCount; ++k) {
        const auto item = garage::for_sale(k);
        const bool due = wallet.coins_for_affordability() >= item->milestone_coins ||
                         wallet.watched_videos() >= item->milestone_videos;
        if (due && !wallet.milestone_granted(k)) {
            wallet.grant_aeroplane(k);
            Vehical_lock();
            wallet.mark_milestone_granted(k);
        }
    }
}

void Vehicle_selection::Detail() {
    const auto target = garage::bars(temp);
    if (!target) return;
    // Each frame closes a share of the gap: at 60 frames per second t is 5/60, about 0.083, so a
    // bar at 0.4 bound for 0.8 moves to about 0.433.
    const float t = static_cast<float>(time().delta_time()) * 5.0f;
    if (UiImage* s = speed.get())
        s->set_fill_amount(lerp_clamped(s->fill_amount(), target->speed, t));
    if (UiImage* h = handling.get())
        h->set_fill_amount(lerp_clamped(h->fill_amount(), target->handling, t));
    if (UiImage* b = brake.get())
        b->set_fill_amount(lerp_clamped(b->fill_amount(), target->brake, t));
}

void Vehicle_selection::Zoom() {
    Camera* cam = maincamera.get();
    if (!cam) return;
    // A toggle on the current view: wider than 40 degrees zooms in, 40 or less zooms out. Just one
    // of the two flags ends up set, and zoom_step does the moving.
    zoomin = cam->field_of_view > 40.0f;
    zoomout = !zoomin;
}

void Vehicle_selection::WatchVideoAdForFreeCar() {
    play(clickBtn);
    // The flags are written as a pair, one 1 and one 0, so that a choice left from an earlier
    // video does not stay set beside this one.
    prefs().set_int(prefkeys::AdForCar, 1);
    prefs().set_int(prefkeys::AdForCoins, 0);
    show_rewarded_video();
}

void Vehicle_selection::WatchVideoAdForFreeCoins() {
    play(clickBtn);
    prefs().set_int(prefkeys::AdForCar, 0);
    prefs().set_int(prefkeys::AdForCoins, 1);
    show_rewarded_video();
}

void Vehicle_selection::show_rewarded_video() {
    if (AdmobManager* ads = AdmobManager::instance) {
        ads->ShowRewardBasedVideo();
    } else {
        log().info("no ad manager; the rewarded video is left out");
    }
}

void Vehicle_selection::show_loading_advert(bool shown) {
    set_active(loading_advert_panel, shown);
}

void Vehicle_selection::GetRewardCash() {
    GetRewardCash(prefs());
}

void Vehicle_selection::GetRewardCash(Prefs& store) {
    Wallet(store).add_reward_video_coins();
}

// ---- Garage camera ----

void Vehicle_selection::orbit() {
    if (!CameraMovement) return;
    Camera* cam = maincamera.get();
    const float dt = static_cast<float>(time().delta_time());
    const auto& touches = input().touches();
    if (touches.size() == 1) {
        const Touch& touch = touches.front();
        // A finger held still changes nothing here, so the camera keeps turning at the last step
        // x.
        if (touch.phase == TouchPhase::Moved) {
            // A delta of 7 counts as 2, so with cameraRotateSpeed at 5 the step eases toward 10
            // degrees; a delta of -7 eases it toward -10.
            const float c = std::clamp(touch.delta.x, -2.0f, 2.0f);
            x = lerp_clamped(x, c * cameraRotateSpeed, dt * 3.0f);
            if (cam) {
                cam->field_of_view = std::clamp(cam->field_of_view, 50.0f, 60.0f);
                cam->field_of_view = lerp_clamped(cam->field_of_view, 50.0f, dt);
            }
        }
    } else {
        // With no finger, or with two or more, the camera drifts: the step settles at 5 x 0.02 =
        // 0.1 degrees a frame, a full turn in 3600 frames, or one minute at 60 frames per second.
        x = lerp_clamped(x, cameraRotateSpeed * 0.02f, dt * 3.0f);
        if (cam) cam->field_of_view = lerp_clamped(cam->field_of_view, 60.0f, dt);
    }
    // Turn about the vertical axis through the model, like a turntable seen from outside.
    const Vec3 pivot = player_lookat ? player_lookat->transform().position() : Vec3(0.0f);
    const Quat turn = glm::angleAxis(glm::radians(x), Vec3(0.0f, 1.0f, 0.0f));
    Transform& t = transform();
    // Position and rotation take the same turn, so the distance to the pivot and the angle at
    // which the camera sees it stay the same.
    t.set_position(pivot + turn * (t.position() - pivot));
    t.set_rotation(turn * t.rotation());
}

void Vehicle_selection::zoom_step() {
    Camera* cam = maincamera.get();
    if (!cam) return;
    const float t = static_cast<float>(time().delta_time()) * 1.2f;
    if (zoomin) {
        cam->field_of_view = lerp_clamped(cam->field_of_view, 38.0f, t);
        if (cam->field_of_view < 38.0f) zoomin = false;
    } else if (zoomout) {
        cam->field_of_view = lerp_clamped(cam->field_of_view, 60.0f, t);
        // Easing covers only part of the remaining way each frame and would not arrive at 60, so
        // anything above 59.5 counts as there.
        if (cam->field_of_view > 59.5f) zoomout = false;
    }
}

}  // namespace ondrivel
