#pragma once
// Objects: what a scene is made of. The engine owns the current scene and the persistent set
// (objects kept across scene loads); an object owns its components and its children. Game code
// keeps references to objects and components as Ref<T>, which turns null once its target has
// been freed, so a reference never dangles across a scene load. Templates (detached objects
// that are spawned as copies) are held by shared_ptr (`Template`) by whoever needs them.
// Main thread only. Destroying an object takes effect at the end of the frame (step 8 in
// platform/engine.h); until then it is still there. Transforms: Y up, +Z forward, +X right,
// angles in degrees at the API; a world pose is cached until something at or above it moves.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/component.h"
#include "platform/math.h"

namespace ondrivel {

class Engine;
class GameObject;

// A non-owning reference to an object or component; null once the target is freed.
template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) { assign(target); }
    Ref(T& target) { assign(&target); }
    Ref(const std::shared_ptr<T>& target) : weak_(target), target_(target.get()) {}

    // Read many times a frame: a check of the count instead of a lock (which would return the
    // same pointer and let go of it at once).
    T* get() const { return weak_.expired() ? nullptr : target_; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return !weak_.expired(); }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }

  private:
    void assign(T* target);
    std::weak_ptr<T> weak_;
    T* target_ = nullptr;  // what weak_ points to, read while it has not expired
};

using Template = std::shared_ptr<GameObject>;

// Remaps references inside a spawned copy from the template's parts to the copy's parts.
// Components list their reference fields in visit_refs(); references to anything outside
// the template are left as they are.
class RefVisitor {
  public:
    template <class T>
    void operator()(Ref<T>& ref);
    template <class T>
    void operator()(std::vector<Ref<T>>& refs) {
        for (auto& r : refs) (*this)(r);
    }

    std::unordered_map<const GameObject*, std::shared_ptr<GameObject>> objects;
    std::unordered_map<const Component*, std::shared_ptr<Component>> components;
};

class Transform {
  public:
    explicit Transform(GameObject& owner) : owner_(&owner) {}

    const Vec3& local_position() const { return local_position_; }
    void set_local_position(const Vec3& p) {
        local_position_ = p;
        touch();
    }
    const Quat& local_rotation() const { return local_rotation_; }
    void set_local_rotation(const Quat& q) {
        local_rotation_ = glm::normalize(q);
        touch();
    }
    const Vec3& local_scale() const { return local_scale_; }
    void set_local_scale(const Vec3& s) {
        local_scale_ = s;
        touch();
    }
    Vec3 local_euler_angles() const;
    void set_local_euler_angles(const Vec3& degrees);

    // World space, through the parent chain (cached until something at or above changes).
    Vec3 position() const;
    void set_position(const Vec3& world);
    Quat rotation() const;
    void set_rotation(const Quat& world);
    Vec3 euler_angles() const;
    void set_euler_angles(const Vec3& degrees);
    Vec3 lossy_scale() const;

    Vec3 forward() const;
    Vec3 right() const;
    Vec3 up() const;
    Mat4 local_matrix() const;
    Mat4 world_matrix() const;
    Vec3 transform_point(const Vec3& local) const;
    Vec3 inverse_transform_point(const Vec3& world) const;
    Vec3 transform_direction(const Vec3& local) const;

    // Moves by `delta` in world space (or in the object's own axes when `local`).
    void translate(const Vec3& delta, bool local = false);
    // Turns by Euler degrees about the object's own axes.
    void rotate(const Vec3& degrees);
    void look_at(const Vec3& target, const Vec3& world_up = Vec3(0, 1, 0));

    GameObject& game_object() const { return *owner_; }

    // Changes whenever the world pose may have: this object or one above it was moved, turned
    // or scaled, or the object changed parent. Code that follows thousands of still objects (the
    // physics world's statics) compares this instead of their poses.
    std::uint64_t pose_stamp() const {
        if (stale_) refresh();
        return stamp_;
    }

  private:
    friend class Engine;
    friend class GameObject;
    // A change to this transform or its parent: the cached world pose of it and everything
    // below it is stale.
    void touch();
    // Brings the cached world pose up to date, the parent's first; nothing to do (and no walk
    // up the chain) while it is fresh.
    void refresh() const;
    const Transform* parent_transform() const;

    GameObject* owner_;
    Vec3 local_position_{0.0f};
    Quat local_rotation_{1.0f, 0.0f, 0.0f, 0.0f};
    Vec3 local_scale_{1.0f};

    // The world pose, worked out from the parent's exactly as a walk up the chain would, so a
    // cached value is bit for bit a fresh one. A stale transform's children are all stale too.
    mutable bool stale_ = true;
    mutable bool inverse_stale_ = true;
    mutable std::uint64_t stamp_ = 0;  // given at each refresh
    mutable Mat4 world_{1.0f};
    mutable Mat4 world_inverse_{1.0f};
    mutable Quat world_rotation_{1.0f, 0.0f, 0.0f, 0.0f};
    mutable Vec3 world_position_{0.0f};
    mutable Vec3 world_scale_{1.0f};
};

class GameObject : public std::enable_shared_from_this<GameObject> {
  public:
    GameObject(Engine* engine, std::string name);
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    ~GameObject();

    const std::string& name() const { return name_; }
    void set_name(std::string name);
    const std::string& tag() const { return tag_; }
    void set_tag(std::string tag);
    bool compare_tag(const std::string& tag) const { return tag_ == tag; }
    int layer() const { return layer_; }
    // Layers are 0 to 31; other values are clamped.
    void set_layer(int layer);

    bool active_self() const { return active_self_; }
    bool active_in_hierarchy() const { return active_in_hierarchy_; }
    void set_active(bool active);

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    GameObject* parent() const { return parent_; }
    std::size_t child_count() const { return children_.size(); }
    // Null when out of range.
    GameObject* child(std::size_t index) const;
    // A direct child by name, or a path "a/b/c" of them; null when absent.
    GameObject* find_child(const std::string& path) const;
    const std::vector<std::shared_ptr<GameObject>>& children() const { return children_; }
    // Re-parents (null: to the scene root), keeping the world pose unless told otherwise. A
    // destroyed object is not moved, nor is anything moved into one.
    void set_parent(GameObject* parent, bool keep_world_pose = true);

    template <class T, class... Args>
    T& add_component(Args&&... args) {
        auto c = std::make_shared<T>(std::forward<Args>(args)...);
        T& ref = *c;
        attach(std::move(c));
        return ref;
    }
    template <class T>
    T* get_component() const {
        for (auto& c : components_)
            if (auto* t = c->as<T>()) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> get_components() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = c->as<T>()) out.push_back(t);
        return out;
    }
    // Searches this object and its descendants, depth first.
    template <class T>
    T* get_component_in_children(bool include_inactive = false) const {
        if (!include_inactive && !active_in_hierarchy_ && live_) return nullptr;
        if (auto* t = get_component<T>()) return t;
        for (auto& ch : children_)
            if (auto* t = ch->get_component_in_children<T>(include_inactive)) return t;
        return nullptr;
    }
    const std::vector<std::shared_ptr<Component>>& components() const { return components_; }

    Engine* engine() const { return engine_; }
    // Templates are not in any scene: their components run no hooks until spawned.
    bool is_template() const { return !live_; }
    bool destroying() const { return destroying_; }

  private:
    friend class Engine;
    friend class Component;
    friend class Transform;
    friend class ObjectIndex;
    void attach(std::shared_ptr<Component> c);

    Engine* engine_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool active_self_ = true;
    bool active_in_hierarchy_ = true;
    bool live_ = false;
    bool persistent_ = false;
    bool destroying_ = false;
    bool removed_ = false;     // taken out of the world; only references keep it until they let go
    bool indexed_ = false;     // in the engine's index: reachable from the scene or persistent set
    std::uint64_t order_ = 0;  // place in hierarchy order, as the index last numbered it
    Transform transform_;
    GameObject* parent_ = nullptr;
    std::vector<std::shared_ptr<GameObject>> children_;
    std::vector<std::shared_ptr<Component>> components_;
};

template <class T>
void Ref<T>::assign(T* target) {
    if (!target) return;
    // A target not (yet) owned by a shared_ptr gives an empty reference, never a throw.
    std::shared_ptr<T> owner;
    if constexpr (std::is_base_of_v<GameObject, T>) {
        owner = std::static_pointer_cast<T>(target->weak_from_this().lock());
    } else {
        owner =
            std::static_pointer_cast<T>(static_cast<Component*>(target)->weak_from_this().lock());
    }
    weak_ = owner;
    target_ = owner.get();
}

template <class T>
void RefVisitor::operator()(Ref<T>& ref) {
    T* p = ref.get();
    if (!p) return;
    if constexpr (std::is_base_of_v<GameObject, T>) {
        auto it = objects.find(p);
        if (it != objects.end()) ref = Ref<T>(std::static_pointer_cast<T>(it->second));
    } else {
        auto it = components.find(static_cast<const Component*>(p));
        if (it != components.end()) ref = Ref<T>(std::static_pointer_cast<T>(it->second));
    }
}

}  // namespace ondrivel
