/*
 * Creates the objects of the opening scene and wires them to one StartScene controller. The ad
 * manager, camera and controller are made first, then a canvas holding four siblings: splash,
 * veil, star panel and thank-you panel. The controller gets a Ref to each of the last three and to
 * the five lit stars, so it can show and hide them later. Taps travel the other way, through
 * button handlers that call back into the controller.
 */
#include "scenes/start_scene.h"

#include <string>

#include "frontend/StartScene.h"
#include "frontend/StorePage.h"
#include "frontend/menu_icons.h"
#include "platform/engine.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "scenes/ad_objects.h"
#include "ui/theme.h"

namespace ondrivel {

namespace {

// Dereferences without a check, so pass only objects that carry a Text themselves, such as the
// labels built below.
Text& text_of(GameObject& o) {
    return *o.get_component<Text>();
}

// Calls `op` on the controller while it lives (the button may outlast it by a frame).
template <class F>
std::function<void()> on(StartScene& controller, F op) {
    // `op` is copied into the handler, which runs long after the builder has returned, so an `op`
    // must capture by value and never refer to the builder's locals.
    return [ref = Ref<StartScene>(controller), op] {
        if (StartScene* c = ref.get()) op(*c);
    };
}

}  // namespace

void build_start_scene(Engine& engine) {
    // The ad manager comes first: every later caller reaches it through its instance.
    add_ad_manager(engine);
    GameObject& cam_object = engine.create_object("Main Camera");
    auto& cam = cam_object.add_component<Camera>();
    cam.background = theme::kBackdrop;

    GameObject& controller_object = engine.create_object("StartScene");
    auto& controller = controller_object.add_component<StartScene>();
    auto* store = engine.service<StorePageSetting>();
    // The store address comes from the StorePageSetting service when the engine has one, otherwise
    // from store_page_url().
    controller.store_url = store ? store->url : store_page_url();

    GameObject& canvas = ui::canvas(engine, "Canvas");

    // The splash: what the player sees while scene 1 loads.
    GameObject& splash = ui::panel(canvas, "Splash", Vec4(1.0f));
    splash.get_component<UiImage>()->sprite =
        textures::vertical_gradient(256, theme::kSplashTop, theme::kBackdrop);
    auto& plane = ui::image(splash, "Emblem", Vec2(0.5f, 0.5f), Vec2(0.0f, 150.0f),
                            theme::kSplashEmblemSize, theme::kSplashEmblemTint);
    plane.get_component<UiImage>()->sprite = icons::aeroplane();
    auto& title = ui::label(splash, "Title", "ONDRIVEL", Vec2(0.5f, 0.5f), Vec2(0.0f, 10.0f),
                            Vec2(900.0f, 120.0f), theme::kSplashTitleFont);
    text_of(title).bold = true;
    text_of(title).shadow = true;
    ui::label(splash, "Tagline", "Twenty missions over hills and sea", Vec2(0.5f, 0.5f),
              Vec2(0.0f, -70.0f), Vec2(900.0f, 48.0f), theme::kSplashTaglineFont,
              theme::kMutedText);
    ui::label(splash, "Hint", "Loading...", Vec2(0.5f, 0.0f), Vec2(0.0f, 40.0f),
              Vec2(600.0f, 40.0f), 26.0f, theme::kMutedText);

    // A veil over the splash while the prompt is up; it lifts once the move to the menu is due.
    GameObject& veil = ui::panel(canvas, "LoadingPanel", theme::kVeil);
    // Unlike the two panels below, the veil is left active, so it is up from the first frame.
    controller.LoadingPanel = Ref<GameObject>(veil);

    GameObject& stars = ui::image(canvas, "starPanel", Vec2(0.5f, 0.5f), Vec2(0.0f, 0.0f),
                                  Vec2(700.0f, 400.0f), theme::kCard);
    // Starts hidden; the controller shows it through its Ref.
    stars.set_active(false);
    controller.starPanel = Ref<GameObject>(stars);
    auto& ask = ui::label(stars, "Question", "Enjoying Ondrivel?", Vec2(0.5f, 1.0f),
                          Vec2(0.0f, -40.0f), Vec2(640.0f, 64.0f), 48.0f);
    text_of(ask).bold = true;
    ui::label(stars, "Prompt", "Tap a star to rate the game", Vec2(0.5f, 1.0f), Vec2(0.0f, -110.0f),
              Vec2(640.0f, 40.0f), 28.0f, theme::kMutedText);
    const ImagePtr star_sprite = icons::star();
    for (int n = 1; n <= 5; ++n) {
        // Centres the row on star 3: n = 1 gives x = -240, n = 3 gives 0, n = 5 gives 240. Stars
        // 104 wide at steps of 120 leave gaps of 16.
        const Vec2 at(static_cast<float>(n - 3) * 120.0f, 10.0f);
        GameObject& b = ui::image(stars, "Star" + std::to_string(n), Vec2(0.5f, 0.5f), at,
                                  Vec2(104.0f, 104.0f), theme::kUnlit);
        b.get_component<UiImage>()->sprite = star_sprite;
        b.get_component<UiImage>()->preserve_aspect = true;
        auto& button = b.add_component<Button>();
        button.target_graphic = Ref<Graphic>(b.get_component<UiImage>());
        // `n` is captured by value because the loop variable is gone by the time of a tap. Stars
        // receives 1 to 5, not a zero-based index.
        button.on_click = on(controller, [n](StartScene& c) { c.Stars(n); });
        // The lit star is a child of the unlit one, centred and of equal size, so switching it on
        // covers the unlit star exactly.
        GameObject& lit = ui::image(b, "starImage" + std::to_string(n), Vec2(0.5f, 0.5f),
                                    Vec2(0.0f), Vec2(104.0f, 104.0f), theme::kAccent);
        lit.get_component<UiImage>()->sprite = star_sprite;
        lit.get_component<UiImage>()->preserve_aspect = true;
        lit.set_active(false);
        // Appended in loop order, so star n is starImage[n - 1].
        controller.starImage.emplace_back(lit);
    }
    ui::button(stars, "OffStar_Panel", "Not now", Vec2(0.5f, 0.0f), Vec2(0.0f, 36.0f),
               Vec2(240.0f, 64.0f),
               on(controller,
                  [](StartScene& c) {
                      // Both calls use the same `c`, checked for life only once before the handler
                      // starts, so OffStar_Panel must leave the controller alive.
                      c.OffStar_Panel();
                      c.LoadNextScene();
                  }),
               theme::kButtonQuiet);

    GameObject& thanks = ui::image(canvas, "thankyouPanel", Vec2(0.5f, 0.5f), Vec2(0.0f),
                                   Vec2(620.0f, 200.0f), theme::kCard);
    thanks.set_active(false);
    controller.thankyouPanel = Ref<GameObject>(thanks);
    auto& thank = ui::label(thanks, "Message", "Thank you for your feedback!", Vec2(0.5f, 0.5f),
                            Vec2(0.0f, 20.0f), Vec2(580.0f, 60.0f), 40.0f, theme::kAccent);
    text_of(thank).bold = true;
    ui::label(thanks, "Detail", "It helps us make the game better.", Vec2(0.5f, 0.5f),
              Vec2(0.0f, -40.0f), Vec2(580.0f, 40.0f), 26.0f, theme::kMutedText);
}

}  // namespace ondrivel
