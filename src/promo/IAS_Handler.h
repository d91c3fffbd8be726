#pragma once
// A promotion banner widget: shows banner bannerID of the main or back-screen set on the raw
// image of its object and opens the banner's store link when its button is tapped
// (FncBtnPress). Hidden until its first image; while its set is rebuilt it keeps the old image
// and ignores taps. Reads everything from IAS_Manager::Instance, tested first. Main thread.

#include "platform/object.h"
#include "platform/ui.h"

namespace ondrivel {

class IAS_Handler : public Behaviour<IAS_Handler> {
  public:
    IAS_Handler() : Behaviour(kUpdate) {}

    int bannerID = 1;
    bool backscreen_ad = false;
    bool textureSet = false;
    float LastUpdated = 0.0f;
    Ref<RawImage> TextureIas;

    void awake() override;
    void start() override;
    void update() override;
    void LoadTexture();
    void FncBtnPress();

  private:
    bool set_ready() const;
    float set_time() const;
};

}  // namespace ondrivel
