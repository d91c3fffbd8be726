#pragma once
// Math types shared by the game and the engine: GLM vectors and quaternions.
// World axes: Y up, +Z forward, +X right. Angles are degrees at every API that
// takes Euler angles; quaternions and the flight model's readings use radians.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace ondrivel {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

// Yaw about Y, then pitch about X, then roll about Z (applied roll first), in degrees.
// Positive yaw turns +Z toward +X; positive pitch lowers the nose.
Quat quat_from_euler(const Vec3& degrees);
// Inverse of quat_from_euler; each angle in [0, 360).
Vec3 euler_from_quat(const Quat& q);

// a + (b - a) * t with t clamped to 0..1.
float lerp_clamped(float a, float b, float t);

}  // namespace ondrivel
