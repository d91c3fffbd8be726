#pragma once
// A scene's pictures painted on a thread of their own while the thread that built the scene
// does something else: opening the window, which is mostly loading the GL driver on one core.

#include <thread>
#include <vector>

#include "platform/render.h"

namespace ondrivel {

class Engine;

// The pictures the active scene shows that are still waiting to be painted (the textures of
// its meshes' materials, its UI's images and raw images), each once, in the order first met.
std::vector<ImagePtr> unpainted_pictures(const Engine& engine);

// Paints `pictures` (Image::ready) on a thread of its own. Until wait() has returned nothing
// else may touch them; their drawings only compute, so each comes out as it would have on the
// thread that shows it. Without a thread to be had, they are painted when first needed.
class PaintAhead {
  public:
    explicit PaintAhead(std::vector<ImagePtr> pictures);
    ~PaintAhead();  // waits
    PaintAhead(const PaintAhead&) = delete;
    PaintAhead& operator=(const PaintAhead&) = delete;

    void wait();

  private:
    std::vector<ImagePtr> pictures_;
    std::thread thread_;
};

}  // namespace ondrivel
