#pragma once
// The OpenGL 3.3 core renderer. The front end creates it once its GL context is current and
// calls render() once per frame (the engine's render step), on the main thread. It draws the
// frame plan of every active camera in depth order, then the UI draw list over the whole
// window. GPU copies of meshes and images are made on first draw and kept until their CPU
// side is freed. Headless runs simply install no renderer.

#include <functional>
#include <memory>
#include <string>

#include "platform/render.h"

namespace ondrivel {

// Whether a driver description (GlRenderer::driver_description) names a software rasteriser
// (Mesa's llvmpipe, softpipe or swrast, SwiftShader), where every pixel costs CPU time.
bool is_software_driver(const std::string& description);

class GlRenderer {
  public:
    // Returns the UI to draw for a window of this size in pixels, or null for none. The list
    // must stay valid until render() returns.
    using UiSource = std::function<const UiDrawList*(Vec2 window_size)>;

    struct Stats {
        int cameras = 0;
        int draw_calls = 0;
        long long triangles = 0;
        int ui_batches = 0;
        int mesh_uploads = 0;     // since start-up
        int texture_uploads = 0;  // since start-up
        // Wall time of the last render(): all of it, and the part spent planning (our CPU
        // work; the rest is GL calls and the UI source's own time).
        double render_seconds = 0.0;
        double plan_seconds = 0.0;
    };

    // Shader trouble found while drawing goes to `log` (once per kind of material), if given.
    explicit GlRenderer(Log* log = nullptr);
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;
    ~GlRenderer();

    // Compiles the shaders; false with the reason in `error` (no 3.3 context, driver trouble).
    bool init(std::string& error);
    // The driver's own name for itself (GL_RENDERER, GL_VERSION), once init succeeded.
    std::string driver_description() const;
    void render(const Engine& engine, int width, int height);
    void set_ui_source(UiSource source);
    // Multisampling of the 3D picture: 0 or 1 for none, else the samples per pixel (as many as
    // the driver offers at most). The UI is drawn over the resolved picture, sharp as ever.
    void set_multisample(int samples);
    // The samples in use (0 when none, or when the driver refused).
    int multisample() const;
    // The pixels of what was just drawn (before the buffer swap), row 0 at the top.
    Image read_pixels(int width, int height) const;
    const Stats& stats() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace ondrivel
