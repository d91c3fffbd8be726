/*
 * Builds a hidden banner on a canvas kept across scene loads, then polls the store once a frame
 * and shows the banner with the reason while there is a save problem.
 */
#include "scenes/save_notice.h"

#include "platform/engine.h"
#include "platform/ui.h"
#include "ui/theme.h"

namespace ondrivel {

void SaveNotice::update() {
    GameObject* panel = notice.get();
    if (!store || !panel) return;
    const std::string& problem = store->save_problem();
    if (problem.empty()) {
        if (panel->active_self()) panel->set_active(false);
        return;
    }
    // The text is brought up to date before the panel is switched on, so the notice does not
    // appear with an earlier reason.
    if (auto* label = panel->get_component_in_children<Text>(true)) {
        const std::string text = "Progress could not be saved: " + problem;
        if (label->text != text) label->text = text;
    }
    if (!panel->active_self()) panel->set_active(true);
}

void build_save_notice(Engine& engine, const PrefStore& store) {
    // Above every scene's canvases, and it takes no presses: the game stays playable under it.
    GameObject& root = ui::canvas(engine, "SaveNoticeCanvas", 1000);
    GameObject& panel = ui::image(root, "SaveNotice", Vec2(0.5f, 1.0f), Vec2(0.0f, -44.0f),
                                  Vec2(980.0f, 56.0f), theme::kErrorNotice);
    if (auto* g = panel.get_component<UiImage>()) g->raycast_target = false;
    GameObject& text =
        ui::label(panel, "Text", "", Vec2(0.5f, 0.5f), Vec2(0.0f), Vec2(940.0f, 48.0f), 24.0f);
    if (auto* t = text.get_component<Text>()) {
        t->raycast_target = false;
        t->best_fit = true;
    }
    panel.set_active(false);
    // The component goes on the canvas root, which stays active, and not on the panel it has to
    // switch back on.
    auto& notice = root.add_component<SaveNotice>();
    notice.store = &store;
    notice.notice = panel;
    engine.keep_across_loads(root);
}

}  // namespace ondrivel
