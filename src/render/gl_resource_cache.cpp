/*
 * Keeps the GL buffers and textures that mirror CPU meshes and images, creating them on demand.
 * Entries are keyed by the object's address and hold a weak reference, so the cache keeps no mesh
 * or image alive and can tell when an address has been taken over by another object. A lookup
 * compares the stored version with the object's, uploads on first use or on a difference, then
 * hands back what to draw with. sweep() frees entries whose owner has gone. A current GL context
 * is needed throughout, the destructor included.
 */
#include "render/gl_resource_cache.h"

#include <cstddef>

#include "render/mip_levels.h"

namespace ondrivel {

// a_morph reads the height and the slot as one vec2.
static_assert(offsetof(PatchLod::MorphTarget, slot) ==
              offsetof(PatchLod::MorphTarget, height) + sizeof(float));

namespace {
// Compares control blocks rather than pointers, so it still works once the weak reference has
// expired: two references share an owner when neither orders before the other.
bool same_owner(const std::weak_ptr<Mesh>& w, const MeshPtr& p) {
    return !w.owner_before(p) && !p.owner_before(w);
}
bool same_owner(const std::weak_ptr<Image>& w, const ImagePtr& p) {
    return !w.owner_before(p) && !p.owner_before(w);
}
}  // namespace

GlResourceCache::~GlResourceCache() {
    for (auto& [_, e] : meshes_) release(e);
    for (auto& [_, e] : textures_) release(e);
}

// Resetting each slot matters as much as the deletes: upload() takes a zero vao to mean the slot
// must be built from nothing.
void GlResourceCache::release(MeshEntry& e) {
    for (GpuMesh& g : e.slots) {
        if (g.vao) glDeleteVertexArrays(1, &g.vao);
        if (g.vbo) glDeleteBuffers(1, &g.vbo);
        if (g.ebo) glDeleteBuffers(1, &g.ebo);
        if (g.morph_vbo) glDeleteBuffers(1, &g.morph_vbo);
        g = GpuMesh{};
    }
}

void GlResourceCache::release(TextureEntry& e) {
    if (e.id) glDeleteTextures(1, &e.id);
    e.id = 0;
}

// The reference points into the cache entry, so use it for the draw at hand and don't keep it:
// sweep() may erase the entry, and a later change to a dynamic mesh moves on to another slot.
const GlResourceCache::GpuMesh& GlResourceCache::mesh(const MeshPtr& mesh) {
    auto [it, fresh] = meshes_.try_emplace(mesh.get());
    MeshEntry& e = it->second;
    if (!fresh && (e.owner.expired() || !same_owner(e.owner, mesh))) {
        release(e);  // another mesh now lives at this address
        e = MeshEntry{};
        // Forces the upload even if the new mesh happens to carry the version number a blank entry
        // starts with.
        fresh = true;
    }
    if (fresh) e.owner = mesh;
    if (fresh || e.version != mesh->version) {
        upload(e, *mesh);
        // The version was recorded by the upload, so the emptied mesh is not sent again while it
        // stays the same. Raising it later uploads whatever the arrays then hold, so refill them
        // first.
        if (mesh->drawn_only && !mesh->dynamic) {
            let_go(*mesh);
            ++stats_.copies_let_go;
        }
    }
    return e.slots[e.current];
}

void GlResourceCache::upload(MeshEntry& e, const Mesh& m) {
    ++stats_.mesh_uploads;
    const bool first = e.version == 0;
    e.version = m.version;
    // A changed dynamic mesh takes the next slot in the ring, leaving alone the buffers that
    // earlier draws may still be reading. With three slots the uploads would go to 0, 1, 2, then 0
    // again.
    if (m.dynamic && !first) e.current = (e.current + 1) % kStreamSlots;
    GpuMesh& gpu = e.slots[e.current];
    // The vertex array records the attribute layout, the vertex buffer behind each attribute and
    // the index buffer, so this set-up runs once per slot.
    if (!gpu.vao) {
        glGenVertexArrays(1, &gpu.vao);
        glGenBuffers(1, &gpu.vbo);
        glGenBuffers(1, &gpu.ebo);
        glBindVertexArray(gpu.vao);
        glBindBuffer(GL_ARRAY_BUFFER, gpu.vbo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.ebo);
        const auto stride = static_cast<GLsizei>(sizeof(Vertex));
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(Vertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(Vertex, normal)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(Vertex, uv)));
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(Vertex, colour)));
    } else {
        // Binding the vertex array brings its index buffer back with it, but GL_ARRAY_BUFFER is
        // not part of that state and must be bound by hand.
        glBindVertexArray(gpu.vao);
        glBindBuffer(GL_ARRAY_BUFFER, gpu.vbo);
    }
    // Indices past the vertices would read outside the buffer: a bad mesh draws nothing.
    std::size_t usable = m.indices.size() / 3 * 3;
    // The count was first cut to whole triangles, so 8 indices give 6. With 4 vertices, an index
    // of 4 is already out of range and sets it to 0.
    for (std::uint32_t i : m.indices)
        if (i >= m.vertices.size()) usable = 0;
    const GLenum usage = m.dynamic ? GL_STREAM_DRAW : GL_STATIC_DRAW;
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.vertices.size() * sizeof(Vertex)),
                 m.vertices.data(), usage);
    // A terrain patch's coarser versions go in the same buffer, after its own indices.
    std::size_t extra = 0;
    // Requires every one of the mesh's own indices to be usable, so the coarser ones start exactly
    // at m.indices.size().
    if (m.lod && usable == m.indices.size()) {
        extra = m.lod->indices.size() / 3 * 3;
        for (std::uint32_t i : m.lod->indices)
            if (i >= m.vertices.size()) extra = 0;
    }
    // Allocates room for both parts without data, then fills each. With 6 own indices and 3
    // coarser ones that is 36 bytes, the second part starting at byte 24.
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>((usable + extra) * sizeof(std::uint32_t)), nullptr, usage);
    if (usable)
        glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0,
                        static_cast<GLsizeiptr>(usable * sizeof(std::uint32_t)), m.indices.data());
    if (extra)
        glBufferSubData(
            GL_ELEMENT_ARRAY_BUFFER, static_cast<GLintptr>(usable * sizeof(std::uint32_t)),
            static_cast<GLsizeiptr>(extra * sizeof(std::uint32_t)), m.lod->indices.data());
    // Both values count indices, not bytes: index_count covers full detail alone, while lod_end is
    // where the coarser versions stop, or 0 without them. For 6 and 3 they are 6 and 9.
    gpu.index_count = static_cast<GLsizei>(usable);
    gpu.lod_end = extra ? static_cast<GLsizei>(usable + extra) : 0;
    gpu.morph = m.lod && m.lod->morph.size() == m.vertices.size() && !m.vertices.empty();
    if (gpu.morph) {
        // Made only for meshes that need it. The slot's vertex array is still bound here, so these
        // attributes join the ones set up above.
        if (!gpu.morph_vbo) {
            glGenBuffers(1, &gpu.morph_vbo);
            glBindBuffer(GL_ARRAY_BUFFER, gpu.morph_vbo);
            const auto stride = static_cast<GLsizei>(sizeof(PatchLod::MorphTarget));
            glEnableVertexAttribArray(4);
            glVertexAttribPointer(4, 2, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<void*>(offsetof(PatchLod::MorphTarget, height)));
            glEnableVertexAttribArray(5);
            glVertexAttribPointer(5, 3, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<void*>(offsetof(PatchLod::MorphTarget, normal)));
            glEnableVertexAttribArray(6);
            glVertexAttribPointer(6, 4, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<void*>(offsetof(PatchLod::MorphTarget, colour)));
        }
        glBindBuffer(GL_ARRAY_BUFFER, gpu.morph_vbo);
        glBufferData(GL_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(m.lod->morph.size() * sizeof(PatchLod::MorphTarget)),
                     m.lod->morph.data(), usage);
    }
    // Unbinding keeps a later index buffer binding elsewhere from altering this vertex array.
    glBindVertexArray(0);
}

void GlResourceCache::let_go(Mesh& m) {
    // The frame plan tells a patch that blends by its morph targets matching its vertices in
    // number: both go, so it still does.
    const bool morph_matched = m.lod && m.lod->morph.size() == m.vertices.size();
    // Swapping with an empty vector gives the memory back, where clear() would keep the capacity.
    // The match above has to be worked out before this empties the vertices. The mesh's own
    // indices stay.
    std::vector<Vertex>().swap(m.vertices);
    if (m.lod) {
        std::vector<std::uint32_t>().swap(m.lod->indices);
        if (morph_matched) std::vector<PatchLod::MorphTarget>().swap(m.lod->morph);
    }
}

GLuint GlResourceCache::texture(const ImagePtr& image) {
    auto [it, fresh] = textures_.try_emplace(image.get());
    TextureEntry& e = it->second;
    if (!fresh && (e.owner.expired() || !same_owner(e.owner, image))) {
        release(e);
        // Also forgets the old size, so upload() allocates storage for the new texture instead of
        // updating storage that isn't there.
        e = TextureEntry{};
        fresh = true;
    }
    if (fresh) e.owner = image;
    if (fresh || e.version != image->version) upload(e, *image);
    return e.id;
}

void GlResourceCache::upload(TextureEntry& e, const Image& img) {
    ++stats_.texture_uploads;
    // Recorded before the checks below, so an unusable image is not tried again on each draw;
    // texture() returns 0 for it until its version changes.
    e.version = img.version;
    // Widened before multiplying, so a large picture doesn't overflow int. A 4 by 4 image needs 16
    // bytes as coverage and 64 as colour.
    const std::size_t need =
        static_cast<std::size_t>(img.width) * img.height * (img.coverage ? 1 : 4);
    if (img.width <= 0 || img.height <= 0 || img.rgba().size() < need) {
        release(e);
        return;
    }
    if (!e.id) glGenTextures(1, &e.id);
    glBindTexture(GL_TEXTURE_2D, e.id);
    // Rows are tightly packed. By default GL expects each to start on a multiple of four bytes,
    // and would step 8 bytes per row through coverage 5 pixels wide.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Coverage is one channel, swizzled to all four: sampled the same as four equal ones.
    const bool one = img.coverage;
    const GLenum format = one ? GL_RED : GL_RGBA;
    const bool same_size = e.width == img.width && e.height == img.height && e.coverage == one;
    auto put = [&](int level, int w, int h, const std::uint8_t* pixels) {
        if (same_size)
            glTexSubImage2D(GL_TEXTURE_2D, level, 0, 0, w, h, format, GL_UNSIGNED_BYTE, pixels);
        else
            glTexImage2D(GL_TEXTURE_2D, level, one ? GL_R8 : GL_RGBA8, w, h, 0, format,
                         GL_UNSIGNED_BYTE, pixels);
    };
    const std::uint8_t* full = img.rgba().data();
    put(0, img.width, img.height, full);
    e.width = img.width;
    e.height = img.height;
    if (!same_size) {
        e.coverage = one;
        // Swizzle belongs to the texture, so a colour picture replacing coverage must put the
        // plain channel order back.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_G, one ? GL_RED : GL_GREEN);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_B, one ? GL_RED : GL_BLUE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, one ? GL_RED : GL_ALPHA);
    }
    // Halving works on four channels: coverage is never mipmapped.
    const bool mipmapped = img.smooth && img.mipmaps && !one;
    if (mipmapped) {
        // Made here rather than by glGenerateMipmap, which software GL does by drawing.
        MipLevel level = half_size(full, img.width, img.height);
        // Runs down to 1 by 1 because GL treats a texture with a mipmap filter and a missing level
        // as incomplete. An 8 by 8 picture gets levels 1 to 3: 4, 2 and 1 pixels across.
        for (int i = 1;; ++i) {
            put(i, level.width, level.height, level.rgba.data());
            if (level.width == 1 && level.height == 1) break;
            level = half_size(level.rgba.data(), level.width, level.height);
        }
    }
    // Wrapping and filtering are read only during an upload, so changing those flags on an image
    // shows once its version changes too.
    const GLint wrap = img.repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    // The filter must be set even without mipmaps, since GL's default for shrinking expects them.
    if (img.smooth && !mipmapped) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    } else if (mipmapped) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    } else {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }
    // GL has its own copy now (on software GL, in this process too); a picture made in code
    // is drawn again should anything want its pixels.
    if (img.let_pixels_go()) ++stats_.copies_let_go;
}

// Drawing doesn't depend on this for correctness, as lookups spot a reused address themselves; it
// is what returns GL memory for objects that are not replaced.
void GlResourceCache::sweep() {
    for (auto it = meshes_.begin(); it != meshes_.end();) {
        if (it->second.owner.expired()) {
            release(it->second);
            it = meshes_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second.owner.expired()) {
            release(it->second);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace ondrivel
