/*
 * Walks the course one item at a time. start leaves only item 0 showing; ring_pass hides the ring
 * flown through, raises the engine's shared counter and has Active_Next show the item at that
 * index. update compares the same counter with the level's ring target and reports the win, so
 * reveal and win both depend on one raise per pass.
 */
#include "objectives/CheckPoint.h"

#include "mission/GameManager.h"
#include "mission/MissionCatalogue.h"

namespace ondrivel {

namespace {
struct ChainState {
    int counter = 0;
};
}  // namespace

int& CheckPoint::CheckPointCounter(Engine& engine) {
    return engine.state<ChainState>().counter;
}

void CheckPoint::start() {
    for (std::size_t i = 0; i < checkPointObjects.size(); ++i)
        if (auto* item = checkPointObjects[i].get()) item->set_active(i == 0);
    CheckPointCounter(engine()) = 0;
    lastone = false;
}

void CheckPoint::Active_Next() {
    // Once the item named "Last" has been shown, nothing more is revealed until start runs again.
    if (lastone) return;
    const int next = CheckPointCounter(engine());
    if (next < 0 || static_cast<std::size_t>(next) >= checkPointObjects.size()) return;
    GameObject* item = checkPointObjects[static_cast<std::size_t>(next)].get();
    if (!item) return;
    item->set_active(true);
    GameManager* gm = GameManager::Instance;
    if (item->name() == "SSR") {
        if (gm) gm->SetInstructionText("Be careful! Sharp turn to the right.");
    } else if (item->name() == "SSL") {
        if (gm) gm->SetInstructionText("Be careful! Sharp turn to the left.");
    } else if (item->name() == "Last") {
        lastone = true;
        if (gm) gm->SetInstructionText("Please slow down your speed for safe landing.");
    }
}

void CheckPoint::ring_pass(CheckPoint* chain, GameObject& ring) {
    GameManager* gm = GameManager::Instance;
    if (gm) gm->PickUpSoundFunc();
    ring.set_active(false);
    int& counter = CheckPointCounter(*ring.engine());
    // Raised before Active_Next, which uses it as an index: after the first pass it is 1, so item
    // 1 appears.
    ++counter;
    if (chain) chain->Active_Next();
    if (counter == 1 && gm) gm->SetInstructionText("Well Done Captain! You are on right way.");
}

void CheckPoint::update() {
    GameManager* gm = GameManager::Instance;
    if (!gm) return;
    const int target = MissionCatalogue::ring_target(gm->CurrentLevelNumber);
    // Druvowin latches the win, because the counter can stay equal to the target for many frames.
    if (target > 0 && CheckPointCounter(engine()) == target && !Druvowin) {
        gm->Mission_Complete();
        Druvowin = true;
    }
}

void disapearRing::on_trigger_enter(GameObject& other) {
    if (other.compare_tag("plane")) game_object().set_active(false);
}

}  // namespace ondrivel
