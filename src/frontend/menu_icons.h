#pragma once
// Small white icons drawn in code for the front-end scenes (tint them with the image colour),
// so the menus need no picture files. Each call makes a new image, drawn when its pixels are
// first needed (never in a headless run); main thread or any.

#include <map>
#include <tuple>

#include "platform/render.h"

namespace ondrivel::icons {

ImagePtr star(int size = 96);
ImagePtr padlock(int size = 64);
ImagePtr coin(int size = 64);
ImagePtr speaker(int size = 64);
ImagePtr disc(int size = 64);
// A diagonal bar from top left to bottom right: "off" over another icon.
ImagePtr slash(int size = 64);
// An aeroplane seen from above, nose up.
ImagePtr aeroplane(int size = 128);
// A box of width x height pixels with corners rounded by `radius` pixels (key caps); drawn at
// the size it is shown, so the corners stay round at any width.
ImagePtr rounded_box(int width, int height, float radius);

// Rounded boxes for widgets shown at a canvas size and drawn `scale` times larger (sharp on big
// screens): one image per size and corner, shared by the widgets drawn alike.
class RoundedBoxes {
  public:
    explicit RoundedBoxes(float scale) : scale_(scale) {}
    ImagePtr box(Vec2 size, float radius);

  private:
    using Key = std::tuple<int, int, int>;  // width, height, corner radius (pixels)
    float scale_;
    std::map<Key, ImagePtr> boxes_;
};

}  // namespace ondrivel::icons
