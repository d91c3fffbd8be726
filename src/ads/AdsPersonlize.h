#pragma once
// The consent screen: asks once whether ads may be personalised, stores the answer in "npa"
// for the ad manager's next launch, records that consent was given and asks for the first
// banner. Shown whenever its scene starts until the player has pressed Continue.

#include <cstdint>
#include <string>

#include "platform/object.h"

namespace ondrivel {

class AdsPersonlize : public Behaviour<AdsPersonlize> {
  public:
    bool IsThisKorvane = true;
    Ref<GameObject> Personlisedbar, Unpersonlisedbar, AcceptText, DeclineText, settingBar;
    std::string korvane_privacy_url, pellimor_privacy_url;  // app settings
    std::int32_t npaTempValue = 1;

    void start() override;
    void visit_refs(RefVisitor& v) override;

    void Manage();
    void PersonalisedadsSet();
    void UnPersonalisedadsSet();
    void Continue();
    void OnClickPrivacyPolicy();
};

}  // namespace ondrivel
