#include "engine/engine_impl.h"
#include "platform/engine.h"

namespace ondrivel {

Transform& Component::transform() const {
    return owner_->transform();
}
Engine& Component::engine() const {
    return *owner_->engine();
}

void Component::set_enabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    if (owner_ && owner_->engine() && owner_->live_)
        owner_->engine()->on_component_enabled(*this, on);
}

bool Component::is_active_and_enabled() const {
    return enabled_ && !destroying_ && owner_ && owner_->live_ && owner_->active_in_hierarchy_;
}

void Component::invoke(const std::string& name, double delay, std::function<void()> fn) {
    auto& impl = engine().impl();
    impl.calls.schedule(*this, name, impl.time.time() + delay, 0.0, false, std::move(fn));
}

void Component::invoke_repeating(const std::string& name, double delay, double period,
                                 std::function<void()> fn) {
    auto& impl = engine().impl();
    impl.calls.schedule(*this, name, impl.time.time() + delay, period, true, std::move(fn));
}

void Component::cancel_invoke(const std::string& name) {
    engine().impl().calls.cancel(*this, name);
}
void Component::cancel_all_invokes() {
    engine().impl().calls.cancel_all(*this);
}
bool Component::is_invoking(const std::string& name) const {
    return engine().impl().calls.pending(*this, name);
}

std::uint64_t Component::start_routine(Routine routine) {
    // A routine of an inactive or destroyed component would never be resumed.
    if (!owner_ || !owner_->live_ || !owner_->active_in_hierarchy_ || destroying_) return 0;
    return engine().impl().routines.start(*this, std::move(routine));
}

void Component::stop_routine(std::uint64_t id) {
    engine().impl().routines.stop(*this, id);
}
void Component::stop_all_routines() {
    engine().impl().routines.stop_all(*this);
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
