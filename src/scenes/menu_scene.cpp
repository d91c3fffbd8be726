/*
 * Builds the menu and garage scene: a camera object that also carries the controller, the hangar
 * with its turntable and models, a sky, and one canvas holding the panels. The controller is made
 * first, and the build helpers then fill its fields with Refs to the objects it works with.
 * Presses travel the other way, through small callbacks that look the controller up and call one
 * of its operations. Panels are created in stacking order, so the overlays come after the panels
 * they cover. A few small behaviours run by themselves: idling propellers, camera framing, the
 * banner row's scale and the loading bar.
 */
#include "scenes/menu_scene.h"

#include <algorithm>
#include <string>

#include "aircraft/aeroplane_models.h"
#include "aircraft/flight_model.h"

#include "frontend/GarageCatalogue.h"
#include "frontend/LevelTile.h"
#include "frontend/StorePage.h"
#include "frontend/Vehicle_selection.h"
#include "frontend/menu_icons.h"
#include "mission/MissionTemplate.h"
#include "platform/ad_network.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/render.h"
#include "platform/text_animator.h"
#include "platform/time.h"
#include "platform/ui.h"
#include "promo/IAS_Handler.h"
#include "scenes/ad_objects.h"
#include "scenes/ambience_builder.h"
#include "scenes/settings_screen.h"
#include "ui/theme.h"

namespace ondrivel {

namespace {

constexpr float kMenuSkySpeed = 1.0f;  // degrees per second: clouds drifting behind the garage
// Where the bottom row of each panel stands: above the ad network's banner at the bottom centre.
constexpr float kBottomRow = kBottomBannerClearance;
// This screen's own surfaces; the rest is the theme's.
constexpr Vec4 kSidebar{0.03f, 0.05f, 0.12f, 0.72f};
constexpr Vec4 kLevelsBackdrop{0.02f, 0.04f, 0.1f, 0.8f};
constexpr Vec4 kArrowFace{0.1f, 0.14f, 0.25f, 0.85f};  // the garage's < and >
constexpr Vec4 kLockVeil{0.02f, 0.03f, 0.08f, 0.6f};   // over a locked level's button
constexpr Vec4 kLoadingTop{0.14f, 0.3f, 0.58f, 1.0f};  // the mission loading screen's fade

// ---- The aeroplanes on show ----

// The longest side a model may take on the turntable, so the big four-engined ones fit too.
constexpr float kShowSize = 7.6f;
// Equals the 0.25 given to the turntable's cylinder and the height of its rim in build_world;
// change the three together, or the wheels float or sink.
constexpr float kTurntableTop = 0.25f;

// Idles the propellers of the model on show: it ticks only while its model is shown.
class IdlePropeller : public Behaviour<IdlePropeller> {
  public:
    IdlePropeller() : Behaviour(kUpdate) {}
    float degrees_per_second = 720.0f;
    void update() override {
        // Multiplying by the frame's time keeps the speed the same at any frame rate: at 60 frames
        // a second a step is 720 / 60 = 12 degrees.
        transform().rotate(
            Vec3(0.0f, 0.0f, degrees_per_second * static_cast<float>(time().delta_time())));
    }
};

// The looks of catalogue aeroplane `number` for the turntable: the flying template's visible
// parts only (no bodies, colliders or controls), scaled to fit and standing on its wheels.
GameObject& show_model(Engine& engine, GameObject& parent, int number, std::string& name) {
    // The template serves only as a source of parts and measurements. Its children are
    // instantiated under a plain object, so components on the template's root, such as the flight
    // model, are read but not carried over.
    Template plane = make_aeroplane_template(engine, number);
    GameObject& model = engine.create_object("Aeroplane" + std::to_string(number), &parent);
    name = plane ? plane->name() : std::string();
    // An empty object and an empty name still come back, so the controller's lists keep one entry
    // for each catalogue number.
    if (!plane) return model;
    // Starts inside out, so the first mesh sets both corners. With no mesh at all the extent stays
    // negative and the scale below falls back to 1.
    Vec3 lo(1e9f), hi(-1e9f);
    for (const auto& part : plane->children()) {
        if (part->name() == "Fire") continue;
        GameObject& copy = engine.instantiate(*part, &model);
        copy.transform().set_local_position(part->transform().local_position());
        copy.transform().set_local_rotation(part->transform().local_rotation());
        // A prefix test: rfind starting at 0 can only match at the very start, so "Propeller"
        // followed by anything counts.
        if (part->name().rfind("Propeller", 0) == 0) copy.add_component<IdlePropeller>();
        // The box grows by the mesh bounds moved by the part's local position. Only the template's
        // direct children are measured, and their rotation does not enter into it.
        if (auto* r = part->get_component<MeshRenderer>(); r && r->mesh) {
            lo = glm::min(lo, part->transform().local_position() + r->mesh->bounds_min);
            hi = glm::max(hi, part->transform().local_position() + r->mesh->bounds_max);
        }
    }
    const Vec3 extent = hi - lo;
    const float longest = std::max(extent.x, extent.z);
    // Height is left out of the fit, only length and span count. A model 15.2 units long gets 7.6
    // / 15.2 = 0.5, and one of 3.8 units is enlarged by 2.
    const float scale = longest > 0.0f ? kShowSize / longest : 1.0f;
    const auto* flight = plane->get_component<FlightModel>();
    // Height of the model's origin above its wheels, in unscaled units. Without a flight model the
    // lowest point of the measured box stands in for the wheels.
    const float gear = flight ? flight->gear_height : -lo.y;
    model.transform().set_local_scale(Vec3(scale));
    // The gear height has to be scaled like the model. With a scale of 0.5 and a gear height of 2,
    // the origin stands at 0.25 + 2 * 0.5 = 1.25 and the wheels touch the turntable.
    model.transform().set_position(Vec3(0.0f, kTurntableTop + gear * scale, 0.0f));
    model.transform().set_euler_angles(Vec3(0.0f, 20.0f, 0.0f));
    return model;
}

// Keeps the aeroplane on show in the open part of the screen: while the main menu's sidebar
// covers the left, the picture moves right by the sidebar's share of the width.
class FrameBesideSidebar : public Behaviour<FrameBesideSidebar> {
  public:
    FrameBesideSidebar() : Behaviour(kLateUpdate) {}
    Ref<Canvas> canvas;
    Ref<GameObject> sidebar;
    float width = 520.0f;  // canvas units
    void late_update() override {
        auto* cam = game_object().get_component<Camera>();
        const Canvas* c = canvas.get();
        // A canvas with no width yet would make the division below meaningless, so the shift is
        // left as it is until there is one.
        if (!cam || !c || c->size().x <= 0.0f) return;
        const GameObject* side = sidebar.get();
        // The shift is a share of the screen's width: on a canvas 1280 units wide it is 520 /
        // 1280, about 0.41. Asking for active_in_hierarchy also catches the sidebar being hidden
        // through its parent panel.
        const float target = side && side->active_in_hierarchy() ? width / c->size().x : 0.0f;
        // Closes a part of the remaining gap each frame, about a tenth at 60 frames a second. The
        // cap at 1 makes a very long frame land on the target instead of shooting past it.
        // Unscaled time keeps the picture moving even when game time is slowed or stopped.
        const float k = std::min(1.0f, static_cast<float>(time().unscaled_delta_time()) * 6.0f);
        cam->lens_shift.x += (target - cam->lens_shift.x) * k;
    }
    void visit_refs(RefVisitor& v) override {
        v(canvas);
        v(sidebar);
    }
};

// Scales a row of banners about its bottom middle so that it fits across the screen and under
// a dialog's card standing in the middle: on a narrow or short screen no banner leaves the
// screen or reaches the card's buttons.
class FitUnderCard : public Behaviour<FitUnderCard> {
  public:
    FitUnderCard() : Behaviour(kLateUpdate) {}
    Ref<Canvas> canvas;
    Ref<GameObject> card;
    Vec2 content{1240.0f, 100.0f};  // the row's own size, canvas units
    float bottom = 60.0f;           // from the screen's bottom to the row's
    float margin = 20.0f;           // kept from the screen's sides and from the card
    void late_update() override {
        const Canvas* c = canvas.get();
        const GameObject* k = card.get();
        const auto* rt = k ? k->get_component<RectTransform>() : nullptr;
        if (!c || !rt) return;
        // The card is centred, so half of the height it leaves free lies below it. This holds only
        // while the card keeps its middle anchor and zero offset from modal().
        const float card_bottom = 0.5f * (c->size().y - rt->size_delta.y);
        const float across = (c->size().x - 2.0f * margin) / content.x;
        const float up = (card_bottom - margin - bottom) / content.y;
        // The tighter of the two limits wins, and the row is never enlarged. With the default
        // sizes, a 1280 by 620 canvas and a card 300 high, across is 1240 / 1240 = 1 and up is
        // (160 - 20 - 60) / 100 = 0.8, so the row is drawn at 0.8. The lower bound keeps the scale
        // positive when there is no room left.
        const float s = std::clamp(std::min(across, up), 0.3f, 1.0f);
        transform().set_local_scale(Vec3(s, s, 1.0f));
    }
    void visit_refs(RefVisitor& v) override {
        v(canvas);
        v(card);
    }
};

// ---- UI helpers ----

Text& text_of(GameObject& o) {
    // For objects known to carry a Text, such as those made by ui::label; the pointer is used
    // without a test.
    return *o.get_component<Text>();
}

// Calls `op` on the controller while it lives.
template <class F>
std::function<void()> on(Vehicle_selection& vs, F op) {
    // The button holds a Ref and not a plain reference, so the controller is looked up again at
    // the moment of the press. `op` is copied into the callback and must not capture locals by
    // reference.
    return [ref = Ref<Vehicle_selection>(vs), op] {
        if (Vehicle_selection* c = ref.get()) op(*c);
    };
}

// Adds a caption size to ui::button. The caption is looked up as the child named "Text", the same
// name the buy button and the level tiles use to move it.
GameObject& button(GameObject& parent, const std::string& name, const std::string& text,
                   Vec2 anchor, Vec2 position, Vec2 size, std::function<void()> fn, Vec4 colour,
                   float font = 30.0f) {
    GameObject& b = ui::button(parent, name, text, anchor, position, size, std::move(fn), colour);
    if (GameObject* t = b.find_child("Text")) text_of(*t).font_size = font;
    return b;
}

GameObject& icon(GameObject& parent, const std::string& name, ImagePtr sprite, Vec2 anchor,
                 Vec2 position, Vec2 size, Vec4 colour) {
    GameObject& o = ui::image(parent, name, anchor, position, size, colour);
    auto* img = o.get_component<UiImage>();
    img->sprite = std::move(sprite);
    img->preserve_aspect = true;
    // Icons lie on top of buttons, so a press has to pass through them to the button beneath.
    img->raycast_target = false;
    return o;
}

// Groups the widgets of one screen so that they are shown and hidden together. The panel itself is
// fully transparent and takes no presses, which leaves what is behind it visible and reachable.
GameObject& clear_panel(GameObject& parent, const std::string& name) {
    GameObject& p = ui::panel(parent, name, Vec4(0.0f));
    p.get_component<UiImage>()->raycast_target = false;
    return p;
}

// A modal card over a veil that keeps presses off what lies beneath.
GameObject& modal(GameObject& parent, const std::string& name, Vec2 size, GameObject** card_out) {
    // The veil is what gets returned and switched on and off; the card goes out through `card_out`
    // for the caller to fill. Contents belong under the card, so that they are hidden along with
    // the veil.
    GameObject& veil = ui::panel(parent, name, theme::kVeil);
    *card_out = &ui::image(veil, "Card", Vec2(0.5f), Vec2(0.0f), size, theme::kCard);
    return veil;
}

GameObject& heading(GameObject& parent, const std::string& name, const std::string& text,
                    Vec2 anchor, Vec2 position, Vec2 size, float font,
                    TextAnchor align = TextAnchor::MiddleCenter) {
    GameObject& l = ui::label(parent, name, text, anchor, position, size, font);
    text_of(l).bold = true;
    text_of(l).shadow = true;
    text_of(l).alignment = align;
    return l;
}

// Fills its bar over `seconds` of real time each time it is shown: the dummy loading screen.
class LoadingBar : public Behaviour<LoadingBar> {
  public:
    LoadingBar() : Behaviour(kUpdate) {}
    Ref<UiImage> bar;
    double seconds = 5.0;
    // Starting again from zero here lets the same screen be shown more than once.
    void on_enable() override { elapsed_ = 0.0; }
    void update() override {
        elapsed_ += time().unscaled_delta_time();
        // Halfway at 2.5 of the 5 seconds. The bar only displays time: reaching the end neither
        // hides the screen nor starts anything, so whoever closes it must keep its own time.
        if (UiImage* b = bar.get()) b->set_fill_amount(static_cast<float>(elapsed_ / seconds));
    }
    void visit_refs(RefVisitor& v) override { v(bar); }

  private:
    double elapsed_ = 0.0;
};

// Makes one line of the garage's statistics: a caption, a dark track and a coloured fill over it.
// `y` counts from the card's top edge, negative downwards. `out` receives the fill's image,
// through which the bar's length is set later.
GameObject& bar_row(GameObject& card, const std::string& caption, const std::string& field, float y,
                    Vec4 colour, Ref<UiImage>& out) {
    GameObject& l = ui::label(card, field + "Caption", caption, Vec2(0.0f, 1.0f), Vec2(24.0f, y),
                              Vec2(150.0f, 36.0f), 22.0f, theme::kMutedText);
    text_of(l).alignment = TextAnchor::MiddleLeft;
    text_of(l).bold = true;
    // Eight units lower than the caption, which centres the 20-unit track on the caption's 36: (36
    // - 20) / 2 = 8.
    GameObject& track = ui::image(card, field + "Track", Vec2(0.0f, 1.0f), Vec2(166.0f, y - 8.0f),
                                  Vec2(230.0f, 20.0f), theme::kTrack);
    GameObject& fill =
        ui::image(track, field, Vec2(0.0f, 0.5f), Vec2(0.0f), Vec2(230.0f, 20.0f), colour);
    auto* img = fill.get_component<UiImage>();
    // A filled image is cut off at its fill amount instead of being resized, so the bar keeps its
    // full 230 units of width and only the visible share changes.
    img->type = UiImageType::Filled;
    img->fill_method = FillMethod::Horizontal;
    img->fill_origin = FillOrigin::Left;
    img->set_fill_amount(0.0f);
    out = Ref<UiImage>(*img);
    return fill;
}

// ---- The scene's parts ----

void build_world(Engine& engine, Vehicle_selection& vs) {
    GameObject& sun = engine.create_object("Sun");
    sun.add_component<Light>().intensity = 1.1f;
    sun.transform().set_euler_angles(Vec3(50.0f, 150.0f, 0.0f));
    auto& look = engine.create_object("RenderSettings").add_component<RenderSettings>();
    look.ambient = Vec3(0.42f, 0.45f, 0.55f);
    // Only a first value: build_menu_scene replaces it with the sky's horizon colour once the
    // sky's look is known.
    look.fog_colour = Vec3(theme::kBackdrop);
    look.fog_start = 30.0f;
    look.fog_end = 140.0f;

    auto floor_mat = std::make_shared<Material>();
    floor_mat->name = "HangarFloor";
    floor_mat->main_texture =
        textures::checker(256, Vec4(0.2f, 0.23f, 0.3f, 1), Vec4(0.24f, 0.27f, 0.34f, 1), 16);
    floor_mat->texture_scale = Vec2(10.0f);
    engine.create_object("Floor").add_component<MeshRenderer>(meshes::grid_plane(400.0f, 8),
                                                              floor_mat);

    auto metal = std::make_shared<Material>();
    metal->name = "Turntable";
    metal->colour = Vec4(0.55f, 0.58f, 0.64f, 1.0f);
    engine.create_object("Turntable")
        .add_component<MeshRenderer>(meshes::cylinder(4.0f, 0.25f, 64), metal);
    auto glow = std::make_shared<Material>();
    glow->name = "TurntableRim";
    glow->colour = theme::kButtonPrimary;  // the PLAY button's orange, glowing
    // Unlit, so the rim keeps its full colour on the side turned away from the sun.
    glow->unlit = true;
    GameObject& rim = engine.create_object("TurntableRim");
    rim.add_component<MeshRenderer>(meshes::torus(4.0f, 0.06f, 96, 8), glow);
    rim.transform().set_position(Vec3(0.0f, 0.25f, 0.0f));
    // A quarter turn about x lays the ring flat around the turntable's top edge; its radius of 4
    // matches the cylinder's.
    rim.transform().set_euler_angles(Vec3(90.0f, 0.0f, 0.0f));

    GameObject& lookat = engine.create_object("player_lookat");
    // The same point the camera is first aimed at in build_menu_scene. Moving one without the
    // other would make the picture's starting aim differ from this mark.
    lookat.transform().set_position(Vec3(0.0f, 1.2f, 0.0f));
    vs.player_lookat = Ref<GameObject>(lookat);

    GameObject& hangar = engine.create_object("cars_in_garage");
    // Builds the models for the whole catalogue up front. Both lists are extended once per turn,
    // so index n means catalogue aeroplane n in cars_in_garage and in car_names alike.
    for (int n = 0; n < garage::kAeroplaneCount; ++n) {
        std::string name;
        GameObject& model = show_model(engine, hangar, n, name);
        model.set_active(false);  // the controller shows the one on show
        vs.cars_in_garage.emplace_back(model);
        vs.car_names.push_back(std::move(name));
    }
}

// A cross-promotion banner: invisible until its image arrives, a tap opens its store page.
GameObject& promo_banner(GameObject& parent, int banner, bool back, Vec2 anchor, Vec2 position,
                         Vec2 size) {
    GameObject& o = ui::element(parent, "FncBtnPress", anchor, position, size);
    auto& raw = o.add_component<RawImage>();
    auto& b = o.add_component<Button>();
    // The button's graphic is the raw image that shows the banner, so the picture and the area
    // that answers a press are one object.
    b.target_graphic = Ref<Graphic>(raw);
    auto& h = o.add_component<IAS_Handler>();
    h.bannerID = banner;
    h.backscreen_ad = back;
    b.on_click = [ref = Ref<IAS_Handler>(h)] {
        if (IAS_Handler* w = ref.get()) w->FncBtnPress();
    };
    return o;
}

// Builds the first screen. Its panel is the one left active here, while the garage, the level
// selection and the dialogs are switched off as they are built.
void build_main_menu(GameObject& canvas, Vehicle_selection& vs) {
    GameObject& menu = clear_panel(canvas, "MainMenuPanel");
    vs.MainMenuPanel = Ref<GameObject>(menu);
    GameObject& side =
        ui::image(menu, "Sidebar", Vec2(0.0f, 0.5f), Vec2(0.0f), Vec2(520.0f, 720.0f), kSidebar);
    side.get_component<UiImage>()->raycast_target = false;
    // Top to bottom whatever the window's shape.
    auto* srt = side.get_component<RectTransform>();
    // Anchoring to the bottom and top edges with a height of 0 added makes the sidebar exactly as
    // tall as the canvas, overriding the 720 given above. The width of 520 is also
    // FrameBesideSidebar's default; change both together.
    srt->anchor_min = Vec2(0.0f, 0.0f);
    srt->anchor_max = Vec2(0.0f, 1.0f);
    srt->size_delta = Vec2(520.0f, 0.0f);
    heading(menu, "Title", "ONDRIVEL", Vec2(0.0f, 1.0f), Vec2(56.0f, -96.0f), Vec2(460.0f, 100.0f),
            78.0f, TextAnchor::MiddleLeft);
    GameObject& tag =
        ui::label(menu, "Tagline", "Twenty missions over hills and sea", Vec2(0.0f, 1.0f),
                  Vec2(60.0f, -196.0f), Vec2(440.0f, 36.0f), 24.0f, theme::kMutedText);
    text_of(tag).alignment = TextAnchor::MiddleLeft;

    const Vec2 left(0.0f, 0.5f);
    button(menu, "Menu_To_Garage", "PLAY", left, Vec2(60.0f, 10.0f), Vec2(400.0f, 92.0f),
           on(vs, [](Vehicle_selection& c) { c.Menu_To_Garage(); }), theme::kButtonPrimary, 40.0f);
    button(menu, "reward_panel_open", "FREE COINS", left, Vec2(60.0f, -96.0f), Vec2(400.0f, 68.0f),
           on(vs, [](Vehicle_selection& c) { c.reward_panel_open(); }), theme::kButtonGo);
    button(menu, "RateUs", "RATE US", left, Vec2(60.0f, -182.0f), Vec2(400.0f, 68.0f),
           on(vs, [](Vehicle_selection& c) { c.RateUs(); }), theme::kButton);
    // The settings screen is an object of its own, apart from the controller, so its button cannot
    // use on(). The callback holds a Ref for the same reason that on() does.
    Ref<SettingsScreen> settings(build_settings_screen(*canvas.engine()));
    button(
        menu, "OpenSettings", "SETTINGS", left, Vec2(60.0f, -268.0f), Vec2(194.0f, 68.0f),
        [settings] {
            if (SettingsScreen* s = settings.get()) s->Open();
        },
        theme::kButtonQuiet, 26.0f);
    // Shares a row with SETTINGS: 194 + 12 + 194 makes the 400 units of the buttons above, so the
    // right edges line up.
    button(menu, "Quit", "QUIT", left, Vec2(266.0f, -268.0f), Vec2(194.0f, 68.0f),
           on(vs, [](Vehicle_selection& c) { c.Quit(); }), theme::kButtonQuiet);

    GameObject& sound = ui::image(menu, "Sound_set", Vec2(1.0f, 0.0f), Vec2(-32.0f, kBottomRow),
                                  Vec2(88.0f, 88.0f), theme::kButtonQuiet);
    auto& sb = sound.add_component<Button>();
    sb.target_graphic = Ref<Graphic>(sound.get_component<UiImage>());
    sb.on_click = on(vs, [](Vehicle_selection& c) { c.Sound_set(); });
    icon(sound, "Speaker", icons::speaker(), Vec2(0.5f), Vec2(0.0f), Vec2(64.0f, 64.0f),
         theme::kText);
    // A slash drawn over the speaker. The controller gets a Ref to it, so muting only has to show
    // or hide this one object.
    GameObject& off = icon(sound, "SoundOff", icons::slash(), Vec2(0.5f), Vec2(0.0f),
                           Vec2(72.0f, 72.0f), theme::kDanger);
    off.set_active(false);  // sound is on unless the store says 0
    vs.SoundOff = Ref<GameObject>(off);
    // Right of the sidebar even in a narrow window.
    promo_banner(menu, 1, false, Vec2(1.0f, 0.0f), Vec2(-150.0f, kBottomRow),
                 theme::kPromoBannerSize);
}

void build_garage(GameObject& canvas, Vehicle_selection& vs) {
    GameObject& garage_panel = clear_panel(canvas, "VehicleSelectionPanel");
    vs.VehicleSelectionPanel = Ref<GameObject>(garage_panel);
    // Hidden at the start, as the scene opens on the main menu.
    garage_panel.set_active(false);

    button(garage_panel, "Back_garage_to_menu", "BACK", Vec2(0.0f, 1.0f), Vec2(24.0f, -90.0f),
           Vec2(140.0f, 60.0f), on(vs, [](Vehicle_selection& c) { c.Back_garage_to_menu(); }),
           theme::kButtonQuiet, 26.0f);
    heading(garage_panel, "GarageTitle", "GARAGE", Vec2(0.0f, 1.0f), Vec2(190.0f, -86.0f),
            Vec2(300.0f, 68.0f), 52.0f, TextAnchor::MiddleLeft);
    // Under the title row, so a long name never meets the title in a narrow window.
    GameObject& name = heading(garage_panel, "Name_text", "", Vec2(0.5f, 1.0f), Vec2(0.0f, -160.0f),
                               Vec2(480.0f, 64.0f), 46.0f);
    // Aeroplane names differ in length, so the text shrinks to stay within its 480 units.
    text_of(name).best_fit = true;
    text_of(name).colour = theme::kAccent;
    vs.Name_text = Ref<Text>(text_of(name));

    button(garage_panel, "Previous", "<", Vec2(0.0f, 0.5f), Vec2(36.0f, 40.0f), Vec2(96.0f, 150.0f),
           on(vs, [](Vehicle_selection& c) { c.Previous(); }), kArrowFace, 64.0f);
    button(garage_panel, "Next", ">", Vec2(1.0f, 0.5f), Vec2(-36.0f, 40.0f), Vec2(96.0f, 150.0f),
           on(vs, [](Vehicle_selection& c) { c.Next(); }), kArrowFace, 64.0f);

    // Bars, bottom left.
    GameObject& stats = ui::image(garage_panel, "Stats", Vec2(0.0f, 0.0f), Vec2(32.0f, kBottomRow),
                                  Vec2(404.0f, 190.0f), theme::kInfoCard);
    stats.get_component<UiImage>()->raycast_target = false;
    // The rows are 52 units apart. The last starts at -138 and is 36 high, which ends it at -174,
    // inside the card's 190.
    bar_row(stats, "SPEED", "speed", -34.0f, Vec4(0.98f, 0.55f, 0.15f, 1.0f), vs.speed);
    bar_row(stats, "HANDLING", "handling", -86.0f, Vec4(0.3f, 0.78f, 0.98f, 1.0f), vs.handling);
    bar_row(stats, "BRAKE", "brake", -138.0f, Vec4(0.45f, 0.9f, 0.45f, 1.0f), vs.brake);

    // Price and the buy or select control, bottom centre.
    GameObject& price = ui::image(garage_panel, "PriceCard", Vec2(0.5f, 0.0f),
                                  Vec2(60.0f, kBottomRow), Vec2(350.0f, 190.0f), theme::kInfoCard);
    price.get_component<UiImage>()->raycast_target = false;
    GameObject& caption =
        ui::label(price, "PriceCaption", "PRICE", Vec2(0.5f, 1.0f), Vec2(0.0f, -14.0f),
                  Vec2(340.0f, 30.0f), 22.0f, theme::kMutedText);
    text_of(caption).bold = true;
    icon(price, "PriceCoin", icons::coin(), Vec2(0.5f, 1.0f), Vec2(-110.0f, -52.0f),
         Vec2(44.0f, 44.0f), theme::kAccent);
    GameObject& price_text = heading(price, "Price_text", "Free", Vec2(0.5f, 1.0f),
                                     Vec2(20.0f, -44.0f), Vec2(220.0f, 60.0f), 44.0f);
    vs.Price_text = Ref<Text>(text_of(price_text));

    // BUY and SELECT are built at the same place and size, and both are left active here. The
    // controller receives a Ref to each, so that one of them can be shown at a time.
    GameObject& buy = button(
        price, "buy_button", "BUY", Vec2(0.5f, 0.0f), Vec2(0.0f, 18.0f), Vec2(320.0f, 70.0f),
        on(vs, [](Vehicle_selection& c) { c.Purchase_vehical(); }), theme::kButtonPrimary, 32.0f);
    if (GameObject* t = buy.find_child("Text")) {
        // Keeps the right 180 units of the button free for the price. The coin is the widest reach
        // into them: 140 from the edge plus its own 34 makes 174.
        t->get_component<RectTransform>()->stretch(16.0f, 4.0f, 180.0f, 4.0f);
        text_of(*t).alignment = TextAnchor::MiddleLeft;
    }
    icon(buy, "BuyCoin", icons::coin(), Vec2(1.0f, 0.5f), Vec2(-140.0f, 0.0f), Vec2(34.0f, 34.0f),
         theme::kAccent);
    GameObject& buy_price = ui::label(buy, "buyPrice", "", Vec2(1.0f, 0.5f), Vec2(-14.0f, 0.0f),
                                      Vec2(120.0f, 50.0f), 30.0f);
    text_of(buy_price).bold = true;
    text_of(buy_price).alignment = TextAnchor::MiddleRight;
    vs.buy_button = Ref<GameObject>(buy);
    vs.buyPrice = Ref<Text>(text_of(buy_price));
    GameObject& select =
        button(price, "car_select_button", "SELECT", Vec2(0.5f, 0.0f), Vec2(0.0f, 18.0f),
               Vec2(320.0f, 70.0f), on(vs, [](Vehicle_selection& c) { c.garage_to_Level(); }),
               theme::kButtonGo, 32.0f);
    vs.car_select_button = Ref<GameObject>(select);

    // Right column: zoom and the rewards.
    button(garage_panel, "Zoom", "ZOOM", Vec2(1.0f, 0.0f), Vec2(-32.0f, kBottomRow + 82.0f),
           Vec2(220.0f, 64.0f), on(vs, [](Vehicle_selection& c) { c.Zoom(); }), theme::kButtonQuiet,
           26.0f);
    // ZOOM stands 82 units above this one: this button's height of 64 and a gap of 18.
    button(garage_panel, "reward_panel_open", "FREE REWARDS", Vec2(1.0f, 0.0f),
           Vec2(-32.0f, kBottomRow), Vec2(220.0f, 64.0f),
           on(vs, [](Vehicle_selection& c) { c.reward_panel_open(); }), theme::kButtonGo, 24.0f);

    GameObject& notice = ui::image(garage_panel, "not_enough_cash", Vec2(0.5f, 0.5f),
                                   Vec2(0.0f, 150.0f), Vec2(540.0f, 76.0f), theme::kWarning);
    heading(notice, "Message", "Not enough coins!", Vec2(0.5f), Vec2(0.0f), Vec2(500.0f, 60.0f),
            34.0f);
    // Kept hidden until the controller has a reason to show it.
    notice.set_active(false);
    vs.not_enough_cash = Ref<GameObject>(notice);
}

// Builds the mission grid. `titles` is indexed by level minus one and may be shorter than the
// number of levels, or empty; tiles without a title are still built and still work.
void build_level_selection(GameObject& canvas, Vehicle_selection& vs,
                           const std::vector<std::string>& titles) {
    GameObject& levels = ui::panel(canvas, "LevelSelectionPanel", kLevelsBackdrop);
    levels.get_component<UiImage>()->raycast_target = false;
    vs.LevelSelectionPanel = Ref<GameObject>(levels);
    levels.set_active(false);

    button(levels, "Level_To_Garage", "BACK", Vec2(0.0f, 1.0f), Vec2(24.0f, -70.0f),
           Vec2(140.0f, 60.0f), on(vs, [](Vehicle_selection& c) { c.Level_To_Garage(); }),
           theme::kButtonQuiet, 26.0f);
    heading(levels, "LevelTitle", "SELECT MISSION", Vec2(0.5f, 1.0f), Vec2(0.0f, -66.0f),
            Vec2(480.0f, 64.0f), 50.0f);

    // Five by four under the title, with the promotion banner below: fits a screen 620 units
    // tall (an ultra-wide window).
    const ImagePtr lock = icons::padlock();
    // One star picture and one padlock picture are made before the loop and shared by the tiles,
    // instead of being drawn again for each level.
    const ImagePtr star = icons::star(48);
    GameObject& grid = ui::element(levels, "LevelGrid", Vec2(0.5f, 1.0f), Vec2(0.0f, -146.0f),
                                   Vec2(984.0f, 368.0f));
    for (int n = 1; n <= Vehicle_selection::kLevelCount; ++n) {
        // Levels count from 1 and cells from 0. Level 7 gives column 1 and row 1, so it stands at
        // (200, -94). Level 20 gives column 4 and row 3, and its far corner at 800 + 184 and 282 +
        // 86 is exactly the grid's 984 by 368.
        const int col = (n - 1) % 5, row = (n - 1) / 5;
        const Vec2 pos(static_cast<float>(col) * 200.0f, -static_cast<float>(row) * 94.0f);
        // The callback captures n by value; a reference would outlive the loop variable it points
        // to.
        GameObject& b =
            button(grid, "Level" + std::to_string(n), std::to_string(n), Vec2(0.0f, 1.0f), pos,
                   Vec2(184.0f, 86.0f), on(vs, [n](Vehicle_selection& c) { c.Level_To_Play(n); }),
                   theme::kButton, 40.0f);
        if (GameObject* t = b.find_child("Text")) {
            // Moves the number from the middle of the button into the top left corner, making room
            // for the stars beside it and the mission's name below.
            t->get_component<RectTransform>()->place(Vec2(0.0f, 1.0f), Vec2(10.0f, -2.0f),
                                                     Vec2(64.0f, 44.0f));
            text_of(*t).font_size = 36.0f;
            text_of(*t).alignment = TextAnchor::MiddleLeft;
            text_of(*t).bold = true;
        }
        // The conditional yields a temporary string, and binding it to a const reference keeps it
        // alive to the end of this turn of the loop.
        const std::string& title = static_cast<std::size_t>(n) <= titles.size()
                                       ? titles[static_cast<std::size_t>(n - 1)]
                                       : std::string();
        GameObject& name = ui::label(b, "MissionName", title, Vec2(0.5f, 0.0f), Vec2(0.0f, 4.0f),
                                     Vec2(170.0f, 34.0f), 14.0f, theme::kBodyText);
        // Long titles shrink towards the minimum size set below, so that they fit the tile's 170
        // by 34 units.
        text_of(name).best_fit = true;
        text_of(name).min_size = 9.0f;
        text_of(name).line_spacing = 0.9f;
        auto& tile = b.add_component<LevelTile>();
        tile.level = n;
        tile.lit = theme::kAccent;
        tile.unlit = theme::kUnlit;
        // Wide enough for three stars of 24 units set 27 apart: 2 * 27 + 24 = 78.
        GameObject& stars =
            ui::element(b, "Stars", Vec2(1.0f, 1.0f), Vec2(-8.0f, -10.0f), Vec2(78.0f, 24.0f));
        tile.star_row = Ref<GameObject>(stars);
        for (int i = 0; i < 3; ++i) {
            GameObject& s =
                icon(stars, "Star" + std::to_string(i + 1), star, Vec2(0.0f, 0.5f),
                     Vec2(static_cast<float>(i) * 27.0f, 0.0f), Vec2(24.0f, 24.0f), tile.unlit);
            // Added from left to right, so the index in the list is the star's place in the row.
            // They begin in the unlit colour.
            tile.stars.emplace_back(*s.get_component<UiImage>());
        }
        GameObject& best = ui::label(b, "BestTime", "", Vec2(1.0f, 1.0f), Vec2(-8.0f, -38.0f),
                                     Vec2(130.0f, 20.0f), 14.0f, theme::kAccent);
        text_of(best).alignment = TextAnchor::MiddleRight;
        // Hidden while it has no text. The tile holds a Ref to it and can bring it back when there
        // is a time to show.
        best.set_active(false);
        tile.best_time = Ref<Text>(text_of(best));
        // The lock veils the button; presses still reach the button, which then warns.
        GameObject& veil = ui::image(b, "Locks" + std::to_string(n), Vec2(0.5f), Vec2(0.0f),
                                     Vec2(184.0f, 86.0f), kLockVeil);
        icon(veil, "Padlock", lock, Vec2(1.0f, 1.0f), Vec2(-8.0f, -6.0f), Vec2(36.0f, 36.0f),
             theme::kAccent);
        // Entry n - 1 is the veil of level n, so the order of this loop matters. The veils start
        // shown, which means a level looks locked until its veil is hidden.
        vs.Locks.emplace_back(veil);
    }

    // In the corner beside the ad network's banner: above it there is no room under the grid on a
    // 21:9 window.
    promo_banner(levels, 2, false, Vec2(1.0f, 0.0f), Vec2(-24.0f, 14.0f), Vec2(320.0f, 80.0f));
    // Over the promotion while it shows, on one line, between the grid and the ad network's banner.
    GameObject& warning = ui::image(levels, "LevelLockWarning", Vec2(0.5f, 0.0f), Vec2(0.0f, 54.0f),
                                    Vec2(1040.0f, 50.0f), theme::kWarning);
    GameObject& text =
        heading(warning, "WarningText", "", Vec2(0.5f), Vec2(0.0f), Vec2(1000.0f, 46.0f), 30.0f);
    // Without wrapping the message stays on one line, and best fit makes a long one smaller
    // instead of letting it run out of the 50-unit strip.
    text_of(text).wrap = false;
    text_of(text).best_fit = true;
    text.add_component<TextAnimator>().label = Ref<Text>(text_of(text));
    warning.set_active(false);
    vs.LevelLockWarning = Ref<GameObject>(warning);
}

// Builds what lies over the other panels. Later children of the canvas are drawn over earlier
// ones, so the order of the blocks here decides what covers what: moving the loading screens up
// would let the dialogs show through on top of them.
void build_overlays(GameObject& canvas, Vehicle_selection& vs) {
    // Coin balance, over every panel.
    GameObject& top = ui::image(canvas, "CoinBalance", Vec2(1.0f, 1.0f), Vec2(-24.0f, -20.0f),
                                Vec2(250.0f, 60.0f), theme::kInfoCard);
    top.get_component<UiImage>()->raycast_target = false;
    icon(top, "Coin", icons::coin(), Vec2(0.0f, 0.5f), Vec2(12.0f, 0.0f), Vec2(40.0f, 40.0f),
         theme::kAccent);
    GameObject& cash = heading(top, "Cash_text", "0", Vec2(1.0f, 0.5f), Vec2(-16.0f, 0.0f),
                               Vec2(180.0f, 50.0f), 34.0f, TextAnchor::MiddleRight);
    vs.Cash_text = Ref<Text>(text_of(cash));

    // Set by modal() and used again for the quit dialog further down, so whatever belongs on the
    // reward card has to be added before that second call.
    GameObject* card = nullptr;
    GameObject& reward = modal(canvas, "RewardPanel", Vec2(760.0f, 420.0f), &card);
    heading(*card, "RewardTitle", "FREE REWARDS", Vec2(0.5f, 1.0f), Vec2(0.0f, -30.0f),
            Vec2(700.0f, 60.0f), 44.0f);
    button(*card, "WatchVideoAdForFreeCar", "WATCH A VIDEO\nTowards a free aeroplane",
           Vec2(0.5f, 0.5f), Vec2(-180.0f, 10.0f), Vec2(330.0f, 150.0f),
           on(vs, [](Vehicle_selection& c) { c.WatchVideoAdForFreeCar(); }), theme::kButton, 28.0f);
    // The number of coins here is only caption text. The amount is decided by the controller's
    // operation, and the two must be kept equal by hand.
    button(*card, "WatchVideoAdForFreeCoins", "WATCH A VIDEO\n+300 coins", Vec2(0.5f, 0.5f),
           Vec2(180.0f, 10.0f), Vec2(330.0f, 150.0f),
           on(vs, [](Vehicle_selection& c) { c.WatchVideoAdForFreeCoins(); }), theme::kButtonGo,
           28.0f);
    button(*card, "My_Back", "CLOSE", Vec2(0.5f, 0.0f), Vec2(0.0f, 30.0f), Vec2(240.0f, 64.0f),
           on(vs, [](Vehicle_selection& c) { c.My_Back(); }), theme::kButtonQuiet, 28.0f);
    reward.set_active(false);
    vs.RewardPanel = Ref<GameObject>(reward);

    // A veil with a message and no button: the player cannot dismiss it, so the controller has to
    // hide it again through its Ref.
    GameObject& advert = ui::panel(canvas, "loading_advert_panel", theme::kVeil);
    heading(advert, "Message", "Loading advert...", Vec2(0.5f), Vec2(0.0f), Vec2(700.0f, 80.0f),
            44.0f);
    advert.set_active(false);
    vs.loading_advert_panel = Ref<GameObject>(advert);

    // A fresh install asks about ads first; the loading screens below still cover it.
    vs.consent_screen = Ref<GameObject>(add_consent_screen(*canvas.engine(), canvas));

    // White leaves the gradient set below in its own colours, and full opacity hides the menu
    // behind it.
    GameObject& loading = ui::panel(canvas, "Loading", Vec4(1.0f));
    loading.get_component<UiImage>()->sprite =
        textures::vertical_gradient(256, kLoadingTop, theme::kBackdrop);
    icon(loading, "Emblem", icons::aeroplane(), Vec2(0.5f), Vec2(0.0f, 110.0f),
         Vec2(130.0f, 130.0f), theme::kText);
    heading(loading, "Message", "LOADING MISSION...", Vec2(0.5f), Vec2(0.0f, -20.0f),
            Vec2(900.0f, 80.0f), 52.0f);
    loading.set_active(false);
    vs.Loading = Ref<GameObject>(loading);

    // Unlike the other overlays built here, this one is not switched off, so it is up as the scene
    // opens. It goes only when something hides it through the controller's Ref.
    GameObject& dummy = ui::panel(canvas, "DummyLoading", Vec4(1.0f));
    dummy.get_component<UiImage>()->sprite =
        textures::vertical_gradient(256, theme::kSplashTop, theme::kBackdrop);
    // The start scene's splash, mark for mark, so the picture does not jump as the menu takes over.
    icon(dummy, "Emblem", icons::aeroplane(), Vec2(0.5f), Vec2(0.0f, 150.0f),
         theme::kSplashEmblemSize, theme::kSplashEmblemTint);
    heading(dummy, "Title", "ONDRIVEL", Vec2(0.5f), Vec2(0.0f, 10.0f), Vec2(900.0f, 120.0f),
            theme::kSplashTitleFont);
    ui::label(dummy, "Tagline", "Twenty missions over hills and sea", Vec2(0.5f),
              Vec2(0.0f, -70.0f), Vec2(900.0f, 48.0f), theme::kSplashTaglineFont,
              theme::kMutedText);
    GameObject& track = ui::image(dummy, "Track", Vec2(0.5f, 0.0f), Vec2(0.0f, 80.0f),
                                  Vec2(520.0f, 14.0f), theme::kTrack);
    GameObject& fill = ui::image(track, "Progress", Vec2(0.0f, 0.5f), Vec2(0.0f),
                                 Vec2(520.0f, 14.0f), theme::kButtonPrimary);
    // The fill has the track's full 520 units and is cut by its fill amount, which the LoadingBar
    // added below raises from 0.
    auto* fill_img = fill.get_component<UiImage>();
    fill_img->type = UiImageType::Filled;
    fill_img->set_fill_amount(0.0f);
    dummy.add_component<LoadingBar>().bar = Ref<UiImage>(*fill_img);
    ui::label(dummy, "Hint", "Loading...", Vec2(0.5f, 0.0f), Vec2(0.0f, 110.0f),
              Vec2(520.0f, 36.0f), 24.0f, theme::kMutedText);
    vs.DummyLoading = Ref<GameObject>(dummy);

    GameObject& quit = modal(canvas, "QuitPanel", Vec2(620.0f, 300.0f), &card);
    heading(*card, "Question", "Do you really want to quit?", Vec2(0.5f, 1.0f), Vec2(0.0f, -40.0f),
            Vec2(580.0f, 60.0f), 38.0f);
    button(*card, "Quit_Yes", "YES", Vec2(0.5f, 0.0f), Vec2(-130.0f, 40.0f), Vec2(220.0f, 72.0f),
           on(vs, [](Vehicle_selection& c) { c.Quit_Yes(); }), theme::kDanger, 32.0f);
    // NO calls the same operation as the menu's QUIT button, so Quit has to serve both for opening
    // this dialog and for leaving it.
    button(*card, "Quit", "NO", Vec2(0.5f, 0.0f), Vec2(130.0f, 40.0f), Vec2(220.0f, 72.0f),
           on(vs, [](Vehicle_selection& c) { c.Quit(); }), theme::kButtonQuiet, 32.0f);
    // Under the card, above the ad network's banner; smaller where the screen is narrow or
    // short.
    constexpr float kBannerGap = 20.0f;
    // Three banners and the two gaps between them. With banners 400 wide this would be 3 * 400 + 2
    // * 20 = 1240. FitUnderCard divides by this size, so it must follow any change in the number
    // of banners.
    const Vec2 row_size(3.0f * theme::kPromoBannerSize.x + 2.0f * kBannerGap,
                        theme::kPromoBannerSize.y);
    GameObject& row =
        ui::element(quit, "Promotions", Vec2(0.5f, 0.0f), Vec2(0.0f, 60.0f), row_size);
    auto& fit = row.add_component<FitUnderCard>();
    fit.canvas = Ref<Canvas>(canvas.get_component<Canvas>());
    // The card and not the veil: the fit is measured from the card's height, while the veil fills
    // the whole screen.
    fit.card = Ref<GameObject>(*card);
    fit.content = row_size;
    // n - 2 runs through -1, 0 and 1, which centres the row. With banners 400 wide they stand at
    // -420, 0 and 420. The same n is the banner's number.
    for (int n = 1; n <= 3; ++n)
        promo_banner(
            row, n, true, Vec2(0.5f, 0.0f),
            Vec2(static_cast<float>(n - 2) * (theme::kPromoBannerSize.x + kBannerGap), 0.0f),
            theme::kPromoBannerSize);
    quit.set_active(false);
    vs.QuitPanel = Ref<GameObject>(quit);
}

// The missions' names from their files, by level (empty where a file does not load).
std::vector<std::string> mission_titles(const std::filesystem::path& assets) {
    // Position n - 1 holds the title of level n. A file that does not load adds an empty string,
    // so the titles after it keep their places.
    std::vector<std::string> titles;
    for (int n = 1; n <= Vehicle_selection::kLevelCount; ++n) {
        // No folder means no titles at all, and the level selection then shows numbers only.
        if (assets.empty()) break;
        const auto loaded = load_mission_template(mission_file(assets, n), n);
        titles.push_back(loaded.data ? loaded.data->title : std::string());
    }
    return titles;
}

}  // namespace

// Builds the same scene without reading mission files; the tiles then carry no mission names.
void build_menu_scene(Engine& engine) {
    build_menu_scene(engine, {});
}

void build_menu_scene(Engine& engine, const std::filesystem::path& assets) {
    // The garage camera carries the controller: the orbit turns this very object.
    GameObject& cam_object = engine.create_object("Main Camera");
    auto& cam = cam_object.add_component<Camera>();
    cam.background = theme::kBackdrop;
    cam.field_of_view = 60.0f;
    cam_object.transform().set_position(Vec3(-5.6f, 2.8f, 7.2f));
    cam_object.transform().look_at(Vec3(0.0f, 1.2f, 0.0f));
    auto& source = cam_object.add_component<AudioSource>();
    // Made before the world and the panels, because the builders below write their Refs into it
    // and their buttons call it.
    auto& vs = cam_object.add_component<Vehicle_selection>();
    vs.source = Ref<AudioSource>(source);
    if (auto* audio = engine.service<Audio>()) {
        vs.clickBtn = audio->clip("click");
        vs.nextPrev = audio->clip("browse");
    }
    auto* store = engine.service<StorePageSetting>();
    // A configured store page wins; without that service the built-in one is used.
    vs.store_url = store ? store->url : store_page_url();

    // Has to come before the sky: the lookups below find the Light and the RenderSettings that
    // build_world creates.
    build_world(engine, vs);
    // A day sky over the hangar floor, which fades into its haze.
    DaySkyLook sky = day_sky_for(nullptr, engine.find_component<Light>());
    if (auto* look = engine.find_component<RenderSettings>()) look->fog_colour = sky.horizon;
    build_sky(engine, cam, sky, kMenuSkySpeed);
    GameObject& canvas = ui::canvas(engine, "Canvas");
    // These four calls add to the same canvas, and their order is the stacking order. The overlays
    // come last so that they cover the three screens.
    build_main_menu(canvas, vs);
    build_garage(canvas, vs);
    build_level_selection(canvas, vs, mission_titles(assets));
    build_overlays(canvas, vs);
    // Sits on the camera's own object, since it looks for the Camera there to shift the picture.
    auto& framing = cam_object.add_component<FrameBesideSidebar>();
    framing.canvas = Ref<Canvas>(canvas.get_component<Canvas>());
    // The path repeats names given in build_main_menu and its result is used without a test, so
    // renaming the panel or the sidebar there means changing it here too.
    framing.sidebar = Ref<GameObject>(*canvas.find_child("MainMenuPanel/Sidebar"));
}

}  // namespace ondrivel
