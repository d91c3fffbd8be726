/*
 * Runs the mission scene: it builds the level, feeds the mission session and carries out what
 * mission events report. Clock ticks, distances, speed at rest and collisions go into session()
 * through thin forwarding methods, and on_mission_event turns events into HUD changes, effects,
 * payments and delayed calls. An ending such as a crash takes two steps, letting the camera settle
 * for 4 s before Mission_Failed reports the loss. The overlays share the clock scale, the master
 * volume and the mini-map, so whatever one of them stops it must also give back when it closes.
 */
#include "mission/GameManager.h"

#include <algorithm>
#include <cstdint>

#include "mission/MissionCatalogue.h"
#include "platform/app.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/settings.h"
#include "platform/time.h"
#include "platform/trace.h"
#include "progress/PrefKeys.h"
#include "progress/Wallet.h"

namespace ondrivel {

GameManager* GameManager::Instance = nullptr;

namespace {
constexpr double kBannerSeconds = 5.0;
}  // namespace

void GameManager::visit_refs(RefVisitor& v) {
    v(Stars);
    for (auto* r : {&GamePlay,      &MC_Panel,
                    &MF_Panel,      &RateUsPopUP,
                    &LoadingAdvert, &Loading,
                    &QuitPanel,     &PausePanel,
                    &MiniMap,       &InstructionText,
                    &AltiTag,       &Brake_Btn,
                    &Opponent,      &DistanceText,
                    &SpeedTag,      &beach_env,
                    &hills_Env,     &HealthBar,
                    &AdObject,      &mission_16_airport,
                    &ControlsHelp,  &Position_To_create_Player,
                    &CurrentPlane,  &MainCamera})
        v(*r);
    v(source);
    v(fill_Image);
    v(AltiTudeFillImg);
    v(SpeedFillImg);
    v(FuelConter);
    v(Altitude);
    v(SpeedText);
    v(cash_on_MC);
    v(FailureReason);
}

void GameManager::set_active(const Ref<GameObject>& o, bool on) {
    if (auto* obj = o.get()) obj->set_active(on);
}

// Looks at the object's own switch, not its parents', and counts a missing object as off. The
// overlay methods use it to tell which panel is open.
bool GameManager::active(const Ref<GameObject>& o) const {
    auto* obj = o.get();
    return obj && obj->active_self();
}

void GameManager::play(const AudioClipPtr& clip, float volume) {
    if (auto* s = source.get()) s->play_one_shot(clip, volume);
}

void GameManager::set_master_volume(float v) {
    if (auto* audio = engine().service<Audio>()) audio->set_master_volume(v);
}

// ---- creation and start --------------------------------------------------------------------

int GameManager::level_to_fly(Prefs& prefs) {
    const int stored = prefs.get_int(prefkeys::CurrentLevel, prefkeys::CurrentLevelDefault);
    // Only levels 1 to 20 have a mission; anything else would read outside the lists.
    return MissionCatalogue::valid_level(stored) ? stored : MissionCatalogue::kFirstLevel;
}

int GameManager::plane_to_fly(Prefs& prefs) {
    return prefs.get_int(prefkeys::PlayerNo, prefkeys::PlayerNoGameplayDefault);
}

void GameManager::awake() {
    prefs().set_int(prefkeys::MainMenu, 0);
    // An overlay may have left the clock stopped at 0 when this scene was loaded; the mission has
    // to start with it running.
    engine().time().set_time_scale(1.0);
    Instance = this;
    AdSceneHosts::of(engine()).register_host(AdScene::Gameplay, *this);

    CurrentLevelNumber = level_to_fly(prefs());
    if (const int stored = prefs().get_int(prefkeys::CurrentLevel, prefkeys::CurrentLevelDefault);
        stored != CurrentLevelNumber)
        log().warn("stored level " + std::to_string(stored) + " has no mission; flying level 1");
    const bool hills = MissionCatalogue::scenery(CurrentLevelNumber) == Scenery::Hills;
    set_active(hills_Env, hills);
    set_active(beach_env, !hills);
    mission_area = hills ? mission_area_hills : mission_area_beach;

    // Levels count from 1 and the template list from 0: level 7 is Missions[6].
    const std::size_t mission = static_cast<std::size_t>(CurrentLevelNumber - 1);
    if (mission < Missions.size() && Missions[mission]) {
        engine().instantiate(*Missions[mission]);
    } else {
        mission_error = mission < MissionErrors.size() && !MissionErrors[mission].empty()
                            ? MissionErrors[mission]
                            : "no mission template for level " + std::to_string(CurrentLevelNumber);
        log().error("level " + std::to_string(CurrentLevelNumber) +
                    " cannot start: " + mission_error);
        return;
    }

    // Searched after the mission is instantiated, so a spawn point that comes with the template
    // can be found.
    Position_To_create_Player = engine().find_with_tag("PTCP");
    PlayerNO = plane_to_fly(prefs());
    // A number outside the list or an empty slot falls back to aeroplane 0. The test that follows
    // is still needed, because the list may be empty or have nothing at 0.
    if (PlayerNO < 0 || static_cast<std::size_t>(PlayerNO) >= Player.size() ||
        !Player[static_cast<std::size_t>(PlayerNO)]) {
        log().warn("stored aeroplane " + std::to_string(PlayerNO) +
                   " does not exist; flying aeroplane 0");
        PlayerNO = 0;
    }
    if (Player.empty() || !Player[0]) {
        mission_error = "no aeroplane templates";
        log().error("level " + std::to_string(CurrentLevelNumber) +
                    " cannot start: " + mission_error);
        return;
    }
    // Without a spawn point the flight goes ahead from the world origin with no rotation; this is
    // logged, not treated as a failed load.
    GameObject* spawn = Position_To_create_Player.get();
    const Vec3 pos = spawn ? spawn->transform().position() : Vec3(0.0f);
    const Quat rot = spawn ? spawn->transform().rotation() : Quat(1, 0, 0, 0);
    if (!spawn)
        log().error("level " + std::to_string(CurrentLevelNumber) +
                    " has no spawn point tagged PTCP");
    CurrentPlane = engine().instantiate(*Player[static_cast<std::size_t>(PlayerNO)], pos, rot);
    publish_plane();

    MainCamera = find_follow_camera_object();
}

// Begins the flight in order: the briefing and LevelTime are set before the session begins, and
// the first tick comes a second later. When awake has left a mission_error, the player gets only
// the message, with no session and no clock.
void GameManager::start() {
    if (!mission_error.empty()) {
        SetInstructionText("This mission could not be loaded.");
        hud().show_unbuilt_mission();
        return;
    }
    GameStartMessage();
    session().begin(CurrentLevelNumber);
    // on_engine_cut cancels the clock by this name, so the two strings must stay the same.
    invoke_repeating("Timer_Start", 1.0, 1.0, [this] { Timer_Start(); });
    Sound_check();
    reset_plane_input();
    // HideControlsHelp writes the key, not the opening of the help, so leaving the game with the
    // help open shows it again on the next flight.
    if (controls_help_on_first_flight &&
        prefs().get_int(prefkeys::ControlsHelpSeen, prefkeys::ControlsHelpSeenDefault) == 0)
        ShowControlsHelp();
}

void GameManager::on_destroy() {
    if (Instance == this) Instance = nullptr;
    AdSceneHosts::of(engine()).unregister_host(AdScene::Gameplay, *this);
}

// The overlays mute the game; closing one gives back the volume the player had (sound off stays
// off), not full volume.
void GameManager::mute_for_overlay() {
    // With one of these panels open the volume is already the muted 0, and saving that would leave
    // the game silent after closing. For the same reason callers mute before they switch their own
    // panel on; the other way round, the volume would not be saved.
    if (!active(PausePanel) && !active(QuitPanel))
        if (auto* audio = engine().service<Audio>())
            volume_before_overlay_ = audio->master_volume();
    set_master_volume(0.0f);
}

void GameManager::unmute_after_overlay() {
    set_master_volume(volume_before_overlay_);
}

// Leaving the window mid-flight opens the pause panel, so the player comes back to a paused
// mission and resumes when ready.
void GameManager::on_app_pause(bool paused) {
    // The flight's HUD is up only while flying: the panels and the result screens hide it.
    if (paused && active(GamePlay)) Pause_Resume();
}

void GameManager::Sound_check() {
    const auto sound = prefs().get_int(prefkeys::Sound, prefkeys::SoundDefault);
    if (sound == 0)
        set_master_volume(0.0f);
    else if (sound == 1)
        set_master_volume(1.0f);
}

void GameManager::GameStartMessage() {
    const auto info = MissionCatalogue::find(CurrentLevelNumber);
    if (!info) return;
    LevelTime = info->time_limit;
    if (info->airport) set_active(mission_16_airport, true);
    SetInstructionText(info->briefing);
}

void GameManager::GameCompleteMessage() {
    const auto info = MissionCatalogue::find(CurrentLevelNumber);
    if (info && !info->completion.empty()) SetInstructionText(info->completion);
}

// ---- clock ---------------------------------------------------------------------------------

void GameManager::Timer_Start() {
    session().tick();
}

// ---- per frame -----------------------------------------------------------------------------

void GameManager::update() {
    // One branch takes the keys each frame, the first that matches: settings, then closing the
    // help, then opening it, then back and pause. The video count and the instruments below run
    // whichever it was.
    const Settings* settings = engine().service<Settings>();
    if (settings && settings->screen_open()) {
        // The settings screen over the pause panel takes the keys until it closes.
    } else if (active(ControlsHelp)) {
        // The help takes the keys while open: F1 or back closes it, and nothing else opens.
        if (input().pressed(Action::Help) || input().back_pressed()) HideControlsHelp();
    } else if (input().pressed(Action::Help) && (active(GamePlay) || active(PausePanel))) {
        ShowControlsHelp();
    } else {
        // Back closes the pause panel if that is open; otherwise Quit opens or closes its dialog,
        // except over a loading screen, the ad panel or a result panel.
        if (input().back_pressed()) {
            if (active(PausePanel)) {
                Pause_Resume();
            } else if (!active(LoadingAdvert) && !active(MF_Panel) && !active(MC_Panel) &&
                       !active(Loading)) {
                Quit();
            }
        }
        // Desktop players also expect a pause key; it only pauses or resumes, like the pause
        // button.
        if (input().pressed(Action::Pause) && !active(QuitPanel) &&
            (active(PausePanel) || active(GamePlay)))
            Pause_Resume();
    }
    // VideoUnlock is a message left in the store: 1 means one watched video still to be counted.
    // It is set back to 0 so that the next frame does not count the same video again.
    if (prefs().get_int(prefkeys::VideoUnlock, prefkeys::VideoUnlockDefault) == 1) {
        Wallet(prefs()).count_watched_video();
        prefs().flush();
        prefs().set_int(prefkeys::VideoUnlock, 0);
    }
    AltitudeCalculator();
    SpeedCalculator();
    if (ResetCamera) ease_camera_level();
    if (StartCalculatingDistance) DistanceCalculator();
    watch_out_of_fuel();
}

// Takes pitch and roll out of the camera while keeping its heading. Each call covers half the
// frame time as a share of what is left, about 0.8 percent at 60 frames per second, so the
// levelling is slow.
void GameManager::ease_camera_level() {
    GameObject* cam = MainCamera.get();
    if (!cam) return;
    const Quat from = cam->transform().rotation();
    const Vec3 e = euler_from_quat(from);
    const Quat level = quat_from_euler(Vec3(0.0f, e.y, 0.0f));
    const float t = std::clamp(0.5f * static_cast<float>(time().delta_time()), 0.0f, 1.0f);
    // A quaternion and its negative are the same rotation; taking the one on the same side as the
    // start gives the shorter way round. A straight blend of two unit quaternions loses length,
    // hence the normalising.
    cam->transform().set_rotation(
        glm::normalize(glm::lerp(from, glm::dot(from, level) < 0 ? -level : level, t)));
}

void GameManager::watch_out_of_fuel() {
    if (CurrentPlane) session().watch_rest(plane_body_speed(), time().delta_time());
}

// ---- instruments ---------------------------------------------------------------------------

void GameManager::AltitudeCalculator() {
    show_altitude(plane_altitude());
}
void GameManager::SpeedCalculator() {
    show_speed(plane_speed());
}

void GameManager::show_altitude(float a) {
    hud().show_altitude(a);
}
void GameManager::show_speed(float v) {
    hud().show_speed(v);
}

void GameManager::DistanceCalculator() {
    GameObject* plane = CurrentPlane.get();
    GameObject* other = Opponent.get();
    if (!plane || !other) return;  // the watched aeroplane went with its scene
    // Read before watch_distance so that the two readings tell whether this frame drained the
    // health. From 0.30 to 0.28 counts as a hit; 0.28 to 0.28 does not, and neither does 0.01 to
    // 0.
    const float before = session().target_health;
    session().watch_distance(
        glm::length(plane->transform().position() - other->transform().position()),
        time().delta_time());
    // The chased aeroplane is being hit while its bar drains: a line where that begins and ends
    // (an emptied bar ends it in the frame that wins the chase).
    const bool hit = session().target_health < before && session().target_health > 0.0f;
    if (hit == target_hit_) return;
    target_hit_ = hit;
    if (Trace* t = engine().service<Trace>())
        t->line("target-hit", std::string(hit ? "begins" : "ends") +
                                  " dist=" + trace_number(distance, 1) +
                                  " health=" + trace_number(session().target_health, 4));
}

// ---- banner and sounds ---------------------------------------------------------------------

void GameManager::SetInstructionText(const std::string& message) {
    hud().show_banner(message);
    // Earlier hides stay scheduled: a banner shown soon after another goes with the first's hide.
    invoke("InsOff", kBannerSeconds, [this] { InsOff(); });
}

void GameManager::InsOff() {
    hud().hide_banner();
}

void GameManager::PickUpSoundFunc() {
    play(pickupSound, 1.0f);
}
void GameManager::FailedSoundFunc() {
    play(failClicp, 1.0f);
}

// ---- endings -------------------------------------------------------------------------------

void GameManager::Mission_Complete() {
    // Only tells the session. Panels, coins and unlocks follow when the matching event reaches
    // on_mission_event; the other endings below work the same way.
    session().complete();
}

void GameManager::MCActiveLate() {
    session().show_success();
}

void GameManager::Mission_Failed() {
    session().fail();
}

void GameManager::Drop_in_Water() {
    session().splash();
}

void GameManager::Player_Got_Hit() {
    session().crash();
}

// Which fields are read depends on the kind: stars for Succeeded, cause for Crashed and Failed,
// and value as a distance for DistanceRead but as a health for TargetHealth. There is no default
// branch, so a new kind does nothing until it gets a case here.
void GameManager::on_mission_event(const MissionEvent& e) {
    using Kind = MissionEvent::Kind;
    switch (e.kind) {
        case Kind::FuelBurnt:
            hud().show_fuel(e);
            break;
        case Kind::EngineCut:
            on_engine_cut();
            break;
        case Kind::Completed:
            on_completed();
            break;
        case Kind::Succeeded:
            on_succeeded(e.stars);
            break;
        case Kind::Crashed:
            on_crashed(e.cause);
            break;
        case Kind::Splashed:
            on_splashed();
            break;
        case Kind::Failed:
            on_failed(e.cause);
            break;
        case Kind::DistanceRead:
            hud().show_distance(e.value);
            break;
        case Kind::LeashBroken:
            hud().hide_distance();
            break;
        case Kind::TargetHealth:
            hud().show_target_health(e.value);
            break;
    }
}

// Stops the ticks but not the watch for rest: update goes on calling watch_out_of_fuel, which does
// not depend on Timer_Start.
void GameManager::on_engine_cut() {
    cancel_invoke("Timer_Start");
    immobilise_plane();
    hud().show_engine_cut();
}

// First half of a win: the aeroplane is stopped and the camera let go at once, while the success
// panel waits 2 s for MCActiveLate.
void GameManager::on_completed() {
    hud().show_completed();
    HideMiniMap();
    immobilise_plane();
    set_follow_camera_enabled(false);
    invoke("MCActiveLate", 2.0, [this] { MCActiveLate(); });
    reset_plane_input();
    set_active(AdObject, true);
}

void GameManager::on_succeeded(int stars) {
    Stars_on_Complete_Mission(stars);
    hud().show_success_panel();
    GameCompleteMessage();
    unlock_next_level();
    // A won mission is the moment a player is most willing to rate the game.
    rateUspopUp();
}

// A star count worth no coins ends here, with nothing paid, shown or recorded. on_succeeded still
// opens the panel and unlocks the next level.
void GameManager::Stars_on_Complete_Mission(int stars) {
    const std::int32_t coins = MissionCatalogue::coins_for_stars(stars);
    if (coins == 0) return;
    pay_coins(coins);
    hud().show_stars(stars, coins);
    keep_best_stars(stars);
}

void GameManager::pay_coins(std::int32_t coins) {
    Wallet(prefs()).add_coins(coins);
}

void GameManager::keep_best_stars(int stars) {
    // The level's best, for its tile in the level selection: never lowered.
    Wallet(prefs()).record_stars(CurrentLevelNumber, stars);
}

void GameManager::unlock_next_level() {
    Wallet wallet(prefs());
    wallet.unlock_after(CurrentLevelNumber);
    hud().show_unlocked(wallet.levels_unlocked());
}

void GameManager::on_crashed(FailureCause cause) {
    // Only the aeroplane's own crash blows up: a rival or target at its end point ends the
    // mission the same way.
    if (cause == FailureCause::Crashed) {
        if (GameObject* plane = CurrentPlane.get(); plane && CrashExplosion)
            engine().instantiate(*CrashExplosion, plane->transform().position(), Quat(1, 0, 0, 0));
        play(crashSound, 1.0f);
    }
    set_plane_input_enabled(false);
    // The follow camera goes off before the easing starts, or both would steer the same camera.
    set_follow_camera_enabled(false);
    ResetCamera = true;
    invoke("Mission_Failed", 4.0, [this] { Mission_Failed(); });
    invoke("StopCameraReset", 4.0, [this] { StopCameraReset(); });
}

// Like a crash but slower: the drag of 5 brakes the aeroplane in the water, StopCameraReset comes
// at 5 s and the loss is reported at 6 s.
void GameManager::on_splashed() {
    if (GameObject* plane = CurrentPlane.get()) {
        if (WaterSplash)
            engine().instantiate(*WaterSplash, plane->transform().position(), Quat(1, 0, 0, 0));
    }
    set_plane_input_enabled(false);
    set_plane_drag(5.0f);
    set_follow_camera_enabled(false);
    ResetCamera = true;
    invoke("Mission_Failed", 6.0, [this] { Mission_Failed(); });
    invoke("StopCameraReset", 5.0, [this] { StopCameraReset(); });
}

void GameManager::on_failed(FailureCause cause) {
    hud().show_failure(cause);
    HideMiniMap();
    reset_plane_input();
    immobilise_plane();
    set_active(AdObject, true);
}

// ---- overlays and transitions --------------------------------------------------------------

void GameManager::Pause_Resume() {
    // The panel itself is the state: open means resume, closed means pause, so the pause key, the
    // back key and on_app_pause can share this method.
    if (active(PausePanel)) {
        engine().time().set_time_scale(1.0);
        unmute_after_overlay();
        set_active(PausePanel, false);
        set_active(GamePlay, true);
        set_active(AdObject, false);
        ShowMiniMap();
    } else {
        // The map's canvas draws above the panels: it goes while the game is paused.
        HideMiniMap();
        engine().time().set_time_scale(0.0);
        mute_for_overlay();
        set_active(PausePanel, true);
        set_active(GamePlay, false);
        set_active(AdObject, true);
    }
    play(button_sound, 1.0f);
}

void GameManager::ShowControlsHelp() {
    // A second opening would save the muted 0 as the volume to restore, since mute_for_overlay
    // looks only at the pause and quit panels.
    if (!ControlsHelp || active(ControlsHelp)) return;
    help_over_pause_ = active(PausePanel);
    // Over the pause panel the clock is stopped and the volume saved already; restoring them when
    // the help closes would end the pause underneath.
    if (!help_over_pause_) {
        engine().time().set_time_scale(0.0);
        mute_for_overlay();
        set_active(GamePlay, false);
    }
    // The mini-map's canvas draws above the panels.
    GameObject* map = MiniMap.get();
    Canvas* map_canvas = map && map->child(1) ? map->child(1)->get_component<Canvas>() : nullptr;
    // Remembers whether the map was showing, so that closing the help does not bring it up over a
    // pause panel that had hidden it.
    help_hid_minimap_ = map_canvas && map_canvas->enabled();
    if (help_hid_minimap_) HideMiniMap();
    set_active(ControlsHelp, true);
}

void GameManager::HideControlsHelp() {
    if (!active(ControlsHelp)) return;
    set_active(ControlsHelp, false);
    prefs().set_int(prefkeys::ControlsHelpSeen, 1);
    if (help_hid_minimap_) ShowMiniMap();
    if (!help_over_pause_) {
        engine().time().set_time_scale(1.0);
        unmute_after_overlay();
        set_active(GamePlay, true);
    }
    play(button_sound, 0.7f);
}

void GameManager::Quit() {
    if (active(QuitPanel)) {
        engine().time().set_time_scale(1.0);
        unmute_after_overlay();
        set_active(QuitPanel, false);
        set_active(GamePlay, true);
        ShowMiniMap();
    } else {
        HideMiniMap();
        engine().time().set_time_scale(0.0);
        mute_for_overlay();
        set_active(QuitPanel, true);
        set_active(GamePlay, false);
    }
    play(button_sound, 0.7f);
}

void GameManager::Quit_Yes() {
    play(button_sound, 0.7f);
    app().quit();
}

void GameManager::Home() {
    // Resuming first gives back the clock and the volume, which the pause had set to 0, before the
    // menu scene loads.
    if (active(PausePanel)) Pause_Resume();
    set_active(Loading, true);
    engine().load_scene(1);
}

void GameManager::NextMission() {
    set_active(Loading, true);
    // After level 7 the key holds 8, which the new scene's awake reads. After the last level the
    // key is not changed, so the same mission is flown again.
    if (CurrentLevelNumber != MissionCatalogue::kLastLevel)
        prefs().set_int(prefkeys::CurrentLevel, CurrentLevelNumber + 1);
    engine().load_scene(2);
}

void GameManager::RestartMission() {
    set_active(Loading, true);
    if (active(PausePanel)) Pause_Resume();
    engine().load_scene(2);
}

// FuelTank holds this prompt's counter, not fuel. From 0, four wins store 1 to 4; the fifth makes
// 5, shows the prompt and starts again from 0. The value 10, written by Rate_us, stops both the
// counting and the prompt.
void GameManager::rateUspopUp() {
    auto count = prefs().get_int(prefkeys::FuelTank, prefkeys::FuelTankDefault);
    if (count != 10) prefs().set_int(prefkeys::FuelTank, saturating_add(count, 1));
    count = prefs().get_int(prefkeys::FuelTank, prefkeys::FuelTankDefault);
    if (count >= 5 && count != 10) {
        set_active(RateUsPopUP, true);
        prefs().set_int(prefkeys::FuelTank, 0);
    }
}

void GameManager::Rate_us() {
    if (active(RateUsPopUP)) set_active(RateUsPopUP, false);
    play(button_sound, 0.7f);
    prefs().set_int(prefkeys::FuelTank, 10);
    if (!store_url.empty()) app().open_url(store_url);
}

// Leaves the counter alone: it went back to 0 when the prompt was shown, so the next one comes
// five wins later.
void GameManager::rateUspopUp_close() {
    set_active(RateUsPopUP, false);
}

// Switches only the canvas on child 1, so the mini-map object itself stays active while the map is
// hidden.
void GameManager::ShowMiniMap() {
    if (GameObject* map = MiniMap.get())
        if (GameObject* canvas = map->child(1))
            if (auto* c = canvas->get_component<Canvas>()) c->set_enabled(true);
}

void GameManager::HideMiniMap() {
    if (GameObject* map = MiniMap.get())
        if (GameObject* canvas = map->child(1))
            if (auto* c = canvas->get_component<Canvas>()) c->set_enabled(false);
}

void GameManager::WatchVideoAdForFreeCar() {
    prefs().set_int(prefkeys::AdForCar, 1);
}

void GameManager::show_loading_advert(bool shown) {
    set_active(LoadingAdvert, shown);
}

void GameManager::grant_reward_coins() {
    Wallet(prefs()).add_reward_video_coins();
}

}  // namespace ondrivel
