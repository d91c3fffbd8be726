#pragma once
// The route of a computer-flown aeroplane (the rival, the president's aeroplane, the terrorist):
// hands the computer pilot one waypoint after the other, registers the aeroplane as the
// controller's watched Opponent on the escort and chase levels, and loses the race or the chase
// when the aeroplane reaches an end point first.
//
// Sits on the aeroplane's root object after its ComputerPilot, so its physics step sees the
// pilot's steering of the same step. Waypoints belong to the mission template, not to the
// aeroplane. Main thread; the advance lock is a named call on the game clock.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/object.h"

namespace ondrivel {

class AeroplaneRoute : public Behaviour<AeroplaneRoute> {
  public:
    AeroplaneRoute() : Behaviour(kFixedUpdate) {}

    static constexpr float kReachDistance = 200.0f;  // a waypoint counts as reached inside this
    static constexpr double kAdvanceLock = 5.0;      // seconds between two advances

    std::int32_t missionNo = 0;
    std::vector<Ref<GameObject>> waypoints;  // in flying order (template)
    std::int32_t CurrentWayPoint = 0;
    float distanceBtwAIagentandPosition = 0.0f;
    bool callonce = false;

    void awake() override;
    void start() override;
    void fixed_update() override;
    void on_trigger_enter(GameObject& other) override;
    void visit_refs(RefVisitor& v) override { v(waypoints); }

    void Next_Position();
    void BoolFalse() { callonce = false; }

  private:
    void aim_at(std::int32_t index);
    void clear_aim();
    // With --trace: a hand-over, the route's end, an end point entered and what it did.
    void trace(const std::string& kind, const std::string& details);
    std::string route_place() const;
};

}  // namespace ondrivel
