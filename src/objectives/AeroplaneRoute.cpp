/*
 * Leads a ComputerPilot along a list of waypoints. awake aims at the first one, and each physics
 * step measures the distance to the current one and calls Next_Position when it is near enough.
 * That moves the aim on and sets callonce, which holds back further advances until the delayed
 * BoolFalse clears it. start stores the level number, from which on_trigger_enter later decides
 * whether an end point ends the mission.
 */
#include "objectives/AeroplaneRoute.h"

#include <algorithm>

#include "mission/GameManager.h"
#include "mission/MissionCatalogue.h"
#include "platform/aircraft.h"
#include "platform/prefs.h"
#include "platform/trace.h"
#include "progress/PrefKeys.h"

namespace ondrivel {

// An index outside the list gives the pilot a null target, so awake can ask for waypoint 0 of an
// empty route.
void AeroplaneRoute::aim_at(std::int32_t index) {
    auto* pilot = game_object().get_component<ComputerPilot>();
    if (!pilot) return;
    const bool valid = index >= 0 && static_cast<std::size_t>(index) < waypoints.size();
    pilot->set_target(valid ? waypoints[static_cast<std::size_t>(index)].get() : nullptr);
}

void AeroplaneRoute::clear_aim() {
    if (auto* pilot = game_object().get_component<ComputerPilot>()) pilot->set_target(nullptr);
}

void AeroplaneRoute::trace(const std::string& kind, const std::string& details) {
    if (game_object().is_template()) return;
    if (Trace* t = engine().service<Trace>()) t->line(kind, details);
}

std::string AeroplaneRoute::route_place() const {
    return "index=" + std::to_string(CurrentWayPoint) + " of=" + std::to_string(waypoints.size());
}

void AeroplaneRoute::awake() {
    CurrentWayPoint = 0;
    aim_at(0);
    if (!waypoints.empty()) trace("waypoint", route_place());
}

void AeroplaneRoute::start() {
    // Stored ahead of the early returns, because on_trigger_enter needs it on race levels too.
    missionNo = prefs().get_int(prefkeys::CurrentLevel, 0);
    GameManager* gm = GameManager::Instance;
    if (!gm) return;
    const OpponentRole role = MissionCatalogue::opponent(missionNo);
    if (role != OpponentRole::Escort && role != OpponentRole::Chase) return;
    gm->Range = MissionCatalogue::find(missionNo)->leash_range;
    gm->Opponent = Ref<GameObject>(&game_object());
    if (GameObject* readout = gm->DistanceText.get()) readout->set_active(true);
    if (role == OpponentRole::Chase)
        if (GameObject* bar = gm->HealthBar.get()) bar->set_active(true);
    // Raised after Range and Opponent are filled in; BotPilot looks at Opponent only while this
    // flag is set.
    gm->StartCalculatingDistance = true;
}

void AeroplaneRoute::fixed_update() {
    if (waypoints.empty()) return;
    // CurrentWayPoint is public, so it is clamped before use: with 4 waypoints, 7 becomes 3 and -1
    // becomes 0.
    const auto index = static_cast<std::size_t>(std::clamp<std::int32_t>(
        CurrentWayPoint, 0, static_cast<std::int32_t>(waypoints.size()) - 1));
    GameObject* point = waypoints[index].get();
    if (!point) return;
    distanceBtwAIagentandPosition =
        glm::length(transform().position() - point->transform().position());
    // Without callonce, waypoints less than 200 units apart could be used up in successive physics
    // steps.
    if (distanceBtwAIagentandPosition < kReachDistance && !callonce) Next_Position();
}

void AeroplaneRoute::Next_Position() {
    // How near the waypoint just reached is: the hand-over's reason.
    const std::string reached = " reached=" + trace_number(distanceBtwAIagentandPosition, 1);
    // With 3 waypoints the index goes 0, 1, 2 and then stays at 2, where the aim is cleared
    // instead.
    if (CurrentWayPoint < static_cast<std::int32_t>(waypoints.size()) - 1) {
        ++CurrentWayPoint;
        aim_at(CurrentWayPoint);
        trace("waypoint", route_place() + reached);
    } else {
        clear_aim();
        trace("route-end", route_place() + reached);
    }
    callonce = true;
    invoke("BoolFalse", kAdvanceLock, [this] { BoolFalse(); });
}

void AeroplaneRoute::on_trigger_enter(GameObject& other) {
    if (!other.compare_tag("EndPoint")) return;
    const OpponentRole role = MissionCatalogue::opponent(missionNo);
    GameManager* gm = GameManager::Instance;
    const bool counts = role == OpponentRole::Race || role == OpponentRole::Chase;
    const bool open = gm && gm->MissionContinue;
    trace("end-point", "by=" + game_object().name() + " name=" + trace_quoted(other.name()) +
                           " rule=" +
                           (!counts ? "none"
                            : open  ? "fails"
                                    : "over"));
    if (!counts) return;
    if (!open) return;  // the mission has already ended
    // The cause goes in first, so it is already in place when the hit is handled.
    gm->set_failure_cause(role == OpponentRole::Race ? FailureCause::RivalFirst
                                                     : FailureCause::TargetEscaped);
    // Reported as a crash would be.
    gm->Player_Got_Hit();
}

}  // namespace ondrivel
