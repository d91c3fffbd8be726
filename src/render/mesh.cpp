/*
 * Computes a mesh's bounding box and merges one mesh into another under a transform and a colour
 * tint, as when many small pieces become one.
 */
#include <glm/gtc/matrix_inverse.hpp>

#include "platform/render.h"

namespace ondrivel {

void Mesh::recompute_bounds() {
    if (vertices.empty()) {
        bounds_min = bounds_max = Vec3(0.0f);
        return;
    }
    // Starting from a real vertex, not from zero, keeps the origin out of the box.
    bounds_min = bounds_max = vertices.front().position;
    for (const Vertex& v : vertices) {
        bounds_min = glm::min(bounds_min, v.position);
        bounds_max = glm::max(bounds_max, v.position);
    }
}

void Mesh::append(const Mesh& other, const Mat4& m, Vec4 colour) {
    const auto base = static_cast<std::uint32_t>(vertices.size());
    // The inverse transpose keeps normals perpendicular under uneven scaling: with x doubled,
    // direction (1, 1, 0) becomes (0.5, 1, 0) before normalising. One that comes out with no
    // length keeps its old value.
    const glm::mat3 normal_matrix = glm::inverseTranspose(glm::mat3(m));
    vertices.reserve(vertices.size() + other.vertices.size());
    for (Vertex v : other.vertices) {
        v.position = Vec3(m * Vec4(v.position, 1.0f));
        const Vec3 n = normal_matrix * v.normal;
        const float len = glm::length(n);
        v.normal = len > 0.0f ? n / len : v.normal;
        v.colour *= colour;
        vertices.push_back(v);
    }
    // A mirroring transform turns triangles inside out; swap two corners to keep them facing out.
    const bool mirrored = glm::determinant(glm::mat3(m)) < 0.0f;
    const std::size_t whole = other.indices.size() / 3 * 3;
    indices.reserve(indices.size() + whole);
    for (std::size_t i = 0; i < whole; i += 3) {
        const std::uint32_t a = other.indices[i], b = other.indices[i + 1],
                            c = other.indices[i + 2];
        if (mirrored) {
            // With base 4, triangle 0 1 2 becomes 4 6 5.
            indices.insert(indices.end(), {base + a, base + c, base + b});
        } else {
            indices.insert(indices.end(), {base + a, base + b, base + c});
        }
    }
    recompute_bounds();
    touch();
}

}  // namespace ondrivel
