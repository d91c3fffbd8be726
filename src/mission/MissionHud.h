#pragma once
// How the mission looks: puts the mission session's events and the instruments' readings on
// the gameplay scene's labels, bars, markers, star pictures and result panels (the objects the
// scene builder gave GameManager), and tells the observer (GameManager::on_event) what it
// shows, which is the sim's transcript.
//
// A view over the controller, made where it is used: it keeps nothing of its own and decides
// nothing; every number and every choice comes from the session or the controller. Main
// thread only. The banners it shows go through GameManager::SetInstructionText, whose hide is
// a named call on the controller.

#include <cstdint>
#include <string>

#include "mission/FailureCause.h"
#include "mission/MissionSession.h"
#include "platform/object.h"

namespace ondrivel {

class GameManager;

class MissionHud {
  public:
    explicit MissionHud(GameManager& gm) : gm_(gm) {}

    // Altitude above the ground in world units; forward speed in world units per second.
    void show_altitude(float altitude);
    void show_speed(float speed);

    // A tick of the fuel clock: the gauge, its counter, their colours and the warning.
    void show_fuel(const MissionEvent& tick);
    void show_engine_cut();
    void show_completed();
    // The success panel's result: one of the star pictures and the coins won.
    void show_stars(int stars, std::int32_t coins);
    void show_success_panel();
    void show_unlocked(std::int32_t level_unlocked);
    // The failure panel with its line saying why, and the failure banner.
    void show_failure(FailureCause cause);
    // The failure panel, with no result, for a mission that could not be built.
    void show_unbuilt_mission();

    // The instruction banner: shows it (hiding is the controller's named call).
    void show_banner(const std::string& message);
    void hide_banner();

    void show_distance(float world_units);
    void hide_distance();
    // The chased aeroplane's bar, 0-1.
    void show_target_health(float fill);

  private:
    void show_result_panel(const Ref<GameObject>& panel, const char* name);
    void note(const std::string& kind, const std::string& details = "");
    GameManager& gm_;
};

}  // namespace ondrivel
