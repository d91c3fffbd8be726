/*
 * Places each moved object straight from its recorded start position and the game time, not from
 * where it stood a step ago, so rounding does not build up; predict uses the same formula.
 */
#include "objectives/GateSway.h"

#include <cmath>

#include "platform/time.h"

namespace ondrivel {

void GateSway::start() {
    started_ = time().time();
    home_.clear();
    for (const auto& r : moved) {
        GameObject* o = r.get();
        // An empty slot still gets an entry, which keeps home_ and moved matching index for index.
        home_.push_back(o ? o->transform().position() : Vec3(0.0f));
    }
}

Vec3 GateSway::position_at(const Vec3& home, double t) const {
    if (period <= 0.0f) return home;
    constexpr double kTwoPi = 6.283185307179586;
    // With a period of 10, t = 2.5 gives home + offset and t = 7.5 gives home - offset.
    return home + offset * static_cast<float>(std::sin(kTwoPi * t / period));
}

std::optional<Vec3> GateSway::predict(const GameObject& o, double ahead) const {
    for (std::size_t i = 0; i < moved.size() && i < home_.size(); ++i)
        if (moved[i].get() == &o) return position_at(home_[i], time().time() - started_ + ahead);
    return std::nullopt;
}

void GateSway::fixed_update() {
    const double t = time().time() - started_;
    for (std::size_t i = 0; i < moved.size() && i < home_.size(); ++i)
        if (GameObject* o = moved[i].get()) o->transform().set_position(position_at(home_[i], t));
}

}  // namespace ondrivel
