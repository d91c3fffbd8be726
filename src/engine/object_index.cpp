/*
 * Finds active objects by name or tag and components by kind, in scene order. Members are kept
 * current as things change, while sorted answers are built when asked for and then cached. Each
 * change moves generation_ on, and an answer stamped with an older value is rebuilt at its next
 * use. The order numbers are also made on demand, and numbered_ says whether they still hold.
 */
#include "engine/object_index.h"

#include <algorithm>

namespace ondrivel {

namespace {

// Visits a parent before its children, and one child's whole tree before the next child. Numbering
// relies on this: a root with children A and B, where A has a child, gives 1 to the root, 2 to A,
// 3 to A's child and 4 to B.
template <class F>
void each_below(GameObject& o, F& f) {
    f(o);
    for (auto& c : o.children()) each_below(*c, f);
}

// Where a component stands among its object's.
std::size_t position_of(const Component& c) {
    const auto& list = c.game_object().components();
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == &c) return i;
    return list.size();
}

// Look-ups return references, so an empty result needs a vector that outlives the call.
const std::vector<GameObject*> kNoObjects;
const std::vector<Component*> kNoComponents;

}  // namespace

template <class F>
void ObjectIndex::each_in_world(F&& f) const {
    for (auto& r : roots_) each_below(*r, f);
    for (auto& r : persistent_) each_below(*r, f);
}

void ObjectIndex::insert(Table& table, const std::string& key, GameObject& object) {
    table[key].members.insert(&object);
}

void ObjectIndex::erase(Table& table, const std::string& key, GameObject& object) {
    auto it = table.find(key);
    if (it == table.end()) return;
    auto& m = it->second.members;
    m.erase(&object);
    // Dropping the entry also destroys its cached answer, so a reference returned by answer() must
    // not be held across a rename or removal.
    if (m.empty()) table.erase(it);
}

void ObjectIndex::add_tree(GameObject& object) {
    auto add_one = [this](GameObject& o) {
        // Objects already in are skipped but their children are still visited, so adding a tree
        // twice makes no duplicates and picks up new children.
        if (o.indexed_) return;
        o.indexed_ = true;
        insert(by_name_, o.name_, o);
        insert(by_tag_, o.tag_, o);
        for (auto& c : o.components_) add(*c);
    };
    each_below(object, add_one);
    reordered();
}

void ObjectIndex::remove_tree(GameObject& object) {
    auto remove_one = [this](GameObject& o) {
        if (!o.indexed_) return;
        o.indexed_ = false;
        // The name and tag must still be the ones the object was filed under, which is why
        // renamed() and retagged() move the entry at once.
        erase(by_name_, o.name_, o);
        erase(by_tag_, o.tag_, o);
        for (auto& c : o.components_) forget(*c);
    };
    each_below(object, remove_one);
    ++generation_;  // what is left keeps its order
}

void ObjectIndex::place_tree(GameObject& object, bool in_world) {
    if (in_world)
        add_tree(object);  // adds only what was not in already
    else
        remove_tree(object);
    reordered();
}

void ObjectIndex::add(Component& component) {
    for (std::size_t slot = 0; slot < kinds_.size(); ++slot) {
        Kind& k = kinds_[slot];
        // A kind without a probe has not been asked for yet; of_kind collects its members from the
        // whole world at the first request.
        if (k.probe && component.cast_slot(static_cast<int>(slot), k.probe))
            k.members.push_back(&component);
    }
    ++generation_;
}

// Leaves generation_ to the callers, so that removing a tree moves it once and not for every
// component.
void ObjectIndex::forget(Component& component) {
    for (std::size_t slot = 0; slot < kinds_.size(); ++slot) {
        Kind& k = kinds_[slot];
        if (!k.probe || !component.cast_slot(static_cast<int>(slot), k.probe)) continue;
        k.members.erase(std::remove(k.members.begin(), k.members.end(), &component),
                        k.members.end());
    }
}

void ObjectIndex::remove(Component& component) {
    forget(component);
    ++generation_;
}

void ObjectIndex::renamed(GameObject& object, const std::string& before) {
    if (!object.indexed_) return;
    erase(by_name_, before, object);
    insert(by_name_, object.name_, object);
    ++generation_;
}

void ObjectIndex::retagged(GameObject& object, const std::string& before) {
    if (!object.indexed_) return;
    erase(by_tag_, before, object);
    insert(by_tag_, object.tag_, object);
    ++generation_;
}

void ObjectIndex::reordered() {
    // The numbers are only marked stale here; a run of moves costs one renumbering, at the next
    // answer with more than one result.
    numbered_ = false;
    ++generation_;
}

void ObjectIndex::number() {
    std::uint64_t next = 0;
    // Ordinary roots are numbered before persistent ones, so persistent objects come last in every
    // answer.
    each_in_world([&next](GameObject& o) { o.order_ = ++next; });
    numbered_ = true;
}

const std::vector<GameObject*>& ObjectIndex::answer(Table& table, const std::string& key) {
    auto it = table.find(key);
    if (it == table.end()) return kNoObjects;
    Objects& entry = it->second;
    if (entry.answered == generation_) return entry.answer;
    entry.answer.clear();
    // Inactive objects stay members and are filtered out here, so a change of activity shows only
    // once generation_ has moved on.
    for (GameObject* o : entry.members)
        if (o->active_in_hierarchy()) entry.answer.push_back(o);
    // A single result needs no sorting, which spares walking the world to number it.
    if (entry.answer.size() > 1) {
        if (!numbered_) number();
        std::sort(entry.answer.begin(), entry.answer.end(),
                  [](const GameObject* a, const GameObject* b) { return a->order_ < b->order_; });
    }
    entry.answered = generation_;
    return entry.answer;
}

const std::vector<Component*>& ObjectIndex::of_kind(int slot, Component::KindProbe probe) {
    if (slot < 0) return kNoComponents;
    if (static_cast<std::size_t>(slot) >= kinds_.size()) kinds_.resize(slot + 1);
    Kind& k = kinds_[slot];
    if (!k.probe) {
        // From here on add() and forget() keep this kind current, so the full walk happens once
        // per kind.
        k.probe = probe;
        each_in_world([&](GameObject& o) {
            for (auto& c : o.components_)
                if (c->cast_slot(slot, probe)) k.members.push_back(c.get());
        });
    }
    if (k.answered == generation_) return k.answer;
    struct Placed {
        Component* c;
        std::uint64_t order;
        std::size_t position;
    };
    std::vector<Placed> placed;
    for (Component* c : k.members)
        if (c->game_object().active_in_hierarchy()) placed.push_back({c, 0, 0});
    if (placed.size() > 1) {
        if (!numbered_) number();
        for (auto& p : placed) {
            p.order = p.c->game_object().order_;
            // Components of one object share its order number, so their place in its list breaks
            // the tie.
            p.position = position_of(*p.c);
        }
        std::sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) {
            return a.order != b.order ? a.order < b.order : a.position < b.position;
        });
    }
    k.answer.clear();
    for (auto& p : placed) k.answer.push_back(p.c);
    k.answered = generation_;
    return k.answer;
}

}  // namespace ondrivel
