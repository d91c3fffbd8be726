#include "frontend/StartScene.h"

#include <algorithm>
#include <limits>

#include "platform/app.h"
#include "platform/engine.h"
#include "platform/prefs.h"
#include "progress/PrefKeys.h"

namespace ondrivel {

void StartScene::visit_refs(RefVisitor& v) {
    v(LoadingPanel);
    v(starPanel);
    v(thankyouPanel);
    v(starImage);
}

void StartScene::set_active(const Ref<GameObject>& object, bool active) {
    if (GameObject* o = object.get()) o->set_active(active);
}

void StartScene::start() {
    const std::int32_t review = prefs().get_int(prefkeys::Review, prefkeys::ReviewDefault);
    if (review == 1) {
        set_active(starPanel, true);
        for (std::size_t i = 0; i < 5 && i < starImage.size(); ++i) set_active(starImage[i], false);
        return;  // the player's tap decides what follows
    }
    schedule_menu(2.0);
    // An edited store may hold the largest integer; the counter then stays put.
    if (review < std::numeric_limits<std::int32_t>::max())
        prefs().set_int(prefkeys::Review, review + 1);
}

void StartScene::schedule_menu(double seconds) {
    set_active(LoadingPanel, false);
    invoke("LoadNextScene", seconds, [this] { LoadNextScene(); });
}

void StartScene::Stars(int star) {
    startcOUNT = star;
    const int lit =
        std::clamp(star, 0, static_cast<int>(std::min<std::size_t>(5, starImage.size())));
    for (int i = 0; i < lit; ++i) set_active(starImage[static_cast<std::size_t>(i)], true);
    if (star >= 1 && star <= 3) {
        invoke("CancelRate", 0.5, [this] { CancelRate(); });
    } else if (star == 4 || star == 5) {
        invoke("OkThanks", 1.0, [this] { OkThanks(); });
    }
}

void StartScene::CancelRate() {
    set_active(starPanel, false);
    set_active(thankyouPanel, true);
    invoke("OffThanks", 1.0, [this] { OffThanks(); });
    prefs().set_int(prefkeys::Review, 0);
    schedule_menu(2.0);
}

void StartScene::OkThanks() {
    set_active(starPanel, false);
    // The count of the latest tap: a low tap after a high one keeps the player off the store.
    if (startcOUNT > 3) callForReview();
    set_active(thankyouPanel, false);
}

void StartScene::callForReview() {
    schedule_menu(1.4);
    prefs().set_int(prefkeys::Review, 5);
    RateUs();
}

void StartScene::OffStar_Panel() {
    set_active(starPanel, false);
    prefs().set_int(prefkeys::Review, 5);
}

void StartScene::RatePanel() {
    set_active(starPanel, false);
    set_active(thankyouPanel, true);
}

void StartScene::OffThanks() {
    set_active(thankyouPanel, false);
}

void StartScene::RateUs() {
    // Handed to the system; a refused or failed open is logged by the app and not retried.
    app().open_url(store_url);
}

void StartScene::LoadNextScene() {
    engine().load_scene(kMenuScene);
}

}  // namespace ondrivel
