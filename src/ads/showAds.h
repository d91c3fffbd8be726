#pragma once
// The gameplay scene's ad trigger: each time its object goes from inactive to active, the ad
// manager shows an interstitial.

#include "platform/component.h"

namespace ondrivel {

class showAds : public Behaviour<showAds> {
  public:
    void on_enable() override;
};

}  // namespace ondrivel
