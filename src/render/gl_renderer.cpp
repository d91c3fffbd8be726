#include "render/gl_renderer.h"

#include <epoxy/gl.h>
#include <malloc.h>

#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <unordered_map>

#include "platform/log.h"
#include "platform/object.h"
#include "render/frame_plan.h"
#include "render/gl_program.h"
#include "render/gl_resource_cache.h"

namespace ondrivel {

namespace {

// One program per combination of features a material uses (compiled when first needed), so
// software GL interpolates and samples only what a surface needs: fragments are what costs
// there. Light and fog are worked out per vertex for the same reason; the low-poly world looks
// the same. Both happen in the engine's world space, so no axis conversion is needed here.
const char* kWorldVertex = R"(
in vec3 a_position;
in vec3 a_normal;
in vec2 a_uv;
in vec4 a_colour;
uniform mat4 u_model;
uniform mat4 u_view_projection;
uniform mat3 u_normal_matrix;
uniform vec2 u_uv_offset;
uniform vec2 u_uv_scale;
uniform vec3 u_light_direction;
uniform vec3 u_light_colour;
uniform vec3 u_ambient;
uniform vec2 u_fog_range;
uniform vec3 u_camera;
#if MORPH
// Terrain: where the vertex goes on the next coarser step's surface, and which blend moves it.
in vec2 a_morph;  // height, blend slot
in vec3 a_morph_normal;
in vec4 a_morph_colour;
uniform float u_morph[10];
#endif
out vec4 v_colour;
#if MAIN_TEXTURE
out vec2 v_uv;
#endif
#if SECOND_TEXTURE
out vec2 v_uv2;
#endif
#if LIT
out vec3 v_front_light;
#if DOUBLE_SIDED
out vec3 v_back_light;
#endif
vec3 light_for(vec3 n) {
    float diffuse = max(dot(n, -u_light_direction), 0.0);
    // A touch of sky-versus-ground in the ambient keeps unlit sides from looking flat.
    return u_ambient * (0.8 + 0.2 * n.y) + u_light_colour * diffuse;
}
#endif
#if FOG && PIXEL_FOG
out vec3 v_world;
#elif FOG
out float v_fog;
#endif
void main() {
    vec3 position = a_position;
    vec3 normal = a_normal;
    vec4 colour = a_colour;
#if MORPH
    float f = u_morph[int(a_morph.y + 0.5)];
    position.y = mix(position.y, a_morph.x, f);
    normal = mix(normal, a_morph_normal, f);
    colour = mix(colour, a_morph_colour, f);
#endif
    vec4 world = u_model * vec4(position, 1.0);
    v_colour = colour;
#if MAIN_TEXTURE
    v_uv = a_uv * u_uv_scale + u_uv_offset;
#endif
#if SECOND_TEXTURE
    v_uv2 = a_uv;
#endif
#if LIT
    vec3 n = normalize(u_normal_matrix * normal);
    v_front_light = light_for(n);
#if DOUBLE_SIDED
    v_back_light = light_for(-n);  // the inside of the surface
#endif
#endif
#if FOG && PIXEL_FOG
    v_world = world.xyz;
#elif FOG
    float d = length(world.xyz - u_camera);
    v_fog = clamp((d - u_fog_range.x) / max(u_fog_range.y - u_fog_range.x, 0.001), 0.0, 1.0);
#endif
    gl_Position = u_view_projection * world;
}
)";

// Compiled with the same defines as the vertex stage, so the inputs here match its outputs. Light
// multiplies the colour before fog is mixed in, which leaves distant surfaces at the plain fog
// colour however dark they are; neither touches alpha. Fog grows linearly over its range: from 10
// to 60, a point 35 away is half fog. The 0.001 floor keeps an empty range from dividing by zero.
const char* kWorldFragment = R"(
in vec4 v_colour;
#if MAIN_TEXTURE
in vec2 v_uv;
uniform sampler2D u_main;
#endif
#if SECOND_TEXTURE
in vec2 v_uv2;
uniform sampler2D u_second;
#endif
#if LIT
in vec3 v_front_light;
#if DOUBLE_SIDED
in vec3 v_back_light;
#endif
#endif
#if FOG && PIXEL_FOG
in vec3 v_world;
uniform vec3 u_camera;
uniform vec2 u_fog_range;
#elif FOG
in float v_fog;
#endif
#if FOG
uniform vec3 u_fog_colour;
#endif
uniform vec4 u_colour;
out vec4 o_colour;
void main() {
    vec4 c = u_colour * v_colour;
#if MAIN_TEXTURE
    c *= texture(u_main, v_uv);
#endif
#if SECOND_TEXTURE
    c *= texture(u_second, v_uv2);
#endif
#if LIT && DOUBLE_SIDED
    c.rgb *= gl_FrontFacing ? v_front_light : v_back_light;
#elif LIT
    c.rgb *= v_front_light;
#endif
#if FOG && PIXEL_FOG
    float fog = clamp((length(v_world - u_camera) - u_fog_range.x) /
                      max(u_fog_range.y - u_fog_range.x, 0.001), 0.0, 1.0);
    c.rgb = mix(c.rgb, u_fog_colour, fog);
#elif FOG
    c.rgb = mix(c.rgb, u_fog_colour, v_fog);
#endif
    o_colour = c;
}
)";

// Takes positions in window pixels with the origin at the top left and y pointing down, so y is
// flipped on the way to clip space. In a 1280 by 720 window the point (320, 180) lands at (-0.5,
// 0.5).
const char* kUiVertex = R"(#version 330 core
in vec2 a_position;
in vec2 a_uv;
in vec4 a_colour;
uniform vec2 u_screen;
out vec2 v_uv;
out vec4 v_colour;
void main() {
    v_uv = a_uv;
    v_colour = a_colour;
    gl_Position = vec4(a_position.x / u_screen.x * 2.0 - 1.0, 1.0 - a_position.y / u_screen.y * 2.0, 0.0, 1.0);
}
)";

// One program per way a batch is coloured: software GL runs every side of a branch for each
// pixel, so a mode chosen in the shader sampled the texture twice over every panel.
const char* kUiFragment = R"(
in vec2 v_uv;
in vec4 v_colour;
uniform sampler2D u_texture;
out vec4 o_colour;
void main() {
    vec4 c = v_colour;
#if UI_MODE == 1
    c *= texture(u_texture, v_uv);
#elif UI_MODE == 2
    c.a *= texture(u_texture, v_uv).r;
#endif
    o_colour = c;
}
)";

// The array size inside the shader text is a literal the compiler cannot compare with the
// constant, so a change to one without the other stops the build here.
static_assert(PatchLod::kMorphSlots == 10, "u_morph in kWorldVertex");

// Bits that select a world program; the combined value is also its index in Impl::world. A new bit
// needs a define in world_program() and a doubled kFeatureCombinations, or the modulo there would
// fold it onto an existing program.
enum Feature : unsigned {
    kLit = 1,
    kFog = 2,
    kMainTexture = 4,
    kSecondTexture = 8,
    kDoubleSided = 16,  // lit on both faces
    kPixelFog = 32,     // with kFog: worked out per pixel
    kMorph = 64,        // terrain blending between its steps
    kFeatureCombinations = 128
};

// A compiled feature combination with its uniform locations looked up once. Uniforms its features
// leave out stay at -1, so draw_pass can set most of them without asking which features are on.
struct WorldProgram {
    GlProgram program;
    GLint model = -1, view_projection = -1, normal_matrix = -1, uv_offset = -1, uv_scale = -1,
          colour = -1, light_direction = -1, light_colour = -1, ambient = -1, fog_colour = -1,
          fog_range = -1, camera = -1, morph = -1;
    // Compared with Impl::pass_serial, which is raised before each pass and so is at least 1; the
    // 0 here makes a new program take its uniforms on first use.
    std::uint64_t pass = 0;  // the camera pass whose uniforms it holds
};

// What every program drawing one camera's pass is given, worked out once for the pass.
struct PassUniforms {
    Mat4 view_projection{1.0f};
    Vec3 light_direction{0.0f, -1.0f, 0.0f};
    Vec3 light_colour{0.0f};
    const RenderSettings* look = nullptr;  // never null: a scene without one gets no fog
    Vec3 camera{0.0f};
};

PassUniforms pass_uniforms(const CameraPass& pass, const FramePlan& plan) {
    static const RenderSettings kNoSettings = [] {
        RenderSettings s;
        s.fog = false;
        return s;
    }();
    PassUniforms u;
    u.look = plan.settings ? plan.settings : &kNoSettings;
    if (plan.light) {
        u.light_direction = glm::normalize(plan.light->transform().forward());
        u.light_colour = plan.light->colour * plan.light->intensity;
    }
    u.view_projection = pass.projection * pass.view;
    u.camera = pass.position;
    return u;
}

// Sets the pass's rectangle as the viewport and scissor and clears it as the camera asks.
void clear_target(const Camera& cam, const PixelRect& r) {
    glViewport(r.x, r.y, r.width, r.height);
    glScissor(r.x, r.y, r.width, r.height);
    glEnable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    if (cam.clear_mode == ClearMode::SolidColour) {
        glClearColor(cam.background.x, cam.background.y, cam.background.z, cam.background.w);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else if (cam.clear_mode == ClearMode::DepthOnly) {
        glClear(GL_DEPTH_BUFFER_BIT);
    }
}

void set_blending(bool blending) {
    if (blending) {
        glEnable(GL_BLEND);
        glDepthMask(GL_FALSE);  // see-through things must not hide each other
    } else {
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
    }
}

void set_faces(const DrawItem& item, const Material& mat) {
    if (mat.double_sided) {
        glDisable(GL_CULL_FACE);
    } else {
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
    }
    // The engine-to-GL view flips Z, which turns outward-wound triangles clockwise on screen;
    // a mirroring model matrix flips them back.
    glFrontFace(item.mirrored ? GL_CCW : GL_CW);
}

// The program features an item needs: what its material asks for and its mesh can give.
unsigned item_features(const DrawItem& item, const Material& mat, bool mesh_morphs,
                       bool main_texture, bool second_texture, bool scene_fog) {
    unsigned features = 0;
    if (!mat.unlit) features |= kLit;
    if (!mat.unlit && mat.fog && scene_fog) features |= kFog;
    if ((features & kFog) && mat.fog_per_pixel) features |= kPixelFog;
    if (main_texture) features |= kMainTexture;
    if (second_texture) features |= kSecondTexture;
    if (mat.double_sided && !mat.unlit) features |= kDoubleSided;
    if (item.morph && mesh_morphs) features |= kMorph;
    return features;
}

void set_item_uniforms(const WorldProgram& w, unsigned features, const DrawItem& item,
                       const Material& mat) {
    glUniformMatrix4fv(w.model, 1, GL_FALSE, glm::value_ptr(item.model));
    if (features & kMorph) glUniform1fv(w.morph, PatchLod::kMorphSlots, item.morph_blend);
    if (features & kLit) {
        const glm::mat3 normal_matrix = glm::inverseTranspose(glm::mat3(item.model));
        glUniformMatrix3fv(w.normal_matrix, 1, GL_FALSE, glm::value_ptr(normal_matrix));
    }
    glUniform2fv(w.uv_offset, 1, glm::value_ptr(mat.texture_offset));
    glUniform2fv(w.uv_scale, 1, glm::value_ptr(mat.texture_scale));
    glUniform4fv(w.colour, 1, glm::value_ptr(mat.colour));
}

}  // namespace

// The picture of a camera drawn only every few frames, kept in a framebuffer of its own.
struct KeptPicture {
    // A zero framebuffer beside a nonzero size means a picture of that size could not be kept, and
    // the camera is drawn directly instead.
    GLuint framebuffer = 0, colour = 0, depth = 0;
    int width = 0, height = 0;
    // Raised on each showing and set back to 0 by a redraw, then compared with the camera's
    // redraw_interval.
    int age = 0;                  // frames since it was drawn
    std::uint64_t last_used = 0;  // the frame it was last shown
};

struct GlRenderer::Impl {
    std::unique_ptr<WorldProgram> world[kFeatureCombinations];
    // The UI's programs by how a batch is coloured: plain, by a picture, by a coverage mask.
    static constexpr int kUiModes = 3;
    GlProgram ui[kUiModes];
    GLint ui_screen[kUiModes] = {-1, -1, -1};
    std::string build_error;
    Log* log = nullptr;
    std::uint64_t pass_serial = 0;
    // The UI's vertices go round several buffers for the same reason streamed meshes do.
    static constexpr int kUiSlots = 3;
    GLuint ui_vao[kUiSlots] = {}, ui_vbo[kUiSlots] = {};
    int ui_slot = 0;
    std::vector<UiVertex> ui_vertices;
    GlResourceCache cache;
    UiSource ui_source;
    Stats stats;
    std::uint64_t frames = 0;
    int copies_let_go = 0;  // the cache's count when the heap was last trimmed
    bool ready = false;

    // The multisampled picture, resolved into the window's buffer before the UI.
    int samples_wanted = 0;
    // What the current buffer really has, which can be less than samples_wanted; 0 while there is
    // no buffer.
    int samples = 0;
    GLuint msaa_fbo = 0, msaa_colour = 0, msaa_depth = 0;
    int msaa_width = 0, msaa_height = 0;
    bool msaa_failed_logged = false;
    // Keyed by the camera's address, which is only compared and never followed, so an entry may
    // outlive its camera until the sweep in render() removes it.
    std::unordered_map<const Camera*, KeptPicture> kept;

    ~Impl() {
        glDeleteBuffers(kUiSlots, ui_vbo);
        glDeleteVertexArrays(kUiSlots, ui_vao);
        for (auto& [camera, picture] : kept) release(picture);
        drop_msaa();
    }

    // Zeroing the handles makes a repeated call harmless and tells bind_msaa to build the buffer
    // afresh.
    void drop_msaa() {
        if (msaa_fbo) glDeleteFramebuffers(1, &msaa_fbo);
        if (msaa_colour) glDeleteRenderbuffers(1, &msaa_colour);
        if (msaa_depth) glDeleteRenderbuffers(1, &msaa_depth);
        msaa_fbo = msaa_colour = msaa_depth = 0;
        msaa_width = msaa_height = 0;
        samples = 0;
    }
    // Binds the multisampled buffer of this size, made on first use; false when none is wanted
    // or the driver refuses (the picture is then drawn straight into the window).
    bool bind_msaa(int width, int height);

    // Copies the multisampled picture into the window's buffer, which stays bound.
    void resolve_msaa(int width, int height) {
        glDisable(GL_SCISSOR_TEST);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, msaa_fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT,
                          GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    static void release(KeptPicture& k) {
        glDeleteFramebuffers(1, &k.framebuffer);
        glDeleteTextures(1, &k.colour);
        glDeleteRenderbuffers(1, &k.depth);
        k = KeptPicture{};
    }
    WorldProgram* world_program(unsigned features);
    // Draws the pass into `target` of the bound framebuffer.
    void draw_pass(const CameraPass& pass, const FramePlan& plan, const PixelRect& target);
    // One pass's drawing so far: the program bound and whether blending is on.
    struct PassContext {
        PassUniforms uniforms;
        WorldProgram* bound = nullptr;
        bool blending = false;
    };
    // Binds the program for `features`, giving it this pass's uniforms the first time.
    WorldProgram* use(unsigned features, PassContext& pc);
    void draw_item(const DrawItem& item, PassContext& pc);
    void draw_elements(const DrawItem& item, const GlResourceCache::GpuMesh& gpu);
    void draw_kept(const CameraPass& pass, const FramePlan& plan);
    void draw_ui(const UiDrawList& list, int width, int height);
};

bool GlRenderer::Impl::bind_msaa(int width, int height) {
    if (samples_wanted <= 1) {
        if (msaa_fbo) drop_msaa();
        return false;
    }
    GLint most = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &most);
    // The driver's limit wins: 16 wanted where it offers 8 gives 8.
    const int want = std::min(samples_wanted, static_cast<int>(most));
    if (want <= 1) return false;
    // The storage has a fixed size and sample count, so a resized window or a new setting means a
    // new buffer.
    if (msaa_fbo && (msaa_width != width || msaa_height != height || samples != want)) drop_msaa();
    if (!msaa_fbo) {
        glGenFramebuffers(1, &msaa_fbo);
        glGenRenderbuffers(1, &msaa_colour);
        glGenRenderbuffers(1, &msaa_depth);
        glBindRenderbuffer(GL_RENDERBUFFER, msaa_colour);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, want, GL_RGBA8, width, height);
        glBindRenderbuffer(GL_RENDERBUFFER, msaa_depth);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, want, GL_DEPTH_COMPONENT24, width,
                                         height);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, msaa_fbo);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                  msaa_colour);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, msaa_depth);
        // Drivers may refuse a combination only at this point. The window's buffer is bound again
        // before the parts are deleted, so the frame can carry on there.
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            drop_msaa();
            if (log && !msaa_failed_logged)
                log->warn("renderer: the driver refused " + std::to_string(want) +
                          "x multisampling; drawing without it");
            msaa_failed_logged = true;
            // Without this the buffer would be created and refused again each frame; a later
            // set_multisample() call allows another try.
            samples_wanted = 0;
            return false;
        }
        msaa_width = width;
        msaa_height = height;
        samples = want;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, msaa_fbo);
    return true;
}

// Returns the program for a feature set, compiling it on first request, or null when it does not
// build. A failed program keeps its slot with a zero id, so later requests get null at once,
// without another compile or log line.
WorldProgram* GlRenderer::Impl::world_program(unsigned features) {
    std::unique_ptr<WorldProgram>& slot = world[features % kFeatureCombinations];
    if (slot) return slot->program.id() ? slot.get() : nullptr;
    slot = std::make_unique<WorldProgram>();
    // GLSL wants the version line before anything else, so it opens the defines and the shader
    // bodies above carry none.
    std::string defines = "#version 330 core\n";
    auto define = [&](const char* name, unsigned bit) {
        // Each name is defined as 1 or 0 rather than left out, because the shaders test them with
        // #if.
        defines += std::string("#define ") + name + ((features & bit) ? " 1\n" : " 0\n");
    };
    define("LIT", kLit);
    define("FOG", kFog);
    define("MAIN_TEXTURE", kMainTexture);
    define("SECOND_TEXTURE", kSecondTexture);
    define("DOUBLE_SIDED", kDoubleSided);
    define("PIXEL_FOG", kPixelFog);
    define("MORPH", kMorph);
    const std::string vs = defines + kWorldVertex, fs = defines + kWorldFragment;
    WorldProgram& w = *slot;
    if (!w.program.build(vs.c_str(), fs.c_str(), build_error)) {
        if (log) log->error("renderer: a material's shader did not build: " + build_error);
        return nullptr;
    }
    GlProgram& p = w.program;
    w.model = p.uniform("u_model");
    w.view_projection = p.uniform("u_view_projection");
    w.normal_matrix = p.uniform("u_normal_matrix");
    w.uv_offset = p.uniform("u_uv_offset");
    w.uv_scale = p.uniform("u_uv_scale");
    w.colour = p.uniform("u_colour");
    w.light_direction = p.uniform("u_light_direction");
    w.light_colour = p.uniform("u_light_colour");
    w.ambient = p.uniform("u_ambient");
    w.fog_colour = p.uniform("u_fog_colour");
    w.fog_range = p.uniform("u_fog_range");
    w.camera = p.uniform("u_camera");
    w.morph = p.uniform("u_morph");
    glUseProgram(p.id());
    // The texture units never change: the main texture is read from unit 0 and the second layer
    // from unit 1, where draw_pass binds them. Sampler uniforms are stored in the program, so
    // setting them once is enough, but it has to be in use at the time.
    glUniform1i(p.uniform("u_main"), 0);
    glUniform1i(p.uniform("u_second"), 1);
    return slot.get();
}

GlRenderer::GlRenderer(Log* log) : impl_(std::make_unique<Impl>()) {
    impl_->log = log;
}
// Defined here rather than inline because destroying the Impl needs its full definition, which
// only this file has.
GlRenderer::~GlRenderer() = default;

// True when the description contains, in any letter case, a name that software rasterisers report.
bool is_software_driver(const std::string& description) {
    std::string d = description;
    // The character goes through unsigned char because tolower is undefined for negative values.
    std::transform(d.begin(), d.end(), d.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    for (const char* name : {"llvmpipe", "softpipe", "swrast", "swiftshader", "software"})
        if (d.find(name) != std::string::npos) return true;
    return false;
}

// glGetString gives null when it fails, for instance without a current context, hence the fallback
// texts.
std::string GlRenderer::driver_description() const {
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    return std::string(renderer ? renderer : "unknown") + ", OpenGL " + (version ? version : "?");
}

// Builds the shaders and the UI's vertex arrays. On failure the reason is in `error` and ready
// stays false, which turns render() into a no-op.
bool GlRenderer::init(std::string& error) {
    Impl& m = *impl_;
    // epoxy reports ten times the major version plus the minor, so 33 is 3.3 and a driver giving
    // 21 is reported as 2.1.
    if (epoxy_gl_version() < 33) {
        error = "OpenGL 3.3 is needed, the driver offers " +
                std::to_string(epoxy_gl_version() / 10) + "." +
                std::to_string(epoxy_gl_version() % 10);
        return false;
    }
    // The commonest program up front, so a driver that cannot build it fails here, not mid-game.
    if (!m.world_program(kLit | kFog)) {
        error = m.build_error;
        return false;
    }
    for (int mode = 0; mode < Impl::kUiModes; ++mode) {
        const std::string fs =
            "#version 330 core\n#define UI_MODE " + std::to_string(mode) + "\n" + kUiFragment;
        GlProgram& p = m.ui[mode];
        if (!p.build(kUiVertex, fs.c_str(), error)) return false;
        m.ui_screen[mode] = p.uniform("u_screen");
        glUseProgram(p.id());
        glUniform1i(p.uniform("u_texture"), 0);
    }
    glUseProgram(0);

    glGenVertexArrays(Impl::kUiSlots, m.ui_vao);
    glGenBuffers(Impl::kUiSlots, m.ui_vbo);
    for (int i = 0; i < Impl::kUiSlots; ++i) {
        glBindVertexArray(m.ui_vao[i]);
        glBindBuffer(GL_ARRAY_BUFFER, m.ui_vbo[i]);
        const auto stride = static_cast<GLsizei>(sizeof(UiVertex));
        // Slots 0, 2 and 3 are the position, uv and colour slots that GlProgram::build binds; slot
        // 1 is the normal, which UI vertices do not have.
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(UiVertex, position)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(UiVertex, uv)));
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(UiVertex, colour)));
    }
    glBindVertexArray(0);
    m.ready = true;
    return true;
}

// The source is called once per frame with the window size and may return null for no UI. The list
// it returns has to stay valid until draw_ui is done with it.
void GlRenderer::set_ui_source(UiSource source) {
    impl_->ui_source = std::move(source);
}

// Only records the wish; bind_msaa acts on it in the next frame. Values of 0 and 1 both mean no
// multisampling.
void GlRenderer::set_multisample(int samples) {
    impl_->samples_wanted = std::clamp(samples, 0, 16);
}

// The count in use since the last frame, not the one asked for: 0 before the first frame or when
// the driver refused.
int GlRenderer::multisample() const {
    return impl_->samples;
}

const GlRenderer::Stats& GlRenderer::stats() const {
    return impl_->stats;
}

void GlRenderer::render(const Engine& engine, int width, int height) {
    Impl& m = *impl_;
    if (!m.ready || width <= 0 || height <= 0) return;
    using clock = std::chrono::steady_clock;
    const auto t0 = clock::now();
    const int mesh_uploads = m.stats.mesh_uploads, texture_uploads = m.stats.texture_uploads;
    m.stats = Stats{};
    m.stats.mesh_uploads = mesh_uploads;
    m.stats.texture_uploads = texture_uploads;

    const FramePlan plan = plan_frame(engine, width, height);
    const auto t1 = clock::now();
    // Whatever no camera covers is black rather than last frame's leftovers, unless the first
    // camera clears the whole window anyway (a full-screen clear is not free on software GL).
    const bool covered =
        !plan.passes.empty() && plan.passes.front().camera->clear_mode == ClearMode::SolidColour &&
        plan.passes.front().viewport.x == 0 && plan.passes.front().viewport.y == 0 &&
        plan.passes.front().viewport.width == width &&
        plan.passes.front().viewport.height == height;
    glDisable(GL_SCISSOR_TEST);
    const bool msaa = m.bind_msaa(width, height);
    glViewport(0, 0, width, height);
    if (!covered) {
        glDepthMask(GL_TRUE);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    // A kept picture cannot be copied into a multisampled one. Kept pictures drawn last (a
    // small map over the world) are copied into the window after the resolve instead; one
    // with other cameras drawing over it is drawn each frame.
    std::size_t resolve_at = plan.passes.size();
    if (msaa)
        while (resolve_at > 0 && plan.passes[resolve_at - 1].camera->redraw_interval > 1)
            --resolve_at;
    for (std::size_t i = 0; i < plan.passes.size(); ++i) {
        const CameraPass& pass = plan.passes[i];
        if (msaa && i == resolve_at) m.resolve_msaa(width, height);
        if (pass.camera->redraw_interval > 1 && (!msaa || i >= resolve_at))
            m.draw_kept(pass, plan);
        else
            m.draw_pass(pass, plan, pass.viewport);
        // Software GL rasterises only what was handed over: each finished camera is, so its
        // threads paint it while the next one is set up instead of all of it after the last.
        glFlush();
    }
    if (msaa && resolve_at == plan.passes.size()) m.resolve_msaa(width, height);
    m.stats.cameras = static_cast<int>(plan.passes.size());

    if (m.ui_source) {
        if (const UiDrawList* list = m.ui_source(Vec2(width, height)))
            m.draw_ui(*list, width, height);
    }
    glUseProgram(0);
    glBindVertexArray(0);

    m.stats.mesh_uploads = m.cache.stats().mesh_uploads;
    m.stats.texture_uploads = m.cache.stats().texture_uploads;
    // CPU copies let go after their upload were mostly made on helper threads, whose heaps
    // keep freed memory to themselves: handed back on the few frames (a scene's first) that
    // let any go.
    if (m.cache.stats().copies_let_go != m.copies_let_go) {
        m.copies_let_go = m.cache.stats().copies_let_go;
        malloc_trim(0);
    }
    if (++m.frames % 120 == 0) {
        m.cache.sweep();
        // Pictures of cameras no longer drawing (or gone) are let go.
        for (auto it = m.kept.begin(); it != m.kept.end();) {
            if (it->second.last_used + 60 < m.frames) {
                Impl::release(it->second);
                it = m.kept.erase(it);
            } else {
                ++it;
            }
        }
    }
    m.stats.plan_seconds = std::chrono::duration<double>(t1 - t0).count();
    m.stats.render_seconds = std::chrono::duration<double>(clock::now() - t0).count();
}

// Shows a camera's stored picture, redrawing it first when it is due. It is called only while the
// window's own buffer is the target, since the copy goes to whatever is bound for drawing.
void GlRenderer::Impl::draw_kept(const CameraPass& pass, const FramePlan& plan) {
    const PixelRect& r = pass.viewport;
    KeptPicture& k = kept[pass.camera];
    // A fresh picture when the size changed or it was not shown last frame (a camera switched
    // back on, or a new one where an old one was).
    ++k.age;
    // With an interval of 3 the age goes 1, 2, 3 after a redraw, so the camera is drawn on every
    // third frame and copied on the two between.
    bool redraw = k.last_used != frames || k.age >= pass.camera->redraw_interval;
    // A new entry has size 0 by 0, so a camera's first showing comes through here and gets its
    // buffers.
    if (k.width != r.width || k.height != r.height) {
        release(k);
        k.width = r.width;
        k.height = r.height;
        glGenTextures(1, &k.colour);
        glBindTexture(GL_TEXTURE_2D, k.colour);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, r.width, r.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     nullptr);
        // The default minifying filter expects mipmaps, which this texture does not have.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glGenRenderbuffers(1, &k.depth);
        glBindRenderbuffer(GL_RENDERBUFFER, k.depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, r.width, r.height);
        glGenFramebuffers(1, &k.framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, k.framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, k.colour, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, k.depth);
        const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        // GL_SAMPLES describes the bound framebuffer, so the window's has to be bound before the
        // query below.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        // A copy into a multisampled window is not allowed; such a window draws it each frame.
        GLint samples = 0;
        glGetIntegerv(GL_SAMPLES, &samples);
        if (!complete || samples > 0) {
            release(k);
            k.width = r.width;  // not tried again at this size
            k.height = r.height;
        }
        redraw = true;
    }
    k.last_used = frames + 1;  // `frames` counts this frame once render() returns
    // No picture could be kept at this size, so the camera is drawn in place each frame.
    if (!k.framebuffer) {
        draw_pass(pass, plan, r);
        return;
    }
    if (redraw) {
        k.age = 0;
        glBindFramebuffer(GL_FRAMEBUFFER, k.framebuffer);
        // The picture has a framebuffer of its own, so it is drawn from the corner and moved to
        // the viewport's place by the copy.
        draw_pass(pass, plan, PixelRect{0, 0, r.width, r.height});
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, k.framebuffer);
    // Both rectangles have the same size, so pixels are copied one to one. Only colour is copied;
    // the window's depth stays as the earlier cameras left it.
    glBlitFramebuffer(0, 0, r.width, r.height, r.x, r.y, r.x + r.width, r.y + r.height,
                      GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
}

void GlRenderer::Impl::draw_pass(const CameraPass& pass, const FramePlan& plan,
                                 const PixelRect& r) {
    clear_target(*pass.camera, r);
    PassContext pc{pass_uniforms(pass, plan)};
    ++pass_serial;
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    for (const DrawItem& item : pass.items) draw_item(item, pc);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
}

WorldProgram* GlRenderer::Impl::use(unsigned features, PassContext& pc) {
    WorldProgram* w = world_program(features);
    if (!w) return nullptr;
    if (w != pc.bound) {
        glUseProgram(w->program.id());
        pc.bound = w;
    }
    if (w->pass != pass_serial) {
        w->pass = pass_serial;
        const PassUniforms& u = pc.uniforms;
        glUniformMatrix4fv(w->view_projection, 1, GL_FALSE, glm::value_ptr(u.view_projection));
        glUniform3fv(w->light_direction, 1, glm::value_ptr(u.light_direction));
        glUniform3fv(w->light_colour, 1, glm::value_ptr(u.light_colour));
        glUniform3fv(w->ambient, 1, glm::value_ptr(u.look->ambient));
        glUniform3fv(w->fog_colour, 1, glm::value_ptr(u.look->fog_colour));
        glUniform2f(w->fog_range, u.look->fog_start, u.look->fog_end);
        glUniform3fv(w->camera, 1, glm::value_ptr(u.camera));
    }
    return w;
}

void GlRenderer::Impl::draw_item(const DrawItem& item, PassContext& pc) {
    const GlResourceCache::GpuMesh& gpu = cache.mesh(item.renderer->mesh);
    if (gpu.index_count == 0) return;
    const Material& mat = *item.material;
    if (item.blended != pc.blending) {
        pc.blending = item.blended;
        set_blending(pc.blending);
    }
    set_faces(item, mat);
    const GLuint main = mat.main_texture ? cache.texture(mat.main_texture) : 0;
    // "_Texture01" is a second layer multiplied in with the mesh's own coordinates (sky
    // domes carry their day picture there).
    const ImagePtr second_image = mat.texture("_Texture01");
    const GLuint second = second_image ? cache.texture(second_image) : 0;
    const unsigned features =
        item_features(item, mat, gpu.morph, main != 0, second != 0, pc.uniforms.look->fog);
    WorldProgram* w = use(features, pc);
    if (!w) return;  // the driver refused this combination (logged once): not drawn
    set_item_uniforms(*w, features, item, mat);
    if (main) {
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, main);
    }
    if (second) {
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, second);
        glActiveTexture(GL_TEXTURE0);
    }
    glBindVertexArray(gpu.vao);
    ++stats.draw_calls;
    draw_elements(item, gpu);
}

void GlRenderer::Impl::draw_elements(const DrawItem& item, const GlResourceCache::GpuMesh& gpu) {
    if (item.range_count <= 0 || gpu.lod_end <= 0) {
        glDrawElements(GL_TRIANGLES, gpu.index_count, GL_UNSIGNED_INT, nullptr);
        stats.triangles += gpu.index_count / 3;
        return;
    }
    // A coarser version of a terrain patch: its pieces in one call.
    GLsizei counts[5];
    const void* starts[5];
    GLsizei n = 0;
    for (int i = 0; i < item.range_count; ++i) {
        const PatchLod::Range& r = item.ranges[i];
        if (r.count == 0 || r.first + r.count > static_cast<std::uint32_t>(gpu.lod_end)) continue;
        counts[n] = static_cast<GLsizei>(r.count);
        starts[n] = reinterpret_cast<const void*>(static_cast<std::uintptr_t>(r.first) *
                                                  sizeof(std::uint32_t));
        stats.triangles += r.count / 3;
        ++n;
    }
    glMultiDrawElements(GL_TRIANGLES, counts, GL_UNSIGNED_INT, starts, n);
}

// Puts the vertices of all batches into one buffer, uploads it once and draws each batch as a
// slice of it. There is no depth test, so the order of the batches decides what lies on top.
void GlRenderer::Impl::draw_ui(const UiDrawList& list, int width, int height) {
    ui_vertices.clear();
    for (const UiBatch& b : list.batches)
        ui_vertices.insert(ui_vertices.end(), b.vertices.begin(), b.vertices.end());
    // Returns before any GL state is changed.
    if (ui_vertices.empty()) return;
    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Uniforms belong to a program, so the window size has to be given to each of the three.
    for (int mode = 0; mode < kUiModes; ++mode) {
        glUseProgram(ui[mode].id());
        glUniform2f(ui_screen[mode], static_cast<float>(width), static_cast<float>(height));
    }
    int bound = -1;
    // Moves on to the next buffer, 0, 1, 2 and round again, so this upload does not touch the one
    // the last frame drew from.
    ui_slot = (ui_slot + 1) % kUiSlots;
    glBindVertexArray(ui_vao[ui_slot]);
    glBindBuffer(GL_ARRAY_BUFFER, ui_vbo[ui_slot]);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(ui_vertices.size() * sizeof(UiVertex)),
                 ui_vertices.data(), GL_STREAM_DRAW);
    GLint first = 0;
    glActiveTexture(GL_TEXTURE0);
    for (const UiBatch& b : list.batches) {
        // Whole triangles only: a batch of 7 vertices draws 6, but `first` still moves on by 7,
        // because all of them were stored and the next batch starts after them.
        const auto count = static_cast<GLsizei>(b.vertices.size() / 3 * 3);
        const auto stored = static_cast<GLint>(b.vertices.size());
        if (count == 0) {
            first += stored;
            continue;
        }
        // A texture name of 0, whether the batch has no texture or the cache gave none, falls back
        // to plain vertex colour.
        const GLuint tex = b.texture ? cache.texture(b.texture) : 0;
        int mode = 0;
        if (tex) {
            glBindTexture(GL_TEXTURE_2D, tex);
            mode = b.alpha_texture ? 2 : 1;
        }
        if (mode != bound) {
            // A batch in the same mode as the one before keeps the program and at most changes the
            // texture.
            glUseProgram(ui[mode].id());
            bound = mode;
        }
        glDrawArrays(GL_TRIANGLES, first, count);
        first += stored;
        ++stats.ui_batches;
    }
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
}

// Reads the window's back buffer, so it has to be called after render() and before the buffers are
// swapped, with the window's framebuffer bound. A size without area returns the image unread.
Image GlRenderer::read_pixels(int width, int height) const {
    Image img("screenshot", width, height);
    if (width <= 0 || height <= 0) return img;
    std::vector<std::uint8_t> raw(img.rgba().size());
    // Rows are packed without padding, which is what the row arithmetic below counts on.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    // GL's row 0 is the bottom; images start at the top. A screenshot is opaque.
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    // Copies the rows in reverse: with a height of 3, image row 0 comes from GL row 2 and image
    // row 2 from GL row 0.
    for (int y = 0; y < height; ++y) {
        std::copy_n(raw.data() + static_cast<std::size_t>(height - 1 - y) * row, row,
                    img.rgba().data() + static_cast<std::size_t>(y) * row);
    }
    // Alpha is the fourth byte of each pixel, so the walk starts at 3 and goes on in steps of 4.
    for (std::size_t i = 3; i < img.rgba().size(); i += 4) img.rgba()[i] = 255;
    return img;
}

}  // namespace ondrivel
