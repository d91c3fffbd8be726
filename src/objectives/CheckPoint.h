#pragma once
// The checkpoint chain of a mission template: only the next gate or ring is shown; passing one
// reveals the one after, with a banner before sharp turns ("SSR", "SSL") and before the landing
// ("Last"). On ring-course levels passing the level's number of rings wins the mission.
// The pass is detected by the aeroplane's zone component (parkPlane), which calls ring_pass.

#include <vector>

#include "platform/object.h"

namespace ondrivel {

class CheckPoint : public Behaviour<CheckPoint> {
  public:
    CheckPoint() : Behaviour(kUpdate) {}

    std::vector<Ref<GameObject>> checkPointObjects;  // in flying order, each tagged "ring"
    // Items passed in this scene; also the index of the next item to reveal. Class-wide: shared
    // by every chain of an engine (the engine keeps it, not the process), reset by each chain's
    // start.
    static int& CheckPointCounter(Engine& engine);
    bool lastone = false;
    bool Druvowin = false;

    void start() override;
    void update() override;
    void visit_refs(RefVisitor& v) override { v(checkPointObjects); }

    void Active_Next();
    // The aeroplane entered `ring`: sound, ring hidden, counter raised, next item revealed.
    // `chain` may be null on a level without one.
    static void ring_pass(CheckPoint* chain, GameObject& ring);
};

// Vanishes, with its children, as soon as an aeroplane (tag "plane") flies into it.
class disapearRing : public Behaviour<disapearRing> {
  public:
    void on_trigger_enter(GameObject& other) override;
};

}  // namespace ondrivel
