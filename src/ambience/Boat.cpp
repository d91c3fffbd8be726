/*
 * Records the starting pose once, then on each drawn frame places the object afresh from that
 * record and a sine of game time, so no error accumulates.
 */
#include "ambience/Boat.h"

#include <cmath>

#include "platform/engine.h"
#include "platform/object.h"
#include "platform/time.h"

namespace ondrivel {

void Boat::start() {
    Transform& t = transform();
    orgY = t.position().y;
    rest_y_ = orgY;
    rest_local_ = t.local_position();
    heading_ = t.local_euler_angles();
    const GameObject* parent = game_object().parent();
    if (parent) {
        const Vec3 up = t.position() + Vec3(0.0f, 1.0f, 0.0f);
        // One world unit up as seen by the parent: under an unrotated parent scaled by 2 it is (0,
        // 0.5, 0), so a 0.2 world rise becomes 0.1 locally.
        rise_local_ = parent->transform().inverse_transform_point(up) - rest_local_;
    }
}

void Boat::update() {
    // Only scenery (no collider): where nothing is drawn, it keeps still.
    if (!engine().renders()) return;
    const double phase = time().time() * static_cast<double>(waveSpeed);
    Transform& t = transform();
    const float y = orgY + moveDis * static_cast<float>(std::sin(phase));
    // Measured from the height at start, so changing orgY later moves the middle of the bobbing.
    t.set_local_position(rest_local_ + rise_local_ * (y - rest_y_));
    Vec3 angles = heading_;
    angles.z = kRollDegrees * static_cast<float>(std::sin(phase + kRollLead));
    t.set_local_euler_angles(angles);
}

}  // namespace ondrivel
