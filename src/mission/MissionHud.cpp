/*
 * Writes what the session and the instruments report onto the scene objects that GameManager
 * refers to, and repeats mission events as short notes to on_event. References are resolved at the
 * moment of use and skipped when null, so a scene without some label or bar loses just that part
 * of the display. Readings go straight to their widgets, while both results end in
 * show_result_panel, which swaps the gameplay view for a panel. The only state is the controller
 * behind gm_.
 */
#include "mission/MissionHud.h"

#include "mission/GameManager.h"
#include "mission/MissionCatalogue.h"
#include "mission/ReadoutFormat.h"
#include "platform/text_animator.h"
#include "platform/trace.h"

namespace ondrivel {

namespace {
constexpr Vec4 kWhite{1.0f};
constexpr Vec4 kRed{1.0f, 0.0f, 0.0f, 1.0f};

void set_active(const Ref<GameObject>& o, bool on) {
    if (GameObject* obj = o.get()) obj->set_active(on);
}

// The component on child `index` of `parent`, or null.
template <class T>
T* on_child(const Ref<GameObject>& parent, std::size_t index) {
    GameObject* p = parent.get();
    GameObject* child = p ? p->child(index) : nullptr;
    return child ? child->get_component<T>() : nullptr;
}
}  // namespace

void MissionHud::note(const std::string& kind, const std::string& details) {
    if (gm_.on_event) gm_.on_event(kind, details);
}

void MissionHud::show_altitude(float a) {
    if (Text* label = gm_.Altitude.get()) label->text = format00(a);
    // The label follows any altitude, but the tag and bar move only inside this range and
    // otherwise stay where they last were. At 290 the tag sits at 290 / 2.9 - 170 = -70 and the
    // bar at 0.29.
    if (a >= 0.0f && a < 1000.0f) {
        if (GameObject* tag = gm_.AltiTag.get())
            tag->transform().set_local_position(Vec3(-70.0f, a / 2.9f - 170.0f, 0.0f));
        if (UiImage* bar = gm_.AltiTudeFillImg.get()) bar->set_fill_amount(a / 1000.0f);
    }
}

void MissionHud::show_speed(float v) {
    if (Text* label = gm_.SpeedText.get()) label->text = format00(v * 2.0f);
    // The label shows twice the speed, the tag and bar use the speed itself. At 105 the label
    // reads "210", the tag sits at 105 * 1.75 - 170 = 13.75 and the bar is half full; the bar's
    // fraction reaches 1 at 210, while the tag climbs on to 380.
    if (v >= 0.0f && v < 380.0f) {
        if (GameObject* tag = gm_.SpeedTag.get())
            tag->transform().set_local_position(Vec3(70.0f, v * 1.75f - 170.0f, 0.0f));
        if (UiImage* bar = gm_.SpeedFillImg.get()) bar->set_fill_amount(v / 210.0f);
    }
}

void MissionHud::show_fuel(const MissionEvent& tick) {
    UiImage* gauge = gm_.fill_Image.get();
    Text* counter = gm_.FuelConter.get();
    if (gauge) gauge->set_fill_amount(tick.value);
    if (counter) counter->text = tick.readout;
    // White again whenever the gauge is above the reserve; red only with the warning.
    if (tick.above_reserve || tick.low_fuel_warning) {
        // A later tick below the reserve carries neither flag and skips this block, so the red set
        // by the warning tick stays.
        const Vec4 colour = tick.above_reserve ? kWhite : kRed;
        if (gauge) gauge->colour = colour;
        if (counter) counter->colour = colour;
    }
    if (tick.low_fuel_warning) gm_.SetInstructionText("Hurry up Captain. You are out of fuel.");
    note("fuel", tick.readout);
}

void MissionHud::show_engine_cut() {
    if (UiImage* gauge = gm_.fill_Image.get()) gauge->set_fill_amount(0.0f);
    note("engine-cut");
}

void MissionHud::show_completed() {
    note("complete");
}

void MissionHud::show_stars(int stars, std::int32_t coins) {
    // Exactly one picture is lit: 2 stars light index 1 and switch the others off. A count of 0,
    // or one beyond the list, lights none.
    for (std::size_t i = 0; i < gm_.Stars.size(); ++i)
        set_active(gm_.Stars[i], static_cast<int>(i) == stars - 1);
    if (Text* label = gm_.cash_on_MC.get()) label->text = std::to_string(coins);
    std::string details = std::to_string(stars) + " coins " + std::to_string(coins);
    // An escort's stars come from how far behind the aeroplane the player ever fell.
    if (gm_.engine().service<Trace>() &&
        MissionCatalogue::opponent(gm_.CurrentLevelNumber) == OpponentRole::Escort)
        details += " greatest-distance=" + trace_number(gm_.MaxDistance, 1);
    note("stars", details);
}

void MissionHud::show_result_panel(const Ref<GameObject>& panel, const char* name) {
    set_active(gm_.GamePlay, false);
    set_active(panel, true);
    note("panel", name);
}

void MissionHud::show_success_panel() {
    show_result_panel(gm_.MC_Panel, "MC_Panel");
}

void MissionHud::show_unlocked(std::int32_t level_unlocked) {
    note("unlocked", std::to_string(level_unlocked));
}

void MissionHud::show_failure(FailureCause cause) {
    note("failed");
    if (Text* label = gm_.FailureReason.get()) label->text = failure_cause_text(cause);
    // The notes come out as "failed", "cause", "panel"; with no cause the middle one is left out,
    // though the label is still written.
    if (cause != FailureCause::None) note("cause", failure_cause_text(cause));
    show_result_panel(gm_.MF_Panel, "MF_Panel");
    gm_.SetInstructionText("Oops! Better luck next time Cap.");
}

void MissionHud::show_unbuilt_mission() {
    // Bypasses show_result_panel, so no "panel" note is sent and the reason label is left as it
    // was.
    set_active(gm_.GamePlay, false);
    set_active(gm_.MF_Panel, true);
}

void MissionHud::show_banner(const std::string& message) {
    set_active(gm_.InstructionText, true);
    if (GameObject* banner = gm_.InstructionText.get()) {
        if (GameObject* child = banner->child(0)) {
            // An animator on the first child takes precedence over a plain label.
            if (auto* anim = child->get_component<TextAnimator>())
                anim->set_text_and_play(message);
            else if (auto* label = child->get_component<Text>())
                label->text = message;
        }
    }
    note("banner", "\"" + message + "\"");
}

void MissionHud::hide_banner() {
    set_active(gm_.InstructionText, false);
}

void MissionHud::show_distance(float world_units) {
    if (Text* label = on_child<Text>(gm_.DistanceText, 1)) label->text = format00(world_units);
}

void MissionHud::hide_distance() {
    set_active(gm_.DistanceText, false);
}

void MissionHud::show_target_health(float fill) {
    // The children's order in the scene matters: 0 is the bar, 1 the percentage. A fill of 0.375
    // gives 37.5, which reads "38".
    if (UiImage* bar = on_child<UiImage>(gm_.HealthBar, 0)) bar->set_fill_amount(fill);
    if (Text* label = on_child<Text>(gm_.HealthBar, 1)) label->text = format00(fill * 100.0f);
}

}  // namespace ondrivel
