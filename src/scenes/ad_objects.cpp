/*
 * Builds the ad objects in code: the ad manager, the consent screen laid over a menu canvas, and a
 * test scene with a grid of ad buttons. Each builder creates its objects, adds components and
 * fills their public fields, and the ad settings come from the engine's service or, without one,
 * from a default AdSettings. Presses reach the components through lambdas that hold a Ref and a
 * member function pointer, so a button whose target is gone does nothing. The consent card also
 * carries a small behaviour that resizes it every frame from the state of its options row.
 */
#include "scenes/ad_objects.h"

#include <vector>

#include "ads/AdSettings.h"
#include "ads/AdmobManager.h"
#include "ads/AdmobTestCall.h"
#include "ads/AdsPersonlize.h"
#include "ads/AppOpenAdManager.h"
#include "ads/Preempt_anrs.h"
#include "platform/log.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "ui/theme.h"

namespace ondrivel {

namespace {

// The consent card as tall as what it shows: the line under the question moves down past the
// choices while MANAGE OPTIONS shows them, and the card (its buttons at the foot) grows with it.
class ConsentCardFit : public Behaviour<ConsentCardFit> {
  public:
    ConsentCardFit() : Behaviour(kLateUpdate) {}
    Ref<GameObject> options;
    std::vector<Ref<GameObject>> lines;  // the texts that go with the choices
    // The closed values repeat the layout in add_consent_screen: the card is created 430 tall and
    // both lines at -235. Change them together, or the card jumps when this behaviour first runs.
    float closed_height = 430.0f, open_height = 548.0f;
    float closed_line = -235.0f, open_line = -350.0f;  // the lines' tops, from the card's top
    // Reads the options object's own active flag each time instead of being told of a change, so
    // whatever code toggles it needs no link to this class. An empty reference counts as closed.
    void late_update() override {
        const GameObject* o = options.get();
        const bool open = o && o->active_self();
        if (auto* rt = game_object().get_component<RectTransform>())
            rt->size_delta.y = open ? open_height : closed_height;
        // Both lines move, hidden or not, so whichever one is switched on later is already at the
        // right height.
        for (auto& line : lines)
            if (GameObject* l = line.get())
                if (auto* rt = l->get_component<RectTransform>())
                    rt->set_anchored_position(Vec2(0.0f, open ? open_line : closed_line));
    }
    // Hands over each reference this component holds; a new Ref field has to be added here too.
    void visit_refs(RefVisitor& v) override {
        v(options);
        for (auto& l : lines) v(l);
    }
};

}  // namespace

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

GameObject& add_consent_screen(Engine& engine, GameObject& canvas) {
    // A veil over the whole menu: nothing beneath takes a press until the player has chosen.
    GameObject& screen = ui::panel(canvas, "AdsPersonlize", theme::kShade);
    auto& consent = screen.add_component<AdsPersonlize>();
    const AdSettings defaults;
    const AdSettings* settings = engine.service<AdSettings>();
    consent.korvane_privacy_url = (settings ? *settings : defaults).privacy_korvane;
    consent.pellimor_privacy_url = (settings ? *settings : defaults).privacy_pellimor;
    consent.IsThisKorvane = true;

    GameObject& card = ui::image(screen, "ConsentCard", Vec2(0.5f), Vec2(0.0f),
                                 Vec2(920.0f, 430.0f), theme::kCard);
    GameObject& title = ui::label(card, "Title", "Your privacy", Vec2(0.5f, 1.0f),
                                  Vec2(0.0f, -60.0f), Vec2(860.0f, 70.0f), 48.0f);
    title.get_component<Text>()->bold = true;
    ui::label(card, "Body",
              "Ondrivel is free because it shows ads.\nMay they be chosen from how you use apps?",
              Vec2(0.5f, 1.0f), Vec2(0.0f, -130.0f), Vec2(860.0f, 90.0f), 28.0f, theme::kMutedText);

    // The choices, shown by MANAGE OPTIONS; without a choice the ads are not personalised.
    GameObject& options = ui::element(card, "settingBar", Vec2(0.5f, 1.0f), Vec2(0.0f, -230.0f),
                                      Vec2(860.0f, 130.0f));
    // The component is held by Ref and captured by value, because the button callbacks run long
    // after this function has returned. If the component no longer exists by then, get() gives
    // null and the press is ignored.
    Ref<AdsPersonlize> ref(consent);
    auto call = [ref](void (AdsPersonlize::*op)()) {
        return [ref, op] {
            if (AdsPersonlize* c = ref.get()) (c->*op)();
        };
    };
    GameObject& yes = ui::button(options, "PersonalisedadsSet", "Personalised ads", Vec2(0.5f),
                                 Vec2(-210.0f, 10.0f), Vec2(380.0f, 84.0f),
                                 call(&AdsPersonlize::PersonalisedadsSet), theme::kButton);
    GameObject& no = ui::button(options, "UnPersonalisedadsSet", "Non-personalised ads", Vec2(0.5f),
                                Vec2(210.0f, 10.0f), Vec2(380.0f, 84.0f),
                                call(&AdsPersonlize::UnPersonalisedadsSet), theme::kButton);
    // The marks are children of their buttons, so they disappear with the options row whatever
    // their own active flags say.
    GameObject& yes_mark = ui::image(yes, "Personlisedbar", Vec2(0.5f, 0.0f), Vec2(0.0f, -14.0f),
                                     Vec2(380.0f, 8.0f), theme::kAccent);
    GameObject& no_mark = ui::image(no, "Unpersonlisedbar", Vec2(0.5f, 0.0f), Vec2(0.0f, -14.0f),
                                    Vec2(380.0f, 8.0f), theme::kAccent);
    options.set_active(false);

    // Shares its position with the decline line below, so only one of the two may be active at a
    // time.
    GameObject& accept =
        ui::label(card, "AcceptText", "Ads may be picked to suit your interests.", Vec2(0.5f, 1.0f),
                  Vec2(0.0f, -235.0f), Vec2(860.0f, 40.0f), 26.0f, theme::kAccent);
    GameObject& decline =
        ui::label(card, "DeclineText", "Ads will not be picked for you.", Vec2(0.5f, 1.0f),
                  Vec2(0.0f, -235.0f), Vec2(860.0f, 40.0f), 26.0f, theme::kAccent);
    auto& fit = card.add_component<ConsentCardFit>();
    fit.options = Ref<GameObject>(options);
    fit.lines = {Ref<GameObject>(accept), Ref<GameObject>(decline)};
    // As npaTempValue starts: not personalised.
    yes_mark.set_active(false);
    // Goes off together with the mark of the same choice; the other mark and line stay on, which
    // makes the non-personalised choice the one displayed at first.
    accept.set_active(false);

    // The three buttons are anchored to the card's bottom edge, so they follow it as the card
    // grows. At 290 apart and 270 wide they leave gaps of 20.
    ui::button(card, "Manage", "MANAGE OPTIONS", Vec2(0.5f, 0.0f), Vec2(-290.0f, 50.0f),
               Vec2(270.0f, 72.0f), call(&AdsPersonlize::Manage), theme::kButtonQuiet);
    ui::button(card, "OnClickPrivacyPolicy", "PRIVACY POLICY", Vec2(0.5f, 0.0f), Vec2(0.0f, 50.0f),
               Vec2(270.0f, 72.0f), call(&AdsPersonlize::OnClickPrivacyPolicy),
               theme::kButtonQuiet);
    ui::button(card, "Continue", "CONTINUE", Vec2(0.5f, 0.0f), Vec2(290.0f, 50.0f),
               Vec2(270.0f, 72.0f), call(&AdsPersonlize::Continue), theme::kButtonPrimary);

    // The component was added before these objects existed, since the callbacks needed it, so its
    // references stay empty until this point.
    consent.Personlisedbar = Ref<GameObject>(yes_mark);
    consent.Unpersonlisedbar = Ref<GameObject>(no_mark);
    consent.AcceptText = Ref<GameObject>(accept);
    consent.DeclineText = Ref<GameObject>(decline);
    consent.settingBar = Ref<GameObject>(options);
    return screen;
}

void build_ad_test_scene(Engine& engine) {
    GameObject& cam_object = engine.create_object("Main Camera");
    cam_object.add_component<Camera>().background = theme::kBackdrop;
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
    // Nine rows fill the grid up to the left cell of the fifth line. A tenth would get x 220 and y
    // -190, exactly where the freeze button below sits.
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
        // Two columns, filled left to right, with integer division giving the line: index 5 lands
        // at x 220, y 170 - 90 * 2 = -10.
        const float x = i % 2 == 0 ? -220.0f : 220.0f;
        const float y = 170.0f - 90.0f * static_cast<float>(i / 2);
        // Copied out because r points into a local array that is gone by the time the button is
        // pressed.
        auto op = r.op;
        ui::button(canvas, r.name, r.text, Vec2(0.5f, 0.5f), Vec2(x, y), Vec2(400.0f, 72.0f),
                   [ref, op] {
                       if (AdmobTestCall* c = ref.get()) (c->*op)();
                   });
    }
    // Freezes the game past the watchdog's limit, so its report shows in the log.
    ui::button(canvas, "OnTestButtonClicked", "Freeze 6 s (watchdog)", Vec2(0.5f, 0.5f),
               Vec2(220.0f, 170.0f - 90.0f * 4.0f), Vec2(400.0f, 72.0f), [&engine] {
                   // Looked up at the press, not captured when the scene is built, since the
                   // manager created here may remove itself in favour of an earlier one. The
                   // watchdog component is found through it because add_ad_manager puts both on
                   // one object.
                   AdmobManager* m = AdmobManager::instance;
                   Preempt_anrs* p = m ? m->game_object().get_component<Preempt_anrs>() : nullptr;
                   if (p)
                       p->OnTestButtonClicked();
                   else
                       engine.log().info("no ad manager; the watchdog test is left out");
               });
}

}  // namespace ondrivel
