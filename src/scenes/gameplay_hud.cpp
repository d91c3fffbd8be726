#include "scenes/gameplay_hud.h"

#include <algorithm>

#include "aircraft/mini_map.h"
#include "frontend/menu_icons.h"
#include "objectives/WayPointer.h"
#include "platform/aircraft.h"
#include "platform/text_animator.h"
#include "platform/time.h"
#include "platform/ui.h"
#include "scenes/controls_help_panel.h"
#include "scenes/ending_hud.h"
#include "scenes/map_mark.h"
#include "scenes/plane_marker.h"
#include "scenes/settings_screen.h"
#include "ui/brake_button.h"
#include "ui/theme.h"
#include "ui/throttle_lever.h"
#include "ui/touch_controls_fade.h"
#include "ui/touch_stick.h"

namespace ondrivel {

namespace {

// The banner spans the top between these insets: the instrument column on the left, the
// mini-map (24 + 230 units) on the right.
constexpr float kBannerLeft = 300.0f;
constexpr float kBannerRight = 270.0f;
// Dialogs sit this far below the screen's middle, clear of the banner.
constexpr float kDialogDrop = 88.0f;

// Shrinks the instrument column (scaling about its top-left pivot) on screens too short for it
// to clear the stick below.
class FitAboveStick : public Behaviour<FitAboveStick> {
  public:
    FitAboveStick() : Behaviour(kLateUpdate) {}
    Ref<Canvas> canvas;
    float top = 16.0f;       // units from the top of the screen
    float floor = 270.0f;    // units from the bottom the column must stay above
    float content = 424.0f;  // the column's own height
    void late_update() override {
        const Canvas* c = canvas.get();
        if (!c) return;
        const float s = std::clamp((c->size().y - top - floor) / content, 0.5f, 1.0f);
        transform().set_local_scale(Vec3(s, s, 1.0f));
    }
    void visit_refs(RefVisitor& v) override { v(canvas); }
};

// The briefing's line of what to do on this mission, shown for the first seconds of a flight.
class TaskLine : public Behaviour<TaskLine> {
  public:
    TaskLine() : Behaviour(kUpdate) {}
    Ref<GameManager> gm;
    Ref<Text> label;
    double seconds = 8.0;
    void update() override {
        if (!filled_) {
            filled_ = true;
            const GameManager* g = gm.get();
            const std::size_t n = g ? static_cast<std::size_t>(g->CurrentLevelNumber) : 0;
            if (Text* t = label.get(); t && n >= 1 && n <= g->MissionTasks.size())
                t->text = g->MissionTasks[n - 1];
            if (!label || label->text.empty()) game_object().set_active(false);
            return;
        }
        elapsed_ += time().delta_time();
        if (elapsed_ >= seconds) game_object().set_active(false);
    }
    void visit_refs(RefVisitor& v) override {
        v(gm);
        v(label);
    }

  private:
    bool filled_ = false;
    double elapsed_ = 0.0;
};

// Fills its bar with the engine's power (the lever only sets how fast the power changes).
class PowerGauge : public Behaviour<PowerGauge> {
  public:
    PowerGauge() : Behaviour(kUpdate) {}
    Ref<UiImage> bar;
    void update() override {
        GameObject* plane = engine().state<CurrentAeroplane>().plane.get();
        const auto* model = plane ? plane->get_component<Aeroplane>() : nullptr;
        if (UiImage* b = bar.get()) b->set_fill_amount(model ? model->engine_power() : 0.0f);
    }
    void visit_refs(RefVisitor& v) override { v(bar); }
};

using Op = void (GameManager::*)();

std::function<void()> call(GameManager& gm, Op op) {
    Ref<GameManager> ref(gm);
    return [ref, op] {
        if (GameManager* g = ref.get()) (g->*op)();
    };
}

GameObject& op_button(GameObject& parent, GameManager& gm, const std::string& name,
                      const std::string& text, Vec2 anchor, Vec2 pos, Vec2 size, Op op,
                      Vec4 colour = theme::kButton) {
    return ui::button(parent, name, text, anchor, pos, size, call(gm, op), colour);
}

GameObject& dialog(GameObject& canvas, const std::string& name, const std::string& title,
                   Vec2 size) {
    auto& shade = ui::panel(canvas, name, theme::kVeil);
    auto& box = ui::image(shade, "Box", Vec2(0.5f), Vec2(0.0f, -kDialogDrop), size, theme::kPanel);
    ui::label(box, "Title", title, Vec2(0.5f, 1.0f), Vec2(0.0f, -20.0f), Vec2(size.x, 60.0f),
              theme::kDialogTitleFont, theme::kAccent)
        .get_component<Text>()
        ->bold = true;
    shade.set_active(false);
    return shade;
}

// A vertical instrument: track, filled bar, a marker the controller moves, and a readout.
void instrument(GameObject& parent, const std::string& title, float x, Ref<UiImage>& bar,
                Ref<GameObject>& marker, Ref<Text>& readout, Vec4 colour) {
    auto& track = ui::image(parent, title + "Track", Vec2(0.5f), Vec2(x, 2.5f), Vec2(24.0f, 345.0f),
                            theme::kGaugeTrack);
    track.get_component<UiImage>()->raycast_target = false;
    auto& fill =
        ui::image(track, title + "Bar", Vec2(0.0f), Vec2(0.0f), Vec2(24.0f, 345.0f), colour);
    auto* img = fill.get_component<UiImage>();
    img->type = UiImageType::Filled;
    img->fill_method = FillMethod::Vertical;
    img->fill_origin = FillOrigin::Bottom;
    img->set_fill_amount(0.0f);
    img->raycast_target = false;
    bar = img;
    // The marker's local position is set by the controller: (x, value scaled - 170).
    auto& tag =
        ui::image(parent, title + "Tag", Vec2(0.5f), Vec2(0.0f), Vec2(56.0f, 8.0f), theme::kMarker);
    tag.get_component<RectTransform>()->pivot = Vec2(0.5f);
    tag.get_component<UiImage>()->raycast_target = false;
    tag.transform().set_local_position(Vec3(x, -170.0f, 0.0f));
    marker = tag;
    auto& label =
        ui::label(parent, title, "00", Vec2(0.5f), Vec2(x, 200.0f), Vec2(120.0f, 40.0f), 30.0f);
    label.get_component<Text>()->shadow = true;
    readout = label.get_component<Text>();
    // Shadowed like the readout: over the sky's white clouds a bare caption disappears.
    ui::label(parent, title + "Caption", title == "Altitude" ? "ALT" : "SPD", Vec2(0.5f),
              Vec2(x, 235.0f), Vec2(120.0f, 30.0f), 22.0f, theme::kInstrumentCaption)
        .get_component<Text>()
        ->shadow = true;
}

void build_banner(GameObject& canvas, GameManager& gm) {
    // Across the top between the instrument column and the mini-map, under the fuel gauge and
    // the escort's readouts.
    auto& banner = ui::image(canvas, "InstructionText", Vec2(0.5f, 1.0f), Vec2(0.0f, -112.0f),
                             Vec2(740.0f, 64.0f), theme::kPanel);
    auto* brt = banner.get_component<RectTransform>();
    brt->anchor_min = Vec2(0.0f, 1.0f);
    brt->anchor_max = Vec2(1.0f, 1.0f);
    brt->pivot = Vec2(0.5f, 1.0f);
    brt->size_delta = Vec2(-(kBannerLeft + kBannerRight), 64.0f);
    brt->set_anchored_position(Vec2((kBannerLeft - kBannerRight) * 0.5f, -112.0f));
    banner.get_component<UiImage>()->raycast_target = false;
    auto& text = ui::label(banner, "Message", "", Vec2(0.5f), Vec2(0.0f), Vec2(100.0f), 30.0f);
    text.get_component<RectTransform>()->stretch(16.0f, 4.0f, 16.0f, 4.0f);
    auto* t = text.get_component<Text>();
    t->best_fit = true;
    t->shadow = true;
    text.add_component<TextAnimator>();
    banner.set_active(false);
    gm.InstructionText = banner;
}

// Bottom left; the stick the thumb drags.
GameObject& build_touch_stick(GameObject& play) {
    auto& stick = ui::image(play, "TouchStick", Vec2(0.0f), Vec2(40.0f, 40.0f),
                            Vec2(220.0f, 220.0f), theme::kTouchControl);
    stick.get_component<UiImage>()->sprite = icons::disc(128);
    stick.add_component<TouchStick>();
    auto& knob =
        ui::image(stick, "Knob", Vec2(0.5f), Vec2(0.0f), Vec2(90.0f, 90.0f), theme::kTouchHandle);
    knob.get_component<UiImage>()->sprite = icons::disc(64);
    knob.get_component<UiImage>()->raycast_target = false;
    return stick;
}

// Bottom right: the throttle lever, and the engine's power beside it.
GameObject& build_throttle(GameObject& play) {
    auto& lever = ui::image(play, "Throttle", Vec2(1.0f, 0.0f), Vec2(-130.0f, 40.0f),
                            Vec2(90.0f, 260.0f), theme::kTouchControl);
    lever.add_component<ThrottleLever>();
    auto& handle =
        ui::image(lever, "Handle", Vec2(0.5f), Vec2(0.0f), Vec2(80.0f, 30.0f), theme::kTouchHandle);
    handle.get_component<UiImage>()->raycast_target = false;
    // The engine's power beside the lever, under its caption; short enough to clear the pause
    // button on a short screen.
    auto& power = ui::image(play, "PowerGauge", Vec2(1.0f, 0.0f), Vec2(-96.0f, 40.0f),
                            Vec2(22.0f, 210.0f), theme::kGaugeTrack);
    power.get_component<UiImage>()->raycast_target = false;
    auto& power_fill =
        ui::image(power, "Fill", Vec2(0.0f), Vec2(0.0f), Vec2(22.0f, 210.0f), theme::kAccent);
    auto* pf = power_fill.get_component<UiImage>();
    pf->type = UiImageType::Filled;
    pf->fill_method = FillMethod::Vertical;
    pf->fill_origin = FillOrigin::Bottom;
    pf->set_fill_amount(0.0f);
    pf->raycast_target = false;
    power.add_component<PowerGauge>().bar = Ref<UiImage>(*pf);
    ui::label(play, "PowerCaption", "PWR", Vec2(1.0f, 0.0f), Vec2(-86.0f, 252.0f),
              Vec2(42.0f, 20.0f), 16.0f, theme::kInstrumentCaption)
        .get_component<Text>()
        ->shadow = true;
    return lever;
}

// Stick bottom left, throttle bottom right, brake beside it; they fade while untouched.
void build_flight_controls(GameObject& play, GameManager& gm) {
    GameObject& stick = build_touch_stick(play);
    GameObject& lever = build_throttle(play);
    auto& brake = ui::button(play, "Brake_Btn", "BRAKE", Vec2(1.0f, 0.0f), Vec2(-232.0f, 40.0f),
                             Vec2(140.0f, 90.0f), nullptr, theme::kDanger);
    brake.add_component<BrakeButton>();
    brake.set_active(false);
    gm.Brake_Btn = brake;
    auto& fade = play.add_component<TouchControlsFade>();
    fade.controls = {Ref<GameObject>(stick), Ref<GameObject>(lever), Ref<GameObject>(brake)};
}

// Where to go, bottom centre between the stick and the brake, above the ad banner (50 units
// of a canvas of this scale) that lies under it; and its mark on the mini-map.
void build_way_pointer(GameObject& play, GameManager& gm) {
    auto& way = ui::label(play, "WayPointer", "", Vec2(0.5f, 0.0f), Vec2(0.0f, 56.0f),
                          Vec2(360.0f, 50.0f), 30.0f, theme::kAccent);
    auto* wt = way.get_component<Text>();
    wt->best_fit = true;
    wt->bold = true;
    wt->shadow = true;
    wt->wrap = false;
    auto& pointer = way.add_component<WayPointer>();
    pointer.plain_colour = theme::kAccent;
    pointer.hint_colour = theme::kHintText;
    // A red dot ringed in white, clear on ground, sea and runway.
    GameObject* goal =
        gm.MiniMap ? gm.MiniMap->find_child("MiniMapCanvas/MiniMapFrame/GoalMark") : nullptr;
    auto* map = gm.MiniMap ? gm.MiniMap->get_component<MiniMap>() : nullptr;
    if (!goal || !map) return;
    auto& rim = ui::image(*goal, "Rim", Vec2(0.5f), Vec2(0.0f), Vec2(18.0f), theme::kText);
    auto& dot = ui::image(*goal, "Dot", Vec2(0.5f), Vec2(0.0f), Vec2(12.0f), theme::kGoalMark);
    for (GameObject* o : {&rim, &dot}) {
        o->get_component<UiImage>()->sprite = icons::disc(32);
        o->get_component<UiImage>()->raycast_target = false;
        o->set_active(false);
    }
    auto& mark = goal->add_component<MapMark>();
    mark.pointer = Ref<WayPointer>(pointer);
    mark.map = Ref<MiniMap>(*map);
}

// Along the top: the gauge the mission's clock drains, and its percentage.
void build_fuel_gauge(GameObject& play, GameManager& gm) {
    auto& fuel = ui::image(play, "Fuel", Vec2(0.5f, 1.0f), Vec2(15.0f, -40.0f), Vec2(320.0f, 28.0f),
                           theme::kGaugeTrack);
    auto& gauge =
        ui::image(fuel, "FuelGauge", Vec2(0.0f), Vec2(0.0f), Vec2(320.0f, 28.0f), Vec4(1.0f));
    auto* g = gauge.get_component<UiImage>();
    g->type = UiImageType::Filled;
    g->fill_method = FillMethod::Horizontal;
    g->fill_origin = FillOrigin::Left;
    g->raycast_target = false;
    gm.fill_Image = g;
    ui::label(fuel, "FuelCaption", "FUEL", Vec2(0.0f, 0.5f), Vec2(-78.0f, 0.0f), Vec2(70.0f, 30.0f),
              22.0f)
        .get_component<Text>()
        ->shadow = true;
    auto& fc = ui::label(fuel, "FuelConter", "100", Vec2(1.0f, 0.5f), Vec2(84.0f, 0.0f),
                         Vec2(76.0f, 36.0f), 28.0f);
    fc.get_component<Text>()->alignment = TextAnchor::MiddleLeft;
    fc.get_component<Text>()->shadow = true;
    gm.FuelConter = fc.get_component<Text>();
}

// Altitude and speed top left: the captions at the column's top edge, the tracks above the
// stick.
void build_instruments(GameObject& canvas, GameObject& play, GameManager& gm) {
    auto& inst = ui::element(play, "Instruments", Vec2(0.0f, 1.0f), Vec2(24.0f, -16.0f),
                             Vec2(260.0f, 500.0f));
    auto& fit = inst.add_component<FitAboveStick>();
    fit.canvas = Ref<Canvas>(canvas.get_component<Canvas>());
    instrument(inst, "Altitude", -70.0f, gm.AltiTudeFillImg, gm.AltiTag, gm.Altitude,
               theme::kAltitudeBar);
    instrument(inst, "SpeedText", 70.0f, gm.SpeedFillImg, gm.SpeedTag, gm.SpeedText,
               theme::kSpeedBar);
}

// Escort and chase readouts in a row under the fuel gauge, above the banner: clear of the
// middle of the view, where the aeroplane they are about flies. Shown by the computer-flown
// aeroplane when it starts.
void build_opponent_readouts(GameObject& play, GameManager& gm) {
    auto& dist = ui::image(play, "DistanceText", Vec2(0.5f, 1.0f), Vec2(-110.0f, -74.0f),
                           Vec2(190.0f, 30.0f), theme::kGaugeTrack);
    ui::label(dist, "Caption", "DISTANCE", Vec2(0.0f, 0.5f), Vec2(8.0f, 0.0f), Vec2(104.0f, 26.0f),
              18.0f);
    ui::label(dist, "Value", "00", Vec2(1.0f, 0.5f), Vec2(-8.0f, 0.0f), Vec2(66.0f, 28.0f), 24.0f);
    dist.set_active(false);
    gm.DistanceText = dist;
    auto& health = ui::image(play, "HealthBar", Vec2(0.5f, 1.0f), Vec2(95.0f, -80.0f),
                             Vec2(160.0f, 18.0f), theme::kGaugeTrack);
    auto& hfill =
        ui::image(health, "Fill", Vec2(0.0f), Vec2(0.0f), Vec2(160.0f, 18.0f), theme::kDanger);
    auto* hf = hfill.get_component<UiImage>();
    hf->type = UiImageType::Filled;
    hf->fill_method = FillMethod::Horizontal;
    ui::label(health, "Value", "100", Vec2(1.0f, 0.5f), Vec2(46.0f, 0.0f), Vec2(42.0f, 24.0f),
              18.0f);
    health.set_active(false);
    gm.HealthBar = health;
}

// Once a lost flight's failure is due: the readouts go, and a line in the where-to-go line's
// place says what happened.
void build_ending(GameObject& play, GameManager& gm) {
    auto& status = ui::label(play, "StatusLine", "", Vec2(0.5f, 0.0f), Vec2(0.0f, 56.0f),
                             Vec2(360.0f, 70.0f), 30.0f, theme::kText);
    auto* st = status.get_component<Text>();
    st->best_fit = true;
    st->bold = true;
    st->shadow = true;
    status.set_active(false);
    auto& ending = play.add_component<EndingHud>();
    ending.gm = Ref<GameManager>(gm);
    ending.status = Ref<Text>(*st);
    for (const char* name : {"Instruments", "Fuel", "PowerGauge", "PowerCaption", "WayPointer"})
        if (GameObject* o = play.find_child(name)) ending.readouts.emplace_back(o);
    ending.readouts.push_back(gm.DistanceText);
    ending.readouts.push_back(gm.HealthBar);
}

// The mark over the other aeroplane, drawn over the rest of the flight panel and kept from
// behind any of its boxes.
PlaneMarker& build_plane_marker(GameObject& canvas, GameObject& play, GameManager& gm) {
    auto& mark = ui::element(play, "PlaneMarker", Vec2(0.0f), Vec2(0.0f), Vec2(96.0f, 66.0f));
    mark.get_component<RectTransform>()->pivot = Vec2(0.5f, 0.0f);
    auto& chevron =
        ui::image(mark, "Chevron", Vec2(0.5f, 0.0f), Vec2(0.0f), Vec2(34.0f, 34.0f), Vec4(1.0f));
    chevron.get_component<UiImage>()->raycast_target = false;
    auto& distance = ui::label(mark, "Distance", "", Vec2(0.5f, 0.0f), Vec2(0.0f, 36.0f),
                               Vec2(96.0f, 30.0f), 22.0f);
    auto* dt = distance.get_component<Text>();
    dt->bold = true;
    dt->shadow = true;
    dt->best_fit = true;
    auto& marker = mark.add_component<PlaneMarker>();
    marker.canvas = Ref<Canvas>(canvas.get_component<Canvas>());
    marker.chevron = Ref<UiImage>(*chevron.get_component<UiImage>());
    marker.distance = Ref<Text>(*dt);
    for (int side = 0; side < 4; ++side)
        marker.chevrons[static_cast<std::size_t>(side)] = marker_chevron(side);
    marker.rival_colour = theme::kRivalMark;
    marker.escort_colour = theme::kEscortMark;
    marker.target_colour = theme::kTargetMark;
    for (const auto& child : play.children())
        if (child.get() != &mark) marker.keep_clear.emplace_back(child.get());
    if (GameObject* frame =
            gm.MiniMap ? gm.MiniMap->find_child("MiniMapCanvas/MiniMapFrame") : nullptr)
        marker.keep_clear.emplace_back(frame);
    for (auto* o : {&mark, &chevron, &distance}) o->set_active(o == &mark);
    return marker;
}

void build_flight_panel(Engine& engine, GameObject& canvas, GameManager& gm) {
    auto& play = engine.create_object("GamePlay", &canvas);
    play.add_component<RectTransform>().stretch();
    gm.GamePlay = play;
    // While it is hidden the player's keys and pad fly no more than its controls do.
    engine.state<FlightPanel>().panel = play;
    build_flight_controls(play, gm);
    build_way_pointer(play, gm);
    build_fuel_gauge(play, gm);
    build_instruments(canvas, play, gm);
    op_button(play, gm, "Pause_Resume", "II", Vec2(1.0f), Vec2(-30.0f, -275.0f), Vec2(70.0f, 70.0f),
              &GameManager::Pause_Resume);
    build_opponent_readouts(play, gm);
    build_ending(play, gm);
}

// What to do, low in the middle above the where-to-go line, clear of the controls.
void build_mission_task(GameObject& canvas, GameManager& gm) {
    auto& task = ui::image(canvas, "MissionTask", Vec2(0.5f, 0.0f), Vec2(0.0f, 140.0f),
                           Vec2(560.0f, 40.0f), theme::kGaugeTrack);
    task.get_component<UiImage>()->raycast_target = false;
    auto& task_text =
        ui::label(task, "Text", "", Vec2(0.5f), Vec2(0.0f), Vec2(540.0f, 36.0f), 22.0f);
    task_text.get_component<Text>()->best_fit = true;
    task_text.get_component<Text>()->shadow = true;
    auto& line = task.add_component<TaskLine>();
    line.gm = Ref<GameManager>(gm);
    line.label = Ref<Text>(*task_text.get_component<Text>());
}

// The result: one of three rows of stars, the coins won, and the way on.
void build_success_panel(GameObject& canvas, GameManager& gm) {
    auto& mc = dialog(canvas, "MC_Panel", "MISSION COMPLETE", Vec2(640.0f, 420.0f));
    auto& mcbox = *mc.find_child("Box");
    for (int stars = 1; stars <= 3; ++stars) {
        auto& row = ui::element(mcbox, "Star" + std::to_string(stars), Vec2(0.5f, 1.0f),
                                Vec2(0.0f, -100.0f), Vec2(300.0f, 90.0f));
        for (int i = 0; i < 3; ++i) {
            auto& star = ui::image(row, "Star", Vec2(0.0f, 0.5f),
                                   Vec2(10.0f + 100.0f * static_cast<float>(i), 0.0f),
                                   Vec2(80.0f, 80.0f), i < stars ? theme::kAccent : theme::kUnlit);
            star.get_component<UiImage>()->sprite = icons::star(96);
        }
        row.set_active(false);
        gm.Stars.push_back(row);
    }
    ui::label(mcbox, "CoinsCaption", "COINS", Vec2(0.5f, 1.0f), Vec2(-80.0f, -220.0f),
              Vec2(150.0f, 40.0f), 28.0f);
    auto& cash = ui::label(mcbox, "cash_on_MC", "0", Vec2(0.5f, 1.0f), Vec2(80.0f, -220.0f),
                           Vec2(150.0f, 40.0f), 34.0f, theme::kAccent);
    cash.get_component<Text>()->alignment = TextAnchor::MiddleLeft;
    gm.cash_on_MC = cash.get_component<Text>();
    // Under the coins when this run is the level's fastest win: "NEW BEST  1:42.35".
    auto& best = ui::label(mcbox, "NewBest", "NEW BEST", Vec2(0.5f, 1.0f), Vec2(0.0f, -272.0f),
                           Vec2(520.0f, 40.0f), 30.0f, theme::kAccent);
    best.get_component<Text>()->bold = true;
    best.set_active(false);
    op_button(mcbox, gm, "Home", "HOME", Vec2(0.5f, 0.0f), Vec2(-210.0f, 30.0f),
              Vec2(180.0f, 70.0f), &GameManager::Home);
    op_button(mcbox, gm, "RestartMission", "RETRY", Vec2(0.5f, 0.0f), Vec2(0.0f, 30.0f),
              Vec2(180.0f, 70.0f), &GameManager::RestartMission);
    op_button(mcbox, gm, "NextMission", "NEXT", Vec2(0.5f, 0.0f), Vec2(210.0f, 30.0f),
              Vec2(180.0f, 70.0f), &GameManager::NextMission, theme::kButtonGo);
    gm.MC_Panel = mc;
}

void build_failure_panel(GameObject& canvas, GameManager& gm) {
    auto& mf = dialog(canvas, "MF_Panel", "MISSION FAILED", Vec2(560.0f, 320.0f));
    auto& mfbox = *mf.find_child("Box");
    // Why it ended, on a line of its own under the title.
    auto& reason = ui::label(mfbox, "FailureReason", "", Vec2(0.5f, 1.0f), Vec2(0.0f, -120.0f),
                             Vec2(520.0f, 44.0f), 30.0f);
    gm.FailureReason = reason.get_component<Text>();
    op_button(mfbox, gm, "Home", "HOME", Vec2(0.5f, 0.0f), Vec2(-110.0f, 40.0f),
              Vec2(180.0f, 70.0f), &GameManager::Home);
    op_button(mfbox, gm, "RestartMission", "RETRY", Vec2(0.5f, 0.0f), Vec2(110.0f, 40.0f),
              Vec2(180.0f, 70.0f), &GameManager::RestartMission, theme::kButtonGo);
    gm.MF_Panel = mf;
}

void build_pause_panel(GameObject& canvas, GameManager& gm) {
    auto& pause = dialog(canvas, "PausePanel", "PAUSED", Vec2(560.0f, 440.0f));
    auto& pbox = *pause.find_child("Box");
    op_button(pbox, gm, "Pause_Resume", "RESUME", Vec2(0.5f), Vec2(0.0f, 60.0f),
              Vec2(280.0f, 70.0f), &GameManager::Pause_Resume, theme::kButtonGo);
    op_button(pbox, gm, "ShowControlsHelp", "CONTROLS", Vec2(0.5f), Vec2(-110.0f, -30.0f),
              Vec2(200.0f, 60.0f), &GameManager::ShowControlsHelp);
    Ref<SettingsScreen> settings(build_settings_screen(*canvas.engine()));
    ui::button(pbox, "OpenSettings", "SETTINGS", Vec2(0.5f), Vec2(110.0f, -30.0f),
               Vec2(200.0f, 60.0f), [settings] {
                   if (SettingsScreen* s = settings.get()) s->Open();
               });
    op_button(pbox, gm, "RestartMission", "RESTART", Vec2(0.5f, 0.0f), Vec2(-125.0f, 30.0f),
              Vec2(220.0f, 64.0f), &GameManager::RestartMission);
    op_button(pbox, gm, "Home", "HOME", Vec2(0.5f, 0.0f), Vec2(125.0f, 30.0f), Vec2(220.0f, 64.0f),
              &GameManager::Home);
    gm.PausePanel = pause;
}

// The quit question and the rating pop-up.
void build_questions(GameObject& canvas, GameManager& gm) {
    auto& quit = dialog(canvas, "QuitPanel", "QUIT THE GAME?", Vec2(560.0f, 300.0f));
    auto& qbox = *quit.find_child("Box");
    op_button(qbox, gm, "Quit_Yes", "YES", Vec2(0.5f, 0.0f), Vec2(-110.0f, 40.0f),
              Vec2(180.0f, 70.0f), &GameManager::Quit_Yes, theme::kDanger);
    op_button(qbox, gm, "Quit", "NO", Vec2(0.5f, 0.0f), Vec2(110.0f, 40.0f), Vec2(180.0f, 70.0f),
              &GameManager::Quit, theme::kButtonGo);
    gm.QuitPanel = quit;

    auto& rate = dialog(canvas, "RateUsPopUP", "ENJOYING THE FLIGHT?", Vec2(600.0f, 320.0f));
    auto& rbox = *rate.find_child("Box");
    op_button(rbox, gm, "Rate_us", "RATE US", Vec2(0.5f, 0.0f), Vec2(-120.0f, 40.0f),
              Vec2(200.0f, 70.0f), &GameManager::Rate_us, theme::kButtonGo);
    op_button(rbox, gm, "rateUspopUp_close", "LATER", Vec2(0.5f, 0.0f), Vec2(120.0f, 40.0f),
              Vec2(200.0f, 70.0f), &GameManager::rateUspopUp_close);
    gm.RateUsPopUP = rate;
}

void build_loading_panels(GameObject& canvas, GameManager& gm) {
    auto& loading = ui::panel(canvas, "Loading", theme::kLoadingCover);
    ui::label(loading, "Text", "LOADING...", Vec2(0.5f), Vec2(0.0f), Vec2(400.0f, 60.0f), 44.0f);
    loading.set_active(false);
    gm.Loading = loading;
    auto& advert =
        ui::panel(canvas, "LoadingAdvert", theme::with_alpha(theme::kLoadingCover, 0.92f));
    ui::label(advert, "Text", "LOADING AD...", Vec2(0.5f), Vec2(0.0f), Vec2(400.0f, 60.0f), 40.0f);
    advert.set_active(false);
    gm.LoadingAdvert = advert;
}

void build_panels(GameObject& canvas, GameManager& gm) {
    // The banner goes under the panels: their dimming covers it, and they sit clear of it.
    build_banner(canvas, gm);
    build_mission_task(canvas, gm);
    build_success_panel(canvas, gm);
    build_failure_panel(canvas, gm);
    build_pause_panel(canvas, gm);
    build_questions(canvas, gm);
    build_loading_panels(canvas, gm);
}

}  // namespace

void build_gameplay_ui(Engine& engine, GameManager& gm) {
    // The flight panel on a canvas of its own, so that the player's HUD scale sizes the
    // gauges and controls but not the dialogs drawn over them.
    auto& hud = ui::canvas(engine, "FlightCanvas", 0);
    hud.get_component<Canvas>()->hud = true;
    build_flight_panel(engine, hud, gm);
    PlaneMarker& marker = build_plane_marker(hud, *gm.GamePlay, gm);
    if (auto* ending = gm.GamePlay->get_component<EndingHud>())
        ending->readouts.emplace_back(marker.game_object());
    auto& canvas = ui::canvas(engine, "Canvas", 0);
    build_panels(canvas, gm);
    // The banner and the briefing's line over the flight panel are boxes the mark keeps off.
    marker.keep_clear.push_back(gm.InstructionText);
    if (GameObject* task = canvas.find_child("MissionTask")) marker.keep_clear.emplace_back(task);
    // The controls help covers the banner: it opens with the first flight's briefing.
    build_controls_help(engine, gm);
}

}  // namespace ondrivel
