/*
 * Runs the consent panel. The two choice handlers only switch the widgets and hold the answer in
 * npaTempValue; nothing reaches the prefs until Continue, which also closes the panel. A non-zero
 * PolicyCheck then makes later starts hide it at once.
 */
#include "ads/AdsPersonlize.h"

#include "ads/AdmobManager.h"
#include "platform/app.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "progress/PrefKeys.h"

namespace ondrivel {

namespace {
// An unset or dead reference is skipped, so a scene may leave out some of these widgets.
void set_active(const Ref<GameObject>& o, bool on) {
    if (GameObject* g = o.get()) g->set_active(on);
}
}  // namespace

void AdsPersonlize::visit_refs(RefVisitor& v) {
    v(Personlisedbar);
    v(Unpersonlisedbar);
    v(AcceptText);
    v(DeclineText);
    v(settingBar);
}

void AdsPersonlize::start() {
    if (prefs().get_int(prefkeys::PolicyCheck, prefkeys::PolicyCheckDefault) != 0)
        game_object().set_active(false);
}

void AdsPersonlize::Manage() {
    if (GameObject* s = settingBar.get()) s->set_active(!s->active_in_hierarchy());
}

void AdsPersonlize::PersonalisedadsSet() {
    set_active(Unpersonlisedbar, false);
    set_active(Personlisedbar, true);
    set_active(AcceptText, true);
    set_active(DeclineText, false);
    npaTempValue = 0;
}

void AdsPersonlize::UnPersonalisedadsSet() {
    set_active(Unpersonlisedbar, true);
    set_active(Personlisedbar, false);
    set_active(AcceptText, false);
    set_active(DeclineText, true);
    npaTempValue = 1;
}

void AdsPersonlize::Continue() {
    // With no choice made, npaTempValue is still 1, the same answer as UnPersonalisedadsSet gives.
    // The prefs are written before the banner request and whether or not a manager exists.
    prefs().set_int(prefkeys::Npa, npaTempValue);
    game_object().set_active(false);
    prefs().set_int(prefkeys::PolicyCheck, 1);
    prefs().set_int(prefkeys::YesPrivacy, 1);
    if (AdmobManager* m = AdmobManager::instance) {
        m->RequestBanner();
    } else {
        log().info("no ad manager; the first banner is left out");
    }
}

void AdsPersonlize::OnClickPrivacyPolicy() {
    app().open_url(IsThisKorvane ? korvane_privacy_url : pellimor_privacy_url);
}

}  // namespace ondrivel
