/*
 * Polls the manager every frame and puts one banner's texture on the raw image. LoadTexture
 * returns quietly until the set is ready and both the texture and the raw image exist, so update
 * simply tries again while textureSet is false. A set time that has caught up with LastUpdated
 * clears the flag and forces a reload.
 */
#include "promo/IAS_Handler.h"

#include "platform/app.h"
#include "platform/log.h"
#include "platform/time.h"
#include "promo/IAS_Manager.h"

namespace ondrivel {

bool IAS_Handler::set_ready() const {
    const IAS_Manager* m = IAS_Manager::Instance;
    if (!m) return false;
    return backscreen_ad ? m->Backscreen_IASReady : m->Main_IASReady;
}

float IAS_Handler::set_time() const {
    const IAS_Manager* m = IAS_Manager::Instance;
    if (!m) return 0.0f;
    return backscreen_ad ? m->BackscreenLastUpdated : m->MainLastUpdated;
}

void IAS_Handler::awake() {
    TextureIas = Ref<RawImage>(game_object().get_component<RawImage>());
    if (!textureSet)
        if (RawImage* raw = TextureIas.get()) raw->colour = Vec4(1.0f, 1.0f, 1.0f, 0.0f);
}

void IAS_Handler::start() {
    if (!textureSet) LoadTexture();
}

void IAS_Handler::update() {
    if (!textureSet) LoadTexture();
    // Equal times count as stale too, so a load stamped at the very moment the set finished is
    // repeated on the next frame. Only the flag is cleared here, so the old texture stays visible
    // until then.
    if (!(LastUpdated > set_time())) {
        LastUpdated = static_cast<float>(time().time());
        textureSet = false;
    }
}

void IAS_Handler::LoadTexture() {
    if (!set_ready()) return;
    IAS_Manager* m = IAS_Manager::Instance;
    ImagePtr texture = m ? m->GetAdTexture(bannerID, backscreen_ad) : nullptr;
    if (!texture) return;
    RawImage* raw = TextureIas.get();
    if (!raw) return;
    raw->texture = texture;
    textureSet = true;
    raw->colour = Vec4(1.0f);
}

void IAS_Handler::FncBtnPress() {
    log().info(game_object().name() + ": I am clicked.");
    if (!set_ready()) return;
    IAS_Manager* m = IAS_Manager::Instance;
    const std::string url = m ? m->GetAdURL(bannerID, backscreen_ad) : std::string();
    // Links come from the network: only web and store pages are opened, never by a shell.
    if (!url.empty() && url_scheme_allowed(url)) app().open_url(url);
}

}  // namespace ondrivel
