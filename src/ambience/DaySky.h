#pragma once
// The day picture of the sky dome, painted in code so that a fresh machine needs no asset
// files: a blue gradient that pales to a haze at the horizon, a sun with its glow, and
// cumulus clouds on a flat layer overhead (so they shrink and crowd toward the horizon).
// Laid out for meshes::sky_dome: u round the vertical axis, v = 0 at the zenith, 1 at the
// nadir, texel (u, v) looking along (sin(pi v) sin(2 pi u), cos(pi v), sin(pi v) cos(2 pi u)).

#include <cstdint>

#include "platform/math.h"
#include "platform/render.h"

namespace ondrivel {

struct DaySkyLook {
    Vec3 zenith{0.2f, 0.42f, 0.8f};
    // Also everything below the horizon: give the fog this colour, and what the fog swallows
    // melts into the sky.
    Vec3 horizon{0.72f, 0.82f, 0.92f};
    Vec3 toward_sun{0.0f, 0.6f, 0.8f};  // from the dome's centre
    float sun_radius = 0.035f;          // radians; a little larger than life, to be seen
    float cloud_cover = 0.45f;          // 0 clear to 1 overcast
    std::uint32_t seed = 7u;
};

// `width` x `width` / 2 texels (at least 16 wide), painted by `threads` threads (0: a few, as the
// machine has cores) when first needed.
ImagePtr paint_day_sky(const DaySkyLook& look, int width = 1024, int threads = 0);

// The direction a texel (u, v) of the picture looks along, from the dome's centre.
Vec3 day_sky_direction(float u, float v);

}  // namespace ondrivel
