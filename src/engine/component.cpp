/*
 * Gives components fast casts, access to their owner and engine services, and timed calls. A cast
 * runs its probe once per concrete class and slot, then reuses the pointer offset kept in a table
 * that objects of that class share. Timers and routines hold no state here: they go through the
 * owner's engine to its implementation, with the component passed along as the key. Most of these
 * calls therefore need an owner that already has an engine.
 */
#include <atomic>
#include <climits>
#include <cstdint>
#include <mutex>
#include <typeindex>
#include <unordered_map>

#include "engine/engine_impl.h"
#include "platform/app.h"
#include "platform/component.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/object.h"
#include "platform/prefs.h"
#include "platform/scheduler.h"
#include "platform/time.h"

namespace ondrivel {

// Only uniqueness matters, so relaxed order is enough; the first caller gets 0.
int next_type_slot() {
    static std::atomic<int> next{0};
    return next.fetch_add(1, std::memory_order_relaxed);
}

namespace {
// typeid looks at the object's dynamic type, so a base reference still finds the concrete class.
// The map holds pointers so that a rehash leaves each ComponentClass in place, and callers can
// keep the reference.
ComponentClass& class_of(const Component& c) {
    static std::mutex mutex;
    static std::unordered_map<std::type_index, std::unique_ptr<ComponentClass>> classes;
    std::lock_guard<std::mutex> lock(mutex);
    auto& entry = classes[std::type_index(typeid(c))];
    if (!entry) entry = std::make_unique<ComponentClass>();
    return *entry;
}
}  // namespace

void* Component::cast_slot(int slot, KindProbe probe) {
    // A slot outside the table still casts correctly but pays for the probe on each call.
    if (slot < 0 || slot >= ComponentClass::kSlots) return probe(this);
    if (!class_) class_ = &class_of(*this);
    auto& entry = class_->offsets[slot];
    std::int32_t offset = entry.load(std::memory_order_relaxed);
    if (offset == ComponentClass::kUnknown) {
        void* found = probe(this);
        // The distance from this to the found part is the same in each object of one concrete
        // class: a part found 16 bytes in is stored as 16, and the next cast just adds 16. A
        // failed probe is stored too, as kNot.
        offset = found ? static_cast<std::int32_t>(static_cast<char*>(found) -
                                                   reinterpret_cast<char*>(this))
                       : ComponentClass::kNot;
        entry.store(offset, std::memory_order_relaxed);
        return found;
    }
    return offset == ComponentClass::kNot ? nullptr : reinterpret_cast<char*>(this) + offset;
}

Transform& Component::transform() const {
    return owner_->transform();
}
Engine& Component::engine() const {
    return *owner_->engine();
}

void Component::set_enabled(bool on) {
    // Setting the same value again stops here, so the engine hears of real changes only. Without a
    // live owner the flag is just recorded.
    if (enabled_ == on) return;
    enabled_ = on;
    if (owner_ && owner_->engine() && owner_->live_)
        owner_->engine()->on_component_enabled(*this, on);
}

bool Component::is_active_and_enabled() const {
    return enabled_ && !destroying_ && owner_ && owner_->live_ && owner_->active_in_hierarchy_;
}

Component& Scheduled::self() {
    return static_cast<Component&>(*this);
}
const Component& Scheduled::self() const {
    return static_cast<const Component&>(*this);
}

void Scheduled::invoke(const std::string& name, double delay, std::function<void()> fn) {
    auto& impl = self().engine().impl();
    // The due time is absolute: a delay of 1.5 at time 12.0 gives 13.5. The 0.0 and false stand
    // for no period and no repeat.
    impl.calls.schedule(self(), name, impl.time.time() + delay, 0.0, false, std::move(fn));
}

void Scheduled::invoke_repeating(const std::string& name, double delay, double period,
                                 std::function<void()> fn) {
    auto& impl = self().engine().impl();
    impl.calls.schedule(self(), name, impl.time.time() + delay, period, true, std::move(fn));
}

void Scheduled::cancel_invoke(const std::string& name) {
    self().engine().impl().calls.cancel(self(), name);
}
void Scheduled::cancel_all_invokes() {
    self().engine().impl().calls.cancel_all(self());
}
bool Scheduled::is_invoking(const std::string& name) const {
    return self().engine().impl().calls.pending(self(), name);
}

std::uint64_t Scheduled::start_routine(Routine routine) {
    // A routine of an inactive or destroyed component would never be resumed.
    const Component& c = self();
    // The owner is tested first because the later tests read through it. A refused routine is
    // dropped and 0 returned.
    if (!c.owner_ || c.owner_->is_template() || !c.owner_->active_in_hierarchy() || c.destroying_)
        return 0;
    return c.engine().impl().routines.start(self(), std::move(routine));
}

void Scheduled::stop_routine(std::uint64_t id) {
    self().engine().impl().routines.stop(self(), id);
}
void Scheduled::stop_all_routines() {
    self().engine().impl().routines.stop_all(self());
}

const Time& Component::time() const {
    return engine().impl().time;
}
Input& Component::input() const {
    return engine().impl().input;
}
Prefs& Component::prefs() const {
    return engine().impl().prefs;
}
App& Component::app() const {
    return engine().impl().app;
}
Log& Component::log() const {
    return engine().impl().log;
}

}  // namespace ondrivel
