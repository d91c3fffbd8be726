#pragma once
// Conversions between our GLM types and Bullet's; both use Y up and the same handedness.

#include <btBulletDynamicsCommon.h>

#include "platform/math.h"

namespace ondrivel {

inline btVector3 bt(const Vec3& v) {
    return btVector3(v.x, v.y, v.z);
}
inline btQuaternion bt(const Quat& q) {
    return btQuaternion(q.x, q.y, q.z, q.w);
}
inline Vec3 gl(const btVector3& v) {
    return Vec3(v.x(), v.y(), v.z());
}
inline Quat gl(const btQuaternion& q) {
    return Quat(q.w(), q.x(), q.y(), q.z());
}
inline btTransform bt_pose(const Vec3& p, const Quat& q) {
    return btTransform(bt(q), bt(p));
}

}  // namespace ondrivel
