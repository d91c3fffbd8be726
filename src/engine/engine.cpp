/*
 * Runs the game's objects, scenes and frames. frame() moves time on and runs the start, fixed,
 * update, late and render steps in that order; end_of_frame() then carries out what was only
 * queued until then: destroys first, scene changes after. Objects are owned by roots, persistent
 * or their parent's children, while the tick lists hold weak pointers, so a freed component drops
 * out by itself. Hooks run through wake_component() and sleep_component(), and wake-ups wait while
 * `building` is above zero. Hooks may change the tree at nearly any point, so the walks that call
 * them go over copies of the lists.
 */
#include "platform/engine.h"

#include <algorithm>

#include "engine/engine_impl.h"
#include "engine/frame_tap.h"
#include "platform/app.h"
#include "platform/frame_watchdog.h"
#include "platform/input.h"
#include "platform/layers.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/time.h"

namespace ondrivel {

Engine::Engine(App& app, Prefs& prefs, Log& log) : impl_(std::make_unique<Impl>(app, prefs, log)) {}

// The prefs and the log are held by reference and still used here, so both must outlive the
// engine.
Engine::~Engine() {
    shutdown();
}

// Drops a queued load first, so that nothing new is built, then destroys the scene and after it
// the persistent objects. Prefs are committed last, so values that on_disable() or on_destroy()
// set are written too.
void Engine::shutdown() {
    impl_->pending_slot = -1;
    unload_scene();
    // A copy, because destroy_now() takes each object out of impl_->persistent.
    auto persistent = impl_->persistent;
    for (auto& o : persistent) destroy_now(*o);
    impl_->persistent.clear();
    impl_->prefs.commit_pending();
}

Time& Engine::time() {
    return impl_->time;
}
Input& Engine::input() {
    return impl_->input;
}
Prefs& Engine::prefs() {
    return impl_->prefs;
}
App& Engine::app() {
    return impl_->app;
}
Log& Engine::log() {
    return impl_->log;
}
const Layers& Engine::layers() const {
    return impl_->layers;
}
Layers& Engine::layers() {
    return impl_->layers;
}

// ---- objects -------------------------------------------------------------------------------

GameObject& Engine::create_object(std::string name, GameObject* parent) {
    // A child takes over its parent's live, persistent and active state. Under a template that
    // means not live and not indexed. There are no components yet, so there is nothing to wake;
    // adopt_component() does that as they are added.
    ++impl_->hierarchy_stamp;
    auto obj = std::make_shared<GameObject>(this, std::move(name));
    if (parent) {
        obj->parent_ = parent;
        obj->live_ = parent->live_;
        obj->persistent_ = parent->persistent_;
        obj->active_in_hierarchy_ = parent->active_in_hierarchy_;
        parent->children_.push_back(obj);
        if (parent->indexed_) impl_->index.add_tree(*obj);
    } else {
        obj->live_ = true;
        impl_->roots.push_back(obj);
        impl_->index.add_tree(*obj);
    }
    return *obj;
}

// A template is in neither roots nor the index, and the returned pointer is what owns it. With
// live_ false, destroy() and keep_across_loads() ignore it.
Template Engine::create_template(std::string name) {
    auto obj = std::make_shared<GameObject>(this, std::move(name));
    obj->live_ = false;
    return obj;
}

// Copies an object and all below it without waking or registering anything. Each old-to-new pair
// goes into `map`, which instantiate() needs afterwards to redirect references inside the copy.
std::shared_ptr<GameObject> Engine::copy_tree(const GameObject& src, RefVisitor& map) {
    auto copy = std::make_shared<GameObject>(this, src.name_);
    copy->tag_ = src.tag_;
    copy->layer_ = src.layer_;
    copy->active_self_ = src.active_self_;
    copy->transform_.local_position_ = src.transform_.local_position_;
    copy->transform_.local_rotation_ = src.transform_.local_rotation_;
    copy->transform_.local_scale_ = src.transform_.local_scale_;
    copy->transform_.touch();
    map.objects[&src] = copy;
    for (auto& c : src.components_) {
        auto cc = c->clone();
        cc->owner_ = copy.get();
        map.components[c.get()] = cc;
        copy->components_.push_back(std::move(cc));
    }
    for (auto& ch : src.children_) {
        auto cch = copy_tree(*ch, map);
        cch->parent_ = copy.get();
        copy->children_.push_back(std::move(cch));
    }
    return copy;
}

namespace {
// Calls f on a parent before its children, which instantiate() relies on. The child list is copied
// after f has run on the parent, so f may change it, and the copy keeps the children alive
// meanwhile.
template <class F>
void each_in_tree(GameObject& o, F&& f) {
    f(o);
    auto children = o.children();
    for (auto& c : children) each_in_tree(*c, f);
}
}  // namespace

GameObject& Engine::instantiate(const GameObject& original, const Vec3& position,
                                const Quat& rotation, GameObject* parent) {
    ++impl_->hierarchy_stamp;
    RefVisitor map;
    auto copy = copy_tree(original, map);
    // Runs only once the whole tree is copied: a component may refer to an object further down,
    // which would not be in the map any earlier.
    for (auto& [src, c] : map.components) c->visit_refs(map);
    // A parent that is not live, such as a template, is ignored, and the copy becomes a root.
    if (parent && !parent->live_) parent = nullptr;
    if (parent) {
        copy->parent_ = parent;
        copy->persistent_ = parent->persistent_;
        parent->children_.push_back(copy);
    } else {
        impl_->roots.push_back(copy);
    }
    copy->transform_.set_position(position);
    copy->transform_.set_rotation(rotation);
    // The whole copy exists and points at its own parts before anything of it wakes.
    const bool parent_active = parent ? parent->active_in_hierarchy_ : true;
    each_in_tree(*copy, [&](GameObject& o) {
        o.live_ = true;
        o.persistent_ = copy->persistent_;
        // The copy's top takes its parent's activity from outside; deeper objects read the value
        // just worked out for their own parent. If a child has active_self_ false, it gets false,
        // and so does a grandchild whose own active_self_ is true.
        o.active_in_hierarchy_ =
            o.active_self_ &&
            (o.parent_ && &o != copy.get() ? o.parent_->active_in_hierarchy_ : parent_active);
        // Inactive objects are registered as well, so the order of ticking follows the order of
        // creation and not of waking.
        for (auto& c : o.components_) register_component(*c);
    });
    if (!parent || parent->indexed_) impl_->index.add_tree(*copy);
    // While a scene builder runs, build_scene() wakes the copy later with the rest.
    if (impl_->building == 0) wake_tree(*copy);
    return *copy;
}

GameObject& Engine::instantiate(const GameObject& original, GameObject* parent) {
    return instantiate(original, original.transform().position(), original.transform().rotation(),
                       parent);
}

// Only marks the tree and queues it; destroy_now() does the work at the end of the frame, so
// references stay usable until then. A second call finds destroying_ set and does nothing.
void Engine::destroy(GameObject& object) {
    if (object.destroying_ || !object.live_) return;
    ++impl_->hierarchy_stamp;
    each_in_tree(object, [](GameObject& o) {
        o.destroying_ = true;
        for (auto& c : o.components_) c->destroying_ = true;
    });
    impl_->destroy_objects.push_back(object.shared_from_this());
}

// A component whose object is already being destroyed is marked along with it, so it is not queued
// a second time here.
void Engine::destroy(Component& component) {
    if (component.destroying_ || !component.owner_ || !component.owner_->live_) return;
    ++impl_->hierarchy_stamp;
    component.destroying_ = true;
    impl_->destroy_components.push_back(component.shared_from_this());
}

// Moves the whole tree that holds `object`, since only roots are kept in the two lists. A child
// cannot be kept without its parents.
void Engine::keep_across_loads(GameObject& object) {
    GameObject* root = &object;
    while (root->parent_) root = root->parent_;
    if (root->persistent_ || !root->live_) return;
    // Holds the object between leaving roots and entering persistent, when no list owns it.
    auto self = root->shared_from_this();
    auto& roots = impl_->roots;
    roots.erase(std::remove(roots.begin(), roots.end(), self), roots.end());
    impl_->persistent.push_back(self);
    each_in_tree(*root, [](GameObject& o) { o.persistent_ = true; });
    impl_->index.reordered();
    ++impl_->hierarchy_stamp;
}

namespace {
// With active_only an inactive object ends the walk for all below it: nothing under it can be
// active in the hierarchy.
void visit_tree(GameObject& o, bool active_only, const std::function<void(GameObject&)>& fn) {
    if (active_only && !o.active_in_hierarchy()) return;
    fn(o);
    for (auto& c : o.children()) visit_tree(*c, active_only, fn);
}
}  // namespace

void Engine::visit_all(const std::function<void(GameObject&)>& fn) const {
    for (auto& r : impl_->roots) visit_tree(*r, false, fn);
    for (auto& r : impl_->persistent) visit_tree(*r, false, fn);
}

void Engine::visit_active(const std::function<void(GameObject&)>& fn) const {
    for (auto& r : impl_->roots) visit_tree(*r, true, fn);
    for (auto& r : impl_->persistent) visit_tree(*r, true, fn);
}

GameObject* Engine::find_with_tag(const std::string& tag) const {
    const auto& found = impl_->index.tagged(tag);
    return found.empty() ? nullptr : found.front();
}

// Returns a copy, so the caller may create or destroy objects while going through it.
std::vector<GameObject*> Engine::find_all_with_tag(const std::string& tag) const {
    return impl_->index.tagged(tag);
}

GameObject* Engine::find(const std::string& name) const {
    const auto& found = impl_->index.named(name);
    return found.empty() ? nullptr : found.front();
}

std::uint64_t Engine::hierarchy_stamp() const {
    return impl_->hierarchy_stamp;
}

// Hands out the index's own list by reference, unlike find_all_with_tag(), which copies.
const std::vector<Component*>& Engine::components_of_kind(int slot,
                                                          Component::KindProbe probe) const {
    return impl_->index.of_kind(slot, probe);
}

// ---- lifecycle -----------------------------------------------------------------------------

void Engine::register_component(Component& c) {
    // Sequence 0 means not yet registered, as numbering starts at 1. This keeps a component from
    // entering the tick lists twice.
    if (c.sequence_ != 0) return;
    c.sequence_ = impl_->next_sequence++;
    auto w = c.weak_from_this();
    if (c.steps_ & Component::kUpdate) impl_->update_list.push_back(w);
    if (c.steps_ & Component::kLateUpdate) impl_->late_list.push_back(w);
    if (c.steps_ & Component::kFixedUpdate) impl_->fixed_list.push_back(w);
}

void Engine::adopt_component(Component& c) {
    register_component(c);
    if (impl_->building == 0 && c.owner_->active_in_hierarchy_) wake_component(c);
}

// awake() runs once in a component's life, on_enable() each time it becomes active, and start()
// once, from the next frame() that finds it active.
void Engine::wake_component(Component& c) {
    if (c.destroying_ || !c.owner_->active_in_hierarchy_) return;
    if (!c.awoken_) {
        c.awoken_ = true;
        c.awake();
    }
    // Checked afresh because awake() may have disabled or destroyed this component or switched its
    // object off.
    if (c.enabled_ && !c.enable_hooked_ && c.owner_->active_in_hierarchy_ && !c.destroying_) {
        // Set before the hook runs, so a nested call from on_enable() does not run it again.
        c.enable_hooked_ = true;
        c.on_enable();
        if (!c.started_ && !c.start_queued_) {
            c.start_queued_ = true;
            impl_->pending_start.push_back(c.weak_from_this());
        }
    }
}

// on_disable() answers only an on_enable() that ran; a component that never got that far is left
// alone.
void Engine::sleep_component(Component& c) {
    if (!c.enable_hooked_) return;
    c.enable_hooked_ = false;
    c.on_disable();
}

// Wakes an object's components before its children's. Both lists are copied because awake() or
// on_enable() may add to them; what is added that way is woken by adopt_component() or
// instantiate().
void Engine::wake_tree(GameObject& o) {
    if (!o.active_in_hierarchy_ || o.destroying_) return;
    auto comps = o.components_;
    for (auto& c : comps) wake_component(*c);
    auto children = o.children_;
    for (auto& ch : children) wake_tree(*ch);
}

void Engine::update_active(GameObject& o, bool parent_active) {
    const bool now = parent_active && o.active_self_;
    // No change here means none below, so the walk can stop. When a parent goes off, an active
    // child turns false and is put to sleep, but a child with active_self_ false was false already
    // and is skipped.
    if (now == o.active_in_hierarchy_) return;
    o.active_in_hierarchy_ = now;
    impl_->index.activity_changed();
    ++impl_->hierarchy_stamp;
    // During a scene build only the flags change; build_scene() wakes whatever ends up active.
    if (impl_->building == 0 && o.live_) {
        auto comps = o.components_;
        for (auto& c : comps) {
            if (now) {
                wake_component(*c);
            } else {
                sleep_component(*c);
                // Routines end with their object's activity; named calls go on.
                impl_->routines.stop_all(*c);
            }
        }
    }
    auto children = o.children_;
    for (auto& ch : children) update_active(*ch, now);
}

// wake_component() reads enabled_ itself, so the component must already hold its new value when
// this is called.
void Engine::on_component_enabled(Component& c, bool enabled) {
    ++impl_->hierarchy_stamp;
    if (impl_->building != 0) return;
    if (enabled)
        wake_component(c);
    else
        sleep_component(c);
}

void Engine::destroy_now(GameObject& o) {
    if (o.removed_) return;  // already went with a destroyed parent
    // Keeps the object alive to the end of this method, after its parent or list has let go of it.
    auto self = o.shared_from_this();
    // Two passes: every component in the tree is marked and gets on_disable() before the first
    // on_destroy() runs. The flags are set before the hooks, so a nested destroy of the same
    // object returns early.
    each_in_tree(o, [&](GameObject& x) {
        x.destroying_ = true;
        x.removed_ = true;
        for (auto& c : x.components_) {
            c->destroying_ = true;
            if (x.active_in_hierarchy_) sleep_component(*c);
        }
    });
    each_in_tree(o, [&](GameObject& x) {
        for (auto& c : x.components_) {
            // A component that never woke gets no on_destroy(), but its calls and routines are
            // still cancelled.
            if (c->awoken_) c->on_destroy();
            impl_->calls.cancel_all(*c);
            impl_->routines.stop_all(*c);
        }
        if (impl_->physics) impl_->physics->forget(x);
    });
    // Comes after the hooks, so these can still find the object through the index.
    impl_->index.remove_tree(o);
    ++impl_->hierarchy_stamp;
    if (o.parent_) {
        auto& siblings = o.parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), self), siblings.end());
        o.parent_ = nullptr;
        o.transform_.touch();  // its world pose is its local one now
    } else {
        auto& list = o.persistent_ ? impl_->persistent : impl_->roots;
        list.erase(std::remove(list.begin(), list.end(), self), list.end());
    }
    // The tick lists' weak entries expire only once the last owner lets go, so they are cleared
    // out later by compact_lists().
    impl_->lists_dirty = true;
}

void Engine::destroy_component_now(Component& c) {
    GameObject& o = *c.owner_;
    // The object's own destruction has already run this component's hooks.
    if (o.removed_) return;
    auto self = c.shared_from_this();
    if (o.active_in_hierarchy_) sleep_component(c);
    if (c.awoken_) c.on_destroy();
    impl_->calls.cancel_all(c);
    impl_->routines.stop_all(c);
    if (o.indexed_) impl_->index.remove(c);
    ++impl_->hierarchy_stamp;
    auto& list = o.components_;
    list.erase(std::remove(list.begin(), list.end(), self), list.end());
    impl_->lists_dirty = true;
}

// ---- scenes --------------------------------------------------------------------------------

void Engine::register_scene(int index, std::string name, SceneBuilder builder) {
    auto& scenes = impl_->scenes;
    scenes.erase(std::remove_if(scenes.begin(), scenes.end(),
                                [&](const Impl::SceneEntry& s) { return s.index == index; }),
                 scenes.end());
    scenes.push_back({index, std::move(name), std::move(builder)});
}

namespace {
// Turns a scene's index, the number the game uses, into its slot, the position in the vector. With
// indices 0, 2 and 5 registered, index 5 is in slot 2, and index 1 gives -1.
int slot_of(const std::vector<Engine::Impl::SceneEntry>& scenes, int index) {
    for (std::size_t i = 0; i < scenes.size(); ++i)
        if (scenes[i].index == index) return static_cast<int>(i);
    return -1;
}
}  // namespace

// Only notes the slot; the change comes at the end of the frame. Of several calls in one frame the
// last wins.
bool Engine::load_scene(int index) {
    const int slot = slot_of(impl_->scenes, index);
    if (slot < 0) {
        impl_->log.error("no scene with build index " + std::to_string(index));
        return false;
    }
    impl_->pending_slot = slot;
    return true;
}

bool Engine::load_scene(const std::string& name) {
    for (auto& s : impl_->scenes)
        if (s.name == name) return load_scene(s.index);
    impl_->log.error("no scene named \"" + name + "\"");
    return false;
}

// Changes the scene before returning, so the calling code's own object may be destroyed by then
// unless it is persistent.
bool Engine::load_scene_now(int index) {
    const int slot = slot_of(impl_->scenes, index);
    if (slot < 0) {
        impl_->log.error("no scene with build index " + std::to_string(index));
        return false;
    }
    unload_scene();
    build_scene(slot);
    return true;
}

std::shared_ptr<SceneLoad> Engine::load_scene_async(int index, bool allow_activation) {
    auto op = std::make_shared<SceneLoad>();
    op->index = index;
    op->allow_activation = allow_activation;
    if (slot_of(impl_->scenes, index) < 0) {
        impl_->log.error("no scene with build index " + std::to_string(index));
        // Marked done although nothing loads, so code that waits for `done` does not wait forever.
        op->done = true;
        return op;
    }
    impl_->async_load = op;
    return op;
}

int Engine::scene_index() const {
    return impl_->current_slot < 0 ? -1 : impl_->scenes[impl_->current_slot].index;
}

const std::string& Engine::scene_name() const {
    return impl_->current_slot < 0 ? impl_->no_name : impl_->scenes[impl_->current_slot].name;
}

int Engine::scene_count() const {
    return static_cast<int>(impl_->scenes.size());
}
bool Engine::has_scene(int index) const {
    return slot_of(impl_->scenes, index) >= 0;
}

void Engine::add_scene_listener(std::function<void(int)> listener) {
    impl_->scene_listeners.push_back(std::move(listener));
}

void Engine::unload_scene() {
    // The going scene's hooks may make objects as it goes (an on_disable that spawns a root):
    // those go with it, or the index would still hand them out once they are freed. A few
    // rounds; whatever hooks still make after them is only dropped, out of the index first.
    constexpr int kRounds = 4;
    for (int round = 0; round < kRounds && !impl_->roots.empty(); ++round) {
        // Copied because destroy_now() removes each root from the list. An object that went with
        // an earlier one is skipped by removed_.
        auto roots = impl_->roots;
        for (auto& r : roots)
            if (r->live_) destroy_now(*r);
    }
    for (auto& r : impl_->roots) impl_->index.remove_tree(*r);
    impl_->roots.clear();
    // Pending destroys of the old scene are done; those in the persistent set still count.
    auto& q = impl_->destroy_objects;
    q.erase(std::remove_if(q.begin(), q.end(), [](auto& o) { return !o->persistent_; }), q.end());
    auto& qc = impl_->destroy_components;
    qc.erase(std::remove_if(qc.begin(), qc.end(), [](auto& c) { return !c->owner_->persistent_; }),
             qc.end());
    compact_lists();
}

void Engine::build_scene(int slot) {
    // Set before the builder runs, so scene_index() and scene_name() already give the new scene
    // there.
    impl_->current_slot = slot;
    const auto& entry = impl_->scenes[slot];
    ++impl_->building;
    entry.build(*this);
    --impl_->building;
    // Creation steps run once the whole scene exists, in creation order.
    auto roots = impl_->roots;
    for (auto& r : roots) wake_tree(*r);
    auto persistent = impl_->persistent;
    // The builder may have moved objects into persistent. Those awake since an earlier scene get
    // no hook again, thanks to awoken_ and enable_hooked_.
    for (auto& r : persistent) wake_tree(*r);
    // Listeners hear of the scene after awake() and on_enable(), but start() still waits for the
    // next frame.
    for (auto& l : impl_->scene_listeners) l(entry.index);
}

// ---- frame ---------------------------------------------------------------------------------

void Engine::compact_lists() {
    auto expired = [](const std::weak_ptr<Component>& w) { return w.expired(); };
    for (auto* l :
         {&impl_->update_list, &impl_->late_list, &impl_->fixed_list, &impl_->pending_start})
        l->erase(std::remove_if(l->begin(), l->end(), expired), l->end());
    impl_->lists_dirty = false;
}

namespace {
// Goes by position, not iterator, since a step may add components and make the vector move its
// storage. The locked pointer keeps a component alive during its own step.
template <class F>
void tick(std::vector<std::weak_ptr<Component>>& list, F&& step) {
    const std::size_t n = list.size();  // components added meanwhile start next frame
    for (std::size_t i = 0; i < n; ++i) {
        auto c = list[i].lock();
        if (c && c->is_active_and_enabled() && c->started()) step(*c);
    }
}
}  // namespace

void Engine::frame(double real_seconds) {
    Impl& m = *impl_;
    // While paused no time is advanced and no step runs, end_of_frame() included.
    if (m.app_paused) return;
    // The loop came round: the frame before has finished.
    if (auto* watchdog = service<FrameWatchdog>()) watchdog->frame_finished();
    if (auto* tap = service<FrameTap>()) tap->frame_begins(real_seconds);
    m.time.advance(real_seconds);
    m.input.begin_frame();

    // Start steps of everything created since the last frame.
    auto starting = std::move(m.pending_start);
    // A moved-from vector has no promised content; clearing makes it surely empty. What start()
    // wakes is queued here for the next frame.
    m.pending_start.clear();
    for (auto& w : starting) {
        auto c = w.lock();
        if (!c) continue;
        // Cleared even if the component cannot start now, so that its next enabling can queue it
        // again.
        c->start_queued_ = false;
        if (c->started_ || !c->is_active_and_enabled()) continue;
        c->started_ = true;
        c->start();
    }

    if (m.time.time_scale() > 0.0 && !m.time.held()) {
        constexpr double kEpsilon = 1e-9;
        // Time is saved up and spent in whole fixed steps, and the rest carries over. If the step
        // were 0.02, a frame of 0.05 would run two and keep 0.01. The epsilon lets a sum that
        // rounding left just short still count as a step.
        m.physics_accumulator += m.time.delta_time();
        while (m.physics_accumulator + kEpsilon >= Time::kFixedStep) {
            m.physics_accumulator -= Time::kFixedStep;
            m.time.set_in_physics_step(true);
            tick(m.fixed_list, [](Component& c) { c.fixed_update(); });
            if (m.physics) m.physics->step(Time::kFixedStep);
            m.time.set_in_physics_step(false);
        }
    }

    tick(m.update_list, [](Component& c) { c.update(); });
    // Due calls and waiting routines come between update and late_update(), so the late step sees
    // what they changed.
    m.calls.run_due(m.time.time());
    m.routines.run_waits();
    tick(m.late_list, [](Component& c) { c.late_update(); });
    // Objects destroyed during this frame are still in the tree here; they go in end_of_frame().
    if (m.render) m.render();
    end_of_frame();
    if (auto* tap = service<FrameTap>()) tap->frame_ended();
}

void Engine::end_of_frame() {
    Impl& m = *impl_;
    m.routines.run_end_of_frame();
    // Repeats because on_destroy() may queue further destroys. Each round takes the queues away
    // first, so hooks add to fresh ones.
    while (!m.destroy_objects.empty() || !m.destroy_components.empty()) {
        auto objects = std::move(m.destroy_objects);
        auto components = std::move(m.destroy_components);
        m.destroy_objects.clear();
        m.destroy_components.clear();
        // Objects go before components, and `objects` holds them until the round ends. A component
        // whose owner just went can therefore still read removed_ there.
        for (auto& o : objects) destroy_now(*o);
        for (auto& c : components)
            if (c->owner_) destroy_component_now(*c);
    }
    if (!m.prefs_saved_once_shown) m.prefs.commit_pending();

    if (auto op = m.async_load) {
        if (!op->done) {
            // Loading is instant here; hold at 0.9 until activation is allowed, as a phone does.
            op->progress = std::min(0.9f, op->progress + 0.3f);
            if (op->progress >= 0.9f && op->allow_activation) {
                m.pending_slot = slot_of(m.scenes, op->index);
                op->progress = 1.0f;
                op->done = true;
                m.async_load.reset();
            }
        }
    }
    if (m.pending_slot >= 0) {
        const int slot = m.pending_slot;
        // Reset before the change, so a load asked for by a hook or the builder is kept for the
        // next frame's end.
        m.pending_slot = -1;
        unload_scene();
        build_scene(slot);
    }
    if (m.lists_dirty) compact_lists();
}

void Engine::set_app_paused(bool paused) {
    if (impl_->app_paused == paused) return;
    impl_->app_paused = paused;
    if (auto* watchdog = service<FrameWatchdog>()) watchdog->set_app_paused(paused);
    if (auto* tap = service<FrameTap>()) tap->app_paused(paused);
    // Gathered first and told afterwards, because on_app_pause() may change the tree being walked.
    // One destroyed by an earlier hearer is skipped.
    std::vector<std::shared_ptr<Component>> hearers;
    visit_active([&](GameObject& o) {
        for (auto& c : o.components_)
            if (c->enabled_ && c->awoken_) hearers.push_back(c);
    });
    for (auto& c : hearers)
        if (!c->destroying_) c->on_app_pause(paused);
}

bool Engine::app_paused() const {
    return impl_->app_paused;
}

// Services are plain pointers the engine does not own. Setting slot 3 when there are two entries
// grows the list to four, with null in the gap.
void Engine::set_service_ptr(int slot, void* service) {
    auto& services = impl_->services;
    if (static_cast<std::size_t>(slot) >= services.size()) services.resize(slot + 1, nullptr);
    services[slot] = service;
}

void* Engine::service_ptr(int slot) const {
    const auto& services = impl_->services;
    return static_cast<std::size_t>(slot) < services.size() ? services[slot] : nullptr;
}

void* Engine::state_ptr(int slot) const {
    const auto& states = impl_->states;
    return static_cast<std::size_t>(slot) < states.size() ? states[slot].get() : nullptr;
}

// Unlike services, states are owned here. The pointer is read first, since the move empties
// `state`.
void* Engine::add_state(int slot, std::shared_ptr<void> state) {
    auto& states = impl_->states;
    if (static_cast<std::size_t>(slot) >= states.size()) states.resize(slot + 1);
    void* p = state.get();
    states[slot] = std::move(state);
    return p;
}

void Engine::set_physics(PhysicsStepper* stepper) {
    impl_->physics = stepper;
}
PhysicsStepper* Engine::physics() const {
    return impl_->physics;
}
void Engine::set_renderer(std::function<void()> render) {
    impl_->render = std::move(render);
}
bool Engine::renders() const {
    return static_cast<bool>(impl_->render);
}

void Engine::set_prefs_saved_once_shown(bool after_showing) {
    impl_->prefs_saved_once_shown = after_showing;
    // Commits at once, as pending values may have been waiting for a frame_shown() that now does
    // nothing.
    if (!after_showing) impl_->prefs.commit_pending();
}

// The physics accumulator belongs to the snapshot: without it, fixed steps would fall in different
// frames after set_flight_clock().
FlightClock flight_clock(Engine& engine) {
    const Time& t = engine.time();
    return {t.time(),       t.real_time(), t.frame_count(), engine.impl().physics_accumulator,
            t.time_scale(), t.held()};
}

void set_flight_clock(Engine& engine, const FlightClock& clock) {
    Time& t = engine.time();
    t.resume_at(clock.time, clock.real_time, clock.frames);
    t.set_time_scale(clock.time_scale);
    t.set_held(clock.held);
    engine.impl().physics_accumulator = clock.physics_accumulator;
}

// Takes over the commit that end_of_frame() leaves out in this mode, once the host reports the
// frame as shown.
void Engine::frame_shown() {
    if (impl_->prefs_saved_once_shown) impl_->prefs.commit_pending();
}

}  // namespace ondrivel
