#include "ui/fill_geometry.h"

#include <algorithm>
#include <cmath>

namespace ondrivel {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kTwoPi = 2.0f * kPi;

void quad(std::vector<Vec2>& out, Vec2 min, Vec2 max) {
    out.insert(out.end(), {min, Vec2(max.x, min.y), max, min, max, Vec2(min.x, max.y)});
}

// Where a ray from the centre at `angle` leaves the unit square. Working in the square keeps
// the corners at 45 degrees, so each eighth of a turn fills an eighth of the area.
Vec2 edge_point(float angle) {
    const Vec2 d(std::cos(angle), std::sin(angle));
    const float t = 0.5f / std::max(std::abs(d.x), std::abs(d.y));
    return Vec2(0.5f) + d * t;
}

float start_angle(FillOrigin origin) {
    switch (origin) {
        case FillOrigin::Bottom:
            return -0.5f * kPi;
        case FillOrigin::Right:
            return 0.0f;
        case FillOrigin::Top:
            return 0.5f * kPi;
        case FillOrigin::Left:
            return kPi;
    }
    return 0.0f;
}

}  // namespace

std::vector<Vec2> fill_triangles(FillMethod method, FillOrigin origin, bool clockwise,
                                 float amount) {
    std::vector<Vec2> out;
    amount = std::clamp(amount, 0.0f, 1.0f);
    if (amount <= 0.0f) return out;
    switch (method) {
        case FillMethod::Horizontal:
            if (origin == FillOrigin::Right)
                quad(out, Vec2(1.0f - amount, 0.0f), Vec2(1.0f));
            else
                quad(out, Vec2(0.0f), Vec2(amount, 1.0f));
            return out;
        case FillMethod::Vertical:
            if (origin == FillOrigin::Top)
                quad(out, Vec2(0.0f, 1.0f - amount), Vec2(1.0f));
            else
                quad(out, Vec2(0.0f), Vec2(1.0f, amount));
            return out;
        case FillMethod::Radial360:
            break;
    }
    if (amount >= 1.0f) {
        quad(out, Vec2(0.0f), Vec2(1.0f));
        return out;
    }
    // A fan from the centre: the start edge point, every corner inside the sweep, the end.
    const float a0 = start_angle(origin);
    const float sign = clockwise ? -1.0f : 1.0f;
    const float sweep = amount * kTwoPi;
    std::vector<float> steps;  // angles past the start, in the sweep's direction
    for (float corner : {0.25f * kPi, 0.75f * kPi, 1.25f * kPi, 1.75f * kPi}) {
        float rel = std::fmod((corner - a0) * sign, kTwoPi);
        if (rel < 0.0f) rel += kTwoPi;
        if (rel > 1e-6f && rel < sweep) steps.push_back(rel);
    }
    std::sort(steps.begin(), steps.end());
    steps.insert(steps.begin(), 0.0f);
    steps.push_back(sweep);
    const Vec2 centre(0.5f);
    for (std::size_t i = 0; i + 1 < steps.size(); ++i) {
        const Vec2 a = edge_point(a0 + sign * steps[i]);
        const Vec2 b = edge_point(a0 + sign * steps[i + 1]);
        // Counter-clockwise winding whichever way the fill turns.
        if (clockwise)
            out.insert(out.end(), {centre, b, a});
        else
            out.insert(out.end(), {centre, a, b});
    }
    return out;
}

}  // namespace ondrivel
