#include "scenes/ending_hud.h"

#include "aircraft/watch_camera.h"
#include "mission/FailureCause.h"

namespace ondrivel {

namespace {

// Every graphic at or under `o` stops drawing; the objects keep their active flags, which are
// the rules' to set.
void hide_graphics(GameObject& o) {
    for (auto* g : o.get_components<Graphic>()) g->set_enabled(false);
    for (const auto& c : o.children()) hide_graphics(*c);
}

}  // namespace

void EndingHud::update() {
    GameManager* g = gm.get();
    if (shown_ || !g || g->MissionContinue || !g->session().failure_pending()) return;
    shown_ = true;
    for (auto& r : readouts)
        if (GameObject* o = r.get()) hide_graphics(*o);
    if (Text* line = status.get()) {
        const char* said = failure_cause_text(g->failure_cause);
        line->text = *said ? said : failure_cause_text(FailureCause::Crashed);
        line->game_object().set_active(true);
    }
    if (auto* watch = engine().find_component<WatchCamera>(); watch && !watch->subject())
        watch->watch(g->CurrentPlane.get());
}

}  // namespace ondrivel
