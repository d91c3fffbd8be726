#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/object.h"
#include "platform/render.h"

namespace ondrivel {

Mat4 Camera::view_matrix() const {
    // Scale on the camera's object must not squash the view, so use position and rotation only.
    const Transform& t = transform();
    const Mat4 camera_to_world =
        glm::translate(Mat4(1.0f), t.position()) * glm::mat4_cast(t.rotation());
    // The engine looks along +Z; GL's eye space looks along -Z with the same +X and +Y.
    return glm::scale(Mat4(1.0f), Vec3(1.0f, 1.0f, -1.0f)) * glm::inverse(camera_to_world);
}

Mat4 Camera::projection_matrix(float aspect) const {
    if (!(aspect > 0.0f)) aspect = 1.0f;
    const float near_z = std::max(near_plane, 1e-4f);
    const float far_z = std::max(far_plane, near_z * 1.001f);
    Mat4 p;
    if (orthographic) {
        const float h = std::max(orthographic_size, 1e-4f);
        p = glm::ortho(-h * aspect, h * aspect, -h, h, near_z, far_z);
    } else {
        const float fov = std::clamp(field_of_view, 0.1f, 179.0f);
        p = glm::perspective(glm::radians(fov), aspect, near_z, far_z);
    }
    if (lens_shift != Vec2(0.0f)) {
        // Adds the shift to the normalised device position of every point: clip += shift * w.
        const Vec4 row3(p[0][3], p[1][3], p[2][3], p[3][3]);
        for (int c = 0; c < 4; ++c) {
            p[c][0] += lens_shift.x * row3[c];
            p[c][1] += lens_shift.y * row3[c];
        }
    }
    return p;
}

bool Camera::draws(int layer, float distance) const {
    if (layer < 0 || layer > 31) return false;
    if ((culling_mask & (1u << layer)) == 0) return false;
    const float limit = layer_cull_distances[static_cast<std::size_t>(layer)];
    return distance <= (limit > 0.0f ? limit : far_plane);
}

}  // namespace ondrivel
