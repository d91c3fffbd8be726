#include "scenes/ad_objects.h"

#include "ads/AdSettings.h"
#include "ads/AdmobManager.h"
#include "ads/AdmobTestCall.h"
#include "ads/AppOpenAdManager.h"
#include "ads/Preempt_anrs.h"
#include "platform/render.h"
#include "platform/ui.h"

namespace ondrivel {

AdmobManager& add_ad_manager(Engine& engine) {
    GameObject& object = engine.create_object("AdmobManager");
    auto& manager = object.add_component<AdmobManager>();
    const AdSettings defaults;
    const AdSettings* settings = engine.service<AdSettings>();
    configure(manager, settings ? *settings : defaults);
    object.add_component<CallAppOpenAd>();
    object.add_component<Preempt_anrs>();
    return manager;
}

void build_ad_test_scene(Engine& engine) {
    GameObject& cam_object = engine.create_object("Main Camera");
    cam_object.add_component<Camera>().background = Vec4(0.08f, 0.1f, 0.16f, 1.0f);
    add_ad_manager(engine);

    GameObject& canvas = ui::canvas(engine, "AdTestCanvas");
    auto& panel = canvas.add_component<AdmobTestCall>();
    panel.sceneToLoad = "Start";
    ui::label(canvas, "Title", "Ad test panel", Vec2(0.5f, 1.0f), Vec2(0.0f, -60.0f),
              Vec2(800.0f, 70.0f), 44.0f);
    struct Row {
        const char* name;
        const char* text;
        void (AdmobTestCall::*op)();
    };
    const Row rows[] = {
        {"LoadInterstitial", "Load interstitial", &AdmobTestCall::LoadInterstitial},
        {"ShowInterstitial", "Show interstitial", &AdmobTestCall::ShowInterstitial},
        {"LoadBanner", "Load banner", &AdmobTestCall::LoadBanner},
        {"ShowBanner", "Show banner", &AdmobTestCall::ShowBanner},
        {"HideBanner", "Hide banner", &AdmobTestCall::HideBanner},
        {"DestroyBanner", "Destroy banner", &AdmobTestCall::DestroyBanner},
        {"LoadRewardedBasedVideo", "Load rewarded video", &AdmobTestCall::LoadRewardedBasedVideo},
        {"ShowRewardedVideo", "Show rewarded video", &AdmobTestCall::ShowRewardedVideo},
        {"SceneLoad", "Go to the game", &AdmobTestCall::SceneLoad},
    };
    Ref<AdmobTestCall> ref(panel);
    for (int i = 0; i < static_cast<int>(std::size(rows)); ++i) {
        const Row& r = rows[i];
        const float x = i % 2 == 0 ? -220.0f : 220.0f;
        const float y = 170.0f - 90.0f * static_cast<float>(i / 2);
        auto op = r.op;
        ui::button(canvas, r.name, r.text, Vec2(0.5f, 0.5f), Vec2(x, y), Vec2(400.0f, 72.0f),
                   [ref, op] {
                       if (AdmobTestCall* c = ref.get()) (c->*op)();
                   });
    }
}

}  // namespace ondrivel
