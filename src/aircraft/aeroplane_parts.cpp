/*
 * Turns propellers and wheels a little each frame by speed times frame time, skipping references
 * that are no longer set.
 */
#include "aircraft/aeroplane_parts.h"

#include "aircraft/flight_model.h"
#include "platform/time.h"

namespace ondrivel {

void AeroplaneParts::update() {
    const auto* model = game_object().get_component<FlightModel>();
    const float dt = static_cast<float>(time().delta_time());
    if (dt <= 0.0f) return;
    if (spin_propellers) {
        const float power = model ? model->engine_power() : 0.0f;
        // Propellers stop only when the model is immobilised and its power has run out; half power
        // gives 540 + 1260 = 1800 degrees per second.
        const bool running = !model || !model->immobilised() || power > 0.0f;
        const float rate = running ? idle_spin + full_spin * power : 0.0f;
        for (auto& p : propellers)
            if (auto* o = p.get()) o->transform().rotate(Vec3(0.0f, 0.0f, rate * dt));
    }
    if (model && model->grounded() && wheel_radius > 0.0f) {
        // Distance over radius is the angle rolled: 0.07 units on a 0.35 wheel is 0.2 rad, about
        // 11.5 degrees.
        const float deg = glm::degrees(model->forward_speed() * dt / wheel_radius);
        for (auto& w : wheels)
            if (auto* o = w.get()) o->transform().rotate(Vec3(deg, 0.0f, 0.0f));
    }
}

}  // namespace ondrivel
