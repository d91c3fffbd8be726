/*
 * Runs one mission as flags and counters that its owner advances, reporting each step through
 * on_mission_event. Success, crash and splash end in two stages: the first call closes
 * MissionContinue and marks a result pending, and a later show_success() or fail() sets the
 * outcome. A broken leash or a rest without fuel calls fail() directly. Events are delivered
 * synchronously, so fields a handler should see must be set before the event goes out.
 */
#include "mission/MissionSession.h"

#include <algorithm>
#include <cmath>

#include "mission/ReadoutFormat.h"

namespace ondrivel {

namespace {
// A gauge or bar holds 0 to 1, as the image showing it does, so the rules read what is shown.
float bar_fill(float fill) {
    // NaN is tested first because std::clamp would pass it through, its comparisons all being
    // false.
    return std::isnan(fill) ? 0.0f : std::clamp(fill, 0.0f, 1.0f);
}
}  // namespace

void MissionSession::emit(MissionEvent::Kind kind) {
    MissionEvent event;
    event.kind = kind;
    event.cause = failure_cause;
    on_mission_event(event);
}

void MissionSession::begin(std::int32_t level) {
    level_ = level;
    role_ = MissionCatalogue::opponent(level);
    // LevelTime must be set before this call; 4 seconds give 0.25 of the gauge per tick.
    ValueToMinus = 1.0f / static_cast<float>(LevelTime);
    once = false;
    MissionContinue = true;
}

void MissionSession::tick() {
    if (outcome_ != MissionOutcome::Running) return;
    // Tested before the decrement, so the cut comes one tick after the last fuel burns: from 2
    // seconds, two ticks leave 0.5 and 0, and the third cuts the engine.
    if (LevelTime <= 0) {
        // No failure: the aeroplane glides without power until it lands, crashes or splashes.
        fuel_fill = 0.0f;
        engine_cut = true;
        emit(MissionEvent::Kind::EngineCut);
        return;
    }
    --LevelTime;
    fuel_fill = bar_fill(fuel_fill - ValueToMinus);
    MissionEvent event;
    event.kind = MissionEvent::Kind::FuelBurnt;
    event.value = fuel_fill;
    event.readout = format00(fuel_fill * 100.0f);
    event.above_reserve = fuel_fill > kReserve;
    // With 4 seconds the fill goes 0.75, 0.5, 0.25, 0, and the warning comes on the fourth tick.
    if (!event.above_reserve && !once) {
        event.low_fuel_warning = true;
        once = true;
    }
    on_mission_event(event);
}

void MissionSession::complete() {
    if (!MissionContinue) return;
    // Closed before the event, so a handler that calls back in finds the mission already closed.
    MissionContinue = false;
    success_pending_ = true;
    emit(MissionEvent::Kind::Completed);
}

void MissionSession::show_success() {
    if (!success_pending_) return;
    success_pending_ = false;
    outcome_ = MissionOutcome::Succeeded;
    MissionEvent event;
    event.kind = MissionEvent::Kind::Succeeded;
    // The stars use the fuel and greatest distance as they stand now, not as they stood at
    // complete().
    event.stars = MissionCatalogue::stars(level_, fuel_fill, MaxDistance);
    on_mission_event(event);
    StartCalculatingDistance = false;
}

void MissionSession::fail() {
    failure_pending_ = false;
    outcome_ = MissionOutcome::Failed;
    emit(MissionEvent::Kind::Failed);
}

void MissionSession::crash() {
    close_with_failure_due(FailureCause::Crashed, MissionEvent::Kind::Crashed);
}

void MissionSession::splash() {
    close_with_failure_due(FailureCause::Water, MissionEvent::Kind::Splashed);
}

void MissionSession::close_with_failure_due(FailureCause cause, MissionEvent::Kind kind) {
    if (!MissionContinue) return;
    MissionContinue = false;
    // Set before emit(), which copies the cause into the event.
    set_failure_cause(cause);
    failure_pending_ = true;
    emit(kind);
}

void MissionSession::set_failure_cause(FailureCause cause) {
    if (failure_cause == FailureCause::None) failure_cause = cause;
}

void MissionSession::watch_distance(float world_units, double seconds) {
    distance = world_units;
    MissionEvent read;
    read.kind = MissionEvent::Kind::DistanceRead;
    read.value = distance;
    on_mission_event(read);
    // Updated after the DistanceRead event, so its handler still sees the previous maximum.
    if (MaxDistance < distance) MaxDistance = distance;
    if (distance > Range) {
        // Lost at once, and the mission stays open: a later crash or success still counts.
        set_failure_cause(FailureCause::TooFar);
        fail();
        StartCalculatingDistance = false;
        emit(MissionEvent::Kind::LeashBroken);
    }
    if (role_ != OpponentRole::Chase) return;
    if (distance < MissionCatalogue::kChaseDrainRange) {
        // Scaled by game time, so the drain does not depend on frame rate: 0.05 s counts as three
        // sixtieths.
        const float drain =
            MissionCatalogue::kChaseDrainPer60th * 60.0f * static_cast<float>(seconds);
        target_health = bar_fill(target_health - drain);
        MissionEvent drained;
        drained.kind = MissionEvent::Kind::TargetHealth;
        drained.value = target_health;
        on_mission_event(drained);
    }
    if (target_health <= 0.0f) complete();
}

void MissionSession::watch_rest(float speed, double seconds) {
    // A bay wins at parking speed, so an aeroplane standing still here is outside every bay.
    if (!engine_cut || !MissionContinue) return;
    if (speed >= kRestSpeed) {
        // The rest must be unbroken: one frame at 0.5 or faster starts the count again.
        rest_seconds_ = 0.0;
        return;
    }
    rest_seconds_ += seconds;
    if (rest_seconds_ >= kOutOfFuelRestSeconds) {
        set_failure_cause(FailureCause::OutOfFuel);
        // fail() does not close the mission, so without this line the failure would repeat every
        // frame.
        MissionContinue = false;
        fail();
    }
}

}  // namespace ondrivel
