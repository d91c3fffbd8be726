#pragma once
// What the engine's searches (find, find_with_tag, find_component and their "all" forms) are
// answered from: every object that hangs in the scene or the persistent set, active or not,
// by name and by tag, and for each kind of component that has been searched for, every such
// component. Kept up to date as objects are made, spawned, renamed, retagged, moved and freed
// and as components come and go. Activity is checked when asked; the answers (in hierarchy
// order) are kept until the next change, so a search repeated every frame of a still scene
// costs a hash lookup. Main thread only, like the engine.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/object.h"

namespace ondrivel {

class ObjectIndex {
  public:
    using Tree = std::vector<std::shared_ptr<GameObject>>;
    // The scene's roots and the persistent set, in the order they are searched.
    ObjectIndex(const Tree& roots, const Tree& persistent)
        : roots_(roots), persistent_(persistent) {}

    // `object` and everything under it now hang in the scene (or the persistent set).
    void add_tree(GameObject& object);
    // ...and no longer do.
    void remove_tree(GameObject& object);
    // After a move: indexes or drops the subtree as its new place is in the world or not.
    void place_tree(GameObject& object, bool in_world);
    void add(Component& component);
    void remove(Component& component);
    void renamed(GameObject& object, const std::string& before);
    void retagged(GameObject& object, const std::string& before);
    // Something moved in the tree: hierarchy order is numbered again when next needed.
    void reordered();
    // An object became active or inactive.
    void activity_changed() { ++generation_; }

    // Active objects with that name (tag), in hierarchy order.
    const std::vector<GameObject*>& named(const std::string& name) {
        return answer(by_name_, name);
    }
    const std::vector<GameObject*>& tagged(const std::string& tag) { return answer(by_tag_, tag); }
    // Components of the slot's kind on active objects, in hierarchy order and then in their
    // object's order. A kind is gathered by one walk the first time it is asked for.
    const std::vector<Component*>& of_kind(int slot, Component::KindProbe probe);

  private:
    struct Objects {
        // A set: a tag or name many objects share ("Untagged") loses each as it goes at once,
        // not by a search of them all. The answer puts them in order.
        std::unordered_set<GameObject*> members;
        std::vector<GameObject*> answer;
        std::uint64_t answered = 0;  // the generation the answer is for
    };
    struct Kind {
        Component::KindProbe probe = nullptr;  // null: not gathered yet
        std::vector<Component*> members;
        std::vector<Component*> answer;
        std::uint64_t answered = 0;
    };
    using Table = std::unordered_map<std::string, Objects>;

    const std::vector<GameObject*>& answer(Table& table, const std::string& key);
    static void insert(Table& table, const std::string& key, GameObject& object);
    static void erase(Table& table, const std::string& key, GameObject& object);
    void forget(Component& component);
    void number();
    template <class F>
    void each_in_world(F&& f) const;

    const Tree& roots_;
    const Tree& persistent_;
    Table by_name_;
    Table by_tag_;
    std::vector<Kind> kinds_;  // by type slot
    std::uint64_t generation_ = 1;
    bool numbered_ = false;
};

}  // namespace ondrivel
