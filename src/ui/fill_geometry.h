#pragma once
// The shape of a filled image, in the unit square (0,0 bottom left, 1,1 top right): a list of
// triangles, three points each, covering the filled part.

#include <vector>

#include "platform/math.h"
#include "platform/ui.h"

namespace ondrivel {

std::vector<Vec2> fill_triangles(FillMethod method, FillOrigin origin, bool clockwise,
                                 float amount);

}  // namespace ondrivel
