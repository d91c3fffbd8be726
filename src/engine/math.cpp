/*
 * Converts between Euler degrees and quaternions, using one order in both directions: roll is
 * applied first, then pitch, then yaw.
 */
#include "platform/math.h"

#include <algorithm>
#include <cmath>

namespace ondrivel {

Quat quat_from_euler(const Vec3& degrees) {
    const Vec3 r = glm::radians(degrees);
    const Quat yaw = glm::angleAxis(r.y, Vec3(0, 1, 0));
    const Quat pitch = glm::angleAxis(r.x, Vec3(1, 0, 0));
    const Quat roll = glm::angleAxis(r.z, Vec3(0, 0, 1));
    return yaw * pitch * roll;
}

namespace {
float wrap360(float deg) {
    // fmod keeps the sign, so -90 stays -90 and becomes 270 below.
    float w = std::fmod(deg, 360.0f);
    if (w < 0.0f) w += 360.0f;
    // A hair below a full turn counts as zero, so -0.00001 gives 0 and not nearly 360.
    if (w >= 360.0f - 1e-4f) w = 0.0f;
    return w;
}
}  // namespace

Vec3 euler_from_quat(const Quat& q) {
    // Decompose R = Ry(yaw) * Rx(pitch) * Rz(roll).
    const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    // Column-major: m[col][row].
    const float sin_pitch = std::clamp(-m[2][1], -1.0f, 1.0f);
    // asin gives only -90 to 90 degrees, so a pitch of 100 comes back as 80 with yaw and roll each
    // turned by 180: the same rotation, other numbers.
    float pitch = std::asin(sin_pitch);
    float yaw, roll;
    if (std::abs(sin_pitch) < 0.99999f) {
        yaw = std::atan2(m[2][0], m[2][2]);
        roll = std::atan2(m[0][1], m[1][1]);
    } else {
        // Looking straight up or down: fold roll into yaw.
        yaw = std::atan2(-m[0][2], m[0][0]);
        roll = 0.0f;
    }
    return Vec3(wrap360(glm::degrees(pitch)), wrap360(glm::degrees(yaw)),
                wrap360(glm::degrees(roll)));
}

float lerp_clamped(float a, float b, float t) {
    return a + (b - a) * std::clamp(t, 0.0f, 1.0f);
}

}  // namespace ondrivel
