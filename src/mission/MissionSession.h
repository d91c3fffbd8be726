#pragma once
// A mission's rules apart from its screen: the clock that doubles as the fuel gauge, the
// low-fuel warning, the engine cut, the ways a mission ends (success, crash, water, the leash
// to the escorted or chased aeroplane, the chase won) with the cause of a failure, and the mend
// for the one mission that could otherwise never end (at rest after the engine cut: out of
// fuel). Flying far away loses nothing: the world has no edge, and a glide ends on land or water.
//
// A plain state machine: no engine object, no UI, no clock of its own. Its owner calls tick()
// once a second of game time, the endings when they happen or come due, and the watches each
// frame with the aeroplane's readings; every change the owner must show or act on is reported,
// in order and at once, through on_mission_event. Delays (the success panel 2 s after success,
// the failure 4 or 6 s after a crash or a splash) are the owner's to schedule.
//
// Its fields are open: the game's mission controller shows them as its own under these names,
// and the objective components set the leash through it.

#include <cstdint>
#include <string>

#include "mission/FailureCause.h"
#include "mission/MissionCatalogue.h"
#include "platform/math.h"

namespace ondrivel {

// Which result has been shown: none yet, or the latest panel (a failure by the leash can be
// followed by a success, and a failure can come on top of a success).
enum class MissionOutcome { Running, Succeeded, Failed };

struct MissionEvent {
    enum class Kind {
        FuelBurnt,     // a tick burnt a second of fuel
        EngineCut,     // a tick found the fuel gone: the engine is cut and the clock stops
        Completed,     // the objective was met: the success panel is due
        Succeeded,     // the success panel opens
        Crashed,       // a crash (or a rival or target at its end point): the failure is due
        Splashed,      // a water landing: the failure is due
        Failed,        // the failure panel opens
        DistanceRead,  // the leash was measured
        LeashBroken,   // the leash was broken: the distance is no longer watched
        TargetHealth,  // the chased aeroplane's bar drained
    };
    Kind kind = Kind::FuelBurnt;
    // FuelBurnt: the gauge's fill (0-1); DistanceRead: world units; TargetHealth: the bar's
    // fill (0-1).
    float value = 0.0f;
    std::string readout;            // FuelBurnt: the fuel counter's text, the fill in percent
    bool above_reserve = false;     // FuelBurnt: the fill is above the low-fuel reserve
    bool low_fuel_warning = false;  // FuelBurnt: the warning, on the first tick at or below it
    int stars = 0;                  // Succeeded
    FailureCause cause = FailureCause::None;  // Crashed, Splashed, Failed: the cause so far
};

class MissionSession {
  public:
    static constexpr float kReserve = 0.2f;               // gauge fill of the low-fuel warning
    static constexpr double kOutOfFuelRestSeconds = 3.0;  // at rest after the engine cut
    static constexpr float kRestSpeed = 0.5f;             // world units per second

    virtual ~MissionSession() = default;

    std::int32_t LevelTime = 0;  // whole seconds of fuel left
    float ValueToMinus = 0.0f;   // gauge fill burnt per tick
    bool once = false;           // the low-fuel warning has been given
    // Open for success, crash and water; each of them closes it. A failure alone does not.
    bool MissionContinue = false;
    bool StartCalculatingDistance = false;  // the leash is watched each frame
    float distance = 0.0f;                  // world units to the other aeroplane, last watched
    float MaxDistance = 0.0f;               // world units, the largest distance watched
    float Range = 0.0f;                     // world units; beyond it the mission fails
    FailureCause failure_cause = FailureCause::None;
    bool engine_cut = false;     // the fuel ran out and the engine was cut
    float fuel_fill = 1.0f;      // the fuel gauge, 0-1; it decides the stars on most levels
    float target_health = 1.0f;  // the chased aeroplane's bar, 0-1; empty wins a chase

    // Opens the mission of `level` with the fuel LevelTime holds: each tick burns 1/LevelTime
    // of the gauge.
    void begin(std::int32_t level);
    // One second of game time. Does nothing while a result is shown.
    void tick();
    // The objective was met. Only while the mission is open, so success pays once.
    void complete();
    // The success panel, due after complete(): the stars by the level's rule.
    void show_success();
    // The failure panel, now. Neither needs nor closes an open mission.
    void fail();
    // A crash; the failure is due. Only while the mission is open.
    void crash();
    // A water landing; the failure is due. Only while the mission is open.
    void splash();
    // Why the mission is being lost; only the first cause of a mission is kept.
    void set_failure_cause(FailureCause cause);

    // Each frame while StartCalculatingDistance: the distance to the other aeroplane and the
    // frame's game seconds (the chase bar drains by game time).
    void watch_distance(float world_units, double seconds);
    // Each frame: the aeroplane's speed in any direction and the frame's game seconds; after
    // the engine cut an aeroplane at rest for long enough is out of fuel.
    void watch_rest(float speed, double seconds);

    MissionOutcome outcome() const { return outcome_; }
    bool success_pending() const { return success_pending_; }
    bool failure_pending() const { return failure_pending_; }

  protected:
    // Called inside the operation that causes the event, before it returns.
    virtual void on_mission_event(const MissionEvent& event) = 0;

  private:
    void emit(MissionEvent::Kind kind);
    // A crash or a splash: closes the open mission, the failure to come later.
    void close_with_failure_due(FailureCause cause, MissionEvent::Kind kind);
    std::int32_t level_ = 0;
    OpponentRole role_ = OpponentRole::None;
    MissionOutcome outcome_ = MissionOutcome::Running;
    bool success_pending_ = false;
    bool failure_pending_ = false;
    double rest_seconds_ = 0.0;
};

}  // namespace ondrivel
