#pragma once
// A notice over every scene while the player's progress cannot be saved (a full or read-only
// disk): the persistent object "SaveNotice" reads "Progress could not be saved: <reason>" and
// stays until a commit succeeds. Main thread; it reads the store's state once a frame, so it
// shows from the frame after the failed commit.

#include "engine/pref_store.h"
#include "platform/object.h"

namespace ondrivel {

class SaveNotice : public Behaviour<SaveNotice> {
  public:
    SaveNotice() : Behaviour(kUpdate) {}

    const PrefStore* store = nullptr;
    Ref<GameObject> notice;  // shown while saving fails
    void update() override;
};

// Builds the notice's canvas in the persistent set; `store` must outlive the engine's scenes.
void build_save_notice(Engine& engine, const PrefStore& store);

}  // namespace ondrivel
