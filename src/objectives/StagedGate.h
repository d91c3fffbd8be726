#pragma once
// Drives a FlightCheckpoint from the chain item it stands for: the checkpoint wakes (grows and
// turns) when the chain reveals the item and is disabled (holds, then shrinks away) once the
// aeroplane has passed it. Until the chain gets to it, it waits dormant, so the course ahead
// stays in sight. The chain item keeps the trigger; the checkpoint is a separate object so that
// it outlives the item's hiding on the pass. Main thread, per frame.

#include "objectives/FlightCheckpoint.h"
#include "platform/object.h"

namespace ondrivel {

class StagedGate : public Behaviour<StagedGate> {
  public:
    StagedGate() : Behaviour(kUpdate) {}

    Ref<GameObject> item;  // the chain item (tag "ring") this checkpoint shows
    Ref<FlightCheckpoint> checkpoint;

    enum class Stage { Waiting, Open, Passed };
    Stage stage() const { return stage_; }

    void start() override;
    void update() override;
    void visit_refs(RefVisitor& v) override {
        v(item);
        v(checkpoint);
    }

  private:
    Stage stage_ = Stage::Waiting;
};

}  // namespace ondrivel
