#pragma once
// The ghost of the level's best run: a translucent copy of the aeroplane it was flown in,
// flying the path its replay keeps (engine/replay_file.h) beside the player, second for second
// of game time from the start of the flight, and gone once that run had ended. It is only
// drawn: no body, no collider, no tag, nothing the mission or the transcript could meet.
// The player's "ghost" setting turns it off.
//
// Built with the gameplay scene; main thread, late step.

#include <memory>
#include <vector>

#include "engine/replay_file.h"
#include "platform/engine.h"

namespace ondrivel {

class GameManager;

class GhostFlight : public Behaviour<GhostFlight> {
  public:
    GhostFlight() : Behaviour(kLateUpdate) {}

    std::shared_ptr<const Replay> run;
    // Seconds after its last sample that the ghost stays before it goes.
    float linger = 1.0f;

    void awake() override;
    void late_update() override;

  private:
    double started_ = 0.0;
};

// Adds the ghost of the best run of the level `gm` will fly, when the player has one and
// wants it; null otherwise.
GameObject* build_ghost(Engine& engine, GameManager& gm);

}  // namespace ondrivel
