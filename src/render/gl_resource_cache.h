#pragma once
// GL copies of CPU meshes and images, made when first drawn and remade when their `version`
// changes. Entries hold weak references: a mesh or image freed by a scene load has its GL
// objects deleted at the next sweep, and a new one at the same address is never mistaken for
// it. Needs a current GL context; main thread.

#include <epoxy/gl.h>

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "platform/render.h"

namespace ondrivel {

class GlResourceCache {
  public:
    struct GpuMesh {
        GLuint vao = 0, vbo = 0, ebo = 0;
        GLsizei index_count = 0;  // the mesh's own indices
        GLsizei lod_end = 0;      // its PatchLod's indices follow up to here (0: none)
        GLuint morph_vbo = 0;     // its PatchLod's morph targets, one per vertex
        bool morph = false;
    };
    struct Stats {
        int mesh_uploads = 0;
        int texture_uploads = 0;
        int copies_let_go = 0;  // CPU pixels or vertices freed once GL had them
    };

    GlResourceCache() = default;
    GlResourceCache(const GlResourceCache&) = delete;
    GlResourceCache& operator=(const GlResourceCache&) = delete;
    ~GlResourceCache();

    const GpuMesh& mesh(const MeshPtr& mesh);
    // 0 for an image with no pixels.
    GLuint texture(const ImagePtr& image);
    // Deletes GL objects whose CPU side is gone.
    void sweep();
    Stats& stats() { return stats_; }
    std::size_t mesh_count() const { return meshes_.size(); }
    std::size_t texture_count() const { return textures_.size(); }

  private:
    // Streamed meshes rotate through several buffers, so that writing this frame's vertices
    // never waits for the frame still drawing from last frame's.
    static constexpr int kStreamSlots = 3;
    struct MeshEntry {
        std::weak_ptr<Mesh> owner;
        std::uint64_t version = 0;
        GpuMesh slots[kStreamSlots];
        int current = 0;
    };
    struct TextureEntry {
        std::weak_ptr<Image> owner;
        std::uint64_t version = 0;
        int width = 0, height = 0;
        bool coverage = false;
        GLuint id = 0;
    };
    void upload(MeshEntry& e, const Mesh& m);
    void upload(TextureEntry& e, const Image& img);
    static void release(MeshEntry& e);
    static void let_go(Mesh& m);  // a drawn-only mesh's CPU side, once uploaded
    static void release(TextureEntry& e);

    std::unordered_map<const Mesh*, MeshEntry> meshes_;
    std::unordered_map<const Image*, TextureEntry> textures_;
    Stats stats_;
};

}  // namespace ondrivel
