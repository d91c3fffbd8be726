#include "ambience/Boat.h"

#include <cmath>

namespace ondrivel {

void Boat::start() {
    orgY = transform().position().y;
}

void Boat::update() {
    const double phase = time().time() * static_cast<double>(waveSpeed);
    Transform& t = transform();
    Vec3 p = t.position();
    p.y = orgY + moveDis * static_cast<float>(std::sin(phase));
    t.set_position(p);
    Vec3 angles = t.local_euler_angles();
    angles.z = kRollDegrees * static_cast<float>(std::sin(phase + kRollLead));
    t.set_local_euler_angles(angles);
}

}  // namespace ondrivel
