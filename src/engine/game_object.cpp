/*
 * Keeps an object's name, tag, activity and place in the tree in step with the engine's own
 * records. Each change is first stored in the object, then passed on to the index or engine, which
 * reads the new values back from it. Two flags decide who is told: indexed_ for the look-up
 * tables, and live_ together with an engine for root lists and activity. An object with neither
 * just updates its own fields.
 */
#include <algorithm>
#include <utility>

#include "engine/engine_impl.h"
#include "platform/engine.h"

namespace ondrivel {

GameObject::GameObject(Engine* engine, std::string name)
    : engine_(engine), name_(std::move(name)), transform_(*this) {}

GameObject::~GameObject() = default;

void GameObject::set_name(std::string name) {
    // The index still files the object under the old name, so that name is kept as the key for
    // taking the entry out.
    std::string before = std::exchange(name_, std::move(name));
    if (indexed_) engine_->impl().index.renamed(*this, before);
}

void GameObject::set_tag(std::string tag) {
    std::string before = std::exchange(tag_, std::move(tag));
    if (indexed_) engine_->impl().index.retagged(*this, before);
}

void GameObject::set_layer(int layer) {
    layer_ = std::clamp(layer, 0, 31);
}

void GameObject::set_active(bool active) {
    if (active_self_ == active) return;
    active_self_ = active;
    // A root has no parent to switch it off, so it counts as having an active one.
    const bool parent_active = parent_ ? parent_->active_in_hierarchy_ : true;
    if (engine_ && live_) {
        engine_->update_active(*this, parent_active);
    } else {
        active_in_hierarchy_ = parent_active && active_self_;
    }
}

GameObject* GameObject::child(std::size_t index) const {
    return index < children_.size() ? children_[index].get() : nullptr;
}

GameObject* GameObject::find_child(const std::string& path) const {
    // Splits off the first step: "a/b/c" looks for a child "a" and then for "b/c" below it.
    // Without a slash the whole path is the head.
    const auto slash = path.find('/');
    const std::string head = path.substr(0, slash);
    for (auto& c : children_) {
        if (c->name_ != head) continue;
        if (slash == std::string::npos) return c.get();
        // Siblings may share a name, so a miss below one of them goes on to the next instead of
        // ending the search.
        if (auto* found = c->find_child(path.substr(slash + 1))) return found;
    }
    return nullptr;
}

void GameObject::set_parent(GameObject* parent, bool keep_world_pose) {
    if (parent == parent_) return;
    // What was destroyed stays out of the scene, and takes nothing live with it.
    if (removed_ || (parent && parent->removed_)) return;
    for (auto* p = parent; p; p = p->parent_)
        if (p == this) return;                     // would make a loop
    if (parent && parent->live_ != live_) return;  // templates and scenes do not mix
    // The world pose is read while the old parents are still in place; once parent_ changes it
    // would be worked out from the new chain.
    const Vec3 world_pos = transform_.position();
    const Quat world_rot = transform_.rotation();
    // This reference keeps the object alive, since the list it is erased from below may hold the
    // last other one. The object must already be owned by a shared_ptr.
    auto self = shared_from_this();
    auto detach_from = [&](std::vector<std::shared_ptr<GameObject>>& list) {
        list.erase(std::remove(list.begin(), list.end(), self), list.end());
    };
    if (parent_) {
        detach_from(parent_->children_);
    } else if (engine_ && live_) {
        // The old value of persistent_ names the list that holds this root, so this has to come
        // before the new parent's value is copied in.
        detach_from(persistent_ ? engine_->impl().persistent : engine_->impl().roots);
    }
    parent_ = parent;
    transform_.touch();  // a new chain above it
    if (parent) {
        parent->children_.push_back(self);
        persistent_ = parent->persistent_;
    } else if (engine_ && live_) {
        (persistent_ ? engine_->impl().persistent : engine_->impl().roots).push_back(self);
    }
    if (engine_ && live_) {
        // Under a parent the tree is indexed only if the parent is; as a root it always belongs to
        // the world.
        engine_->impl().index.place_tree(*this, parent ? parent->indexed_ : true);
        ++engine_->impl().hierarchy_stamp;
    }
    if (keep_world_pose) {
        transform_.set_position(world_pos);
        transform_.set_rotation(world_rot);
    }
    const bool parent_active = parent ? parent->active_in_hierarchy_ : true;
    if (engine_ && live_)
        engine_->update_active(*this, parent_active);
    else
        active_in_hierarchy_ = parent_active && active_self_;
}

void GameObject::attach(std::shared_ptr<Component> c) {
    c->owner_ = this;
    components_.push_back(c);
    // An object not yet indexed brings its components along when add_tree reaches it; adding one
    // here as well would list it twice.
    if (indexed_) engine_->impl().index.add(*c);
    if (engine_) ++engine_->impl().hierarchy_stamp;
    if (engine_ && live_) engine_->adopt_component(*c);
}

}  // namespace ondrivel
