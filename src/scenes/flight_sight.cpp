/*
 * Samples one moment of a flight into a FlightSight. Printed readouts are kept as text and parsed
 * back to numbers, and the gauge, stick and banner are read from their widgets; attitude, heading
 * and the way to the target come from the scene objects. Without an aeroplane or a target it
 * returns early, leaving the later fields at their defaults.
 */
#include "scenes/flight_sight.h"

#include <cmath>
#include <cstdlib>
#include <numbers>

#include "mission/GameManager.h"
#include "objectives/WayPointer.h"
#include "platform/aircraft.h"
#include "platform/ui.h"
#include "ui/touch_stick.h"

namespace ondrivel {

namespace {

// Text that does not start with a number, or is empty, gives 0.
float number_in(const std::string& text) {
    return static_cast<float>(std::atof(text.c_str()));
}

std::string text_of(const Ref<Text>& label) {
    return label ? label->text : std::string();
}

}  // namespace

FlightSight look_at_hud(Engine& engine, GameManager& gm) {
    FlightSight s;
    s.t = engine.time().time();
    s.alt_text = text_of(gm.Altitude);
    s.spd_text = text_of(gm.SpeedText);
    s.fuel_text = text_of(gm.FuelConter);
    s.alt = number_in(s.alt_text);
    s.spd = number_in(s.spd_text);
    s.fuel = number_in(s.fuel_text);
    if (GameObject* gauge = gm.GamePlay ? gm.GamePlay->find_child("PowerGauge/Fill") : nullptr)
        if (auto* fill = gauge->get_component<UiImage>()) s.power = fill->fill_amount();
    if (GameObject* stick = gm.GamePlay ? gm.GamePlay->find_child("TouchStick") : nullptr) {
        auto* widget = stick->get_component<TouchStick>();
        GameObject* knob = stick->child(0);
        if (widget && knob && widget->radius > 0.0f)
            if (auto* rt = knob->get_component<RectTransform>()) {
                s.stick_x = rt->anchored_position().x / widget->radius;
                s.stick_y = rt->anchored_position().y / widget->radius;
            }
    }
    if (GameObject* banner = gm.InstructionText.get(); banner && banner->active_in_hierarchy())
        if (GameObject* line = banner->child(0))
            if (auto* text = line->get_component<Text>()) s.banner = text->text;
    GameObject* plane = gm.CurrentPlane.get();
    if (!plane) return s;
    if (auto* m = plane->get_component<Aeroplane>()) {
        s.roll = glm::degrees(m->roll_angle());
        s.pitch = -glm::degrees(m->pitch_angle());
    }
    const Vec3 nose = plane->transform().forward();
    // With x as the first argument, +Z is 0 and +X is 90; a nose towards -X comes out as -90 and
    // is stored as 270.
    const float heading = glm::degrees(std::atan2(nose.x, nose.z));
    s.heading = heading < 0.0f ? heading + 360.0f : heading;
    auto* pointer = engine.find_component<WayPointer>();
    GameObject* target = pointer ? pointer->target() : nullptr;
    if (!target) return s;
    // "<arrow>  GATE  1102  <arrow>": what it names stands between the first two gaps.
    const std::string& line = pointer->readout();
    // Gaps are double spaces, so LAST GATE keeps its single one. In "<  GATE  1102  >" a is 1 and
    // the search back from the first digit gives b as 7, leaving the four characters from 3.
    const std::size_t a = line.find("  "),
                      b = line.rfind("  ", line.find_first_of("0123456789") - 1);
    s.has_next = true;
    s.next = a != std::string::npos && b != std::string::npos && b > a
                 ? line.substr(a + 2, b - a - 2)
                 : "";
    const Vec3 to = target->transform().position() - plane->transform().position();
    // The remainder folds the difference into half a turn either way: a nose at 170 degrees and a
    // target at -170 differ by -340, which becomes 20, to the right.
    s.bearing = glm::degrees(std::remainder(std::atan2(to.x, to.z) - std::atan2(nose.x, nose.z),
                                            2.0f * std::numbers::pi_v<float>));
    s.elevation = glm::degrees(std::atan2(to.y, std::hypot(to.x, to.z)));
    s.distance = glm::length(to);
    return s;
}

}  // namespace ondrivel
