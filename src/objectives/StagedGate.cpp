#include "objectives/StagedGate.h"

namespace ondrivel {

void StagedGate::start() {
    stage_ = Stage::Waiting;
    if (FlightCheckpoint* cp = checkpoint.get()) cp->SetNextState(true);
}

void StagedGate::update() {
    FlightCheckpoint* cp = checkpoint.get();
    GameObject* gate = item.get();
    if (!cp) return;
    // A chain item that went with its scene counts as passed.
    const bool shown = gate && gate->active_self();
    if (stage_ == Stage::Waiting && shown) {
        cp->SetNextState(false);
        stage_ = Stage::Open;
    } else if (stage_ == Stage::Open && !shown) {
        cp->SetNextState(false);
        stage_ = Stage::Passed;
    }
}

}  // namespace ondrivel
