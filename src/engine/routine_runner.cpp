/*
 * Drives coroutines through their waits. Awaiting a wait value records its kind and deadline in
 * the coroutine's promise; the runner later tests that record and resumes the innermost coroutine
 * of the chain. start() runs a routine up to its first wait, after which the two run passes visit
 * entries in the order they were started. A resumed routine may start or stop others, so entries
 * are only marked dead and are erased once no resume is under way.
 */
#include "engine/routine_runner.h"

#include <algorithm>
#include <exception>
#include <string>

#include "platform/component.h"
#include "platform/log.h"
#include "platform/scheduler.h"
#include "platform/time.h"

namespace ondrivel {

using Promise = Routine::promise_type;

// The deadline is fixed when the wait begins: at game time 12.0, a wait of 1.5 seconds ends at
// 13.5. Without a clock it counts from zero.
Promise::Suspend Promise::await_transform(WaitSeconds w) {
    wait = Wait::GameTime;
    until = (clock ? clock->time() : 0.0) + w.seconds;
    return {};
}
Promise::Suspend Promise::await_transform(WaitRealSeconds w) {
    wait = Wait::RealTime;
    until = (clock ? clock->real_time() : 0.0) + w.seconds;
    return {};
}
Promise::Suspend Promise::await_transform(WaitEndOfFrame) {
    wait = Wait::EndOfFrame;
    return {};
}
Promise::Suspend Promise::await_transform(WaitNextFrame) {
    wait = Wait::NextFrame;
    // Noting the frame keeps the wait from ending within the frame it began in, even if a pass is
    // still to come.
    frame = clock ? clock->frame_count() : 0;
    return {};
}
Promise::Suspend Promise::await_transform(WaitUntil w) {
    wait = Wait::Until;
    condition = std::move(w.done);
    return {};
}

namespace {
// A routine that awaits another is held up by it, so the wait that counts is the one at the end of
// the child links.
Routine::Handle innermost(Routine::Handle h) {
    while (h.promise().child) h = h.promise().child;
    return h;
}

bool wait_over(const Promise& p, const Time& t) {
    // Ten steps of 0.1 add up to just under 1.0 in doubles; without this margin a one-second wait
    // would last a step longer.
    constexpr double kEpsilon = 1e-9;
    switch (p.wait) {
        case Routine::Wait::None:
            return true;
        case Routine::Wait::NextFrame:
            return t.frame_count() > p.frame;
        case Routine::Wait::GameTime:
            return t.time() + kEpsilon >= p.until;
        case Routine::Wait::RealTime:
            return t.real_time() + kEpsilon >= p.until;
        case Routine::Wait::EndOfFrame:
            // Only run(true) ends this wait, by testing the kind itself.
            return false;
        case Routine::Wait::Until:
            return !p.condition || p.condition();
    }
    return false;
}
}  // namespace

std::uint64_t RoutineRunner::start(Component& owner, Routine routine) {
    if (!routine.valid() || routine.done()) return 0;
    // Set before the first resume, because the first wait may read the clock for its deadline.
    routine.handle().promise().clock = &time_;
    Entry e;
    e.owner = owner.weak_from_this();
    e.raw = &owner;
    e.id = next_id_++;
    e.routine = std::move(routine);
    // Copied out because the entry is moved away next, and the first resume may already finish the
    // routine and sweep it.
    const auto id = e.id;
    entries_.push_back(std::move(e));
    // Runs at once up to its first wait, as the caller expects.
    resume(entries_.back(), entries_.back().routine.handle());
    return id;
}

void RoutineRunner::resume(Entry& e, Routine::Handle h) {
    const auto top = e.routine.handle();
    const auto id = e.id;
    // A routine that calls start() resumes another from inside its own run, so this counts levels.
    // While it is above zero nothing is swept, so a routine that stops itself does not have its
    // frame freed under it.
    ++depth_;
    h.promise().wait = Routine::Wait::None;
    h.resume();
    --depth_;
    // `e` may have moved if the routine started another one; find it again by id.
    auto it =
        std::find_if(entries_.begin(), entries_.end(), [&](const Entry& x) { return x.id == id; });
    if (it == entries_.end()) return;
    // An error anywhere in the chain ends the whole routine.
    for (auto c = top; c; c = c.promise().child) {
        if (c.promise().error) {
            std::string what = "unknown error";
            try {
                std::rethrow_exception(c.promise().error);
            } catch (const std::exception& ex) {
                what = ex.what();
            } catch (...) {
            }
            log_.error("routine ended by an error: " + what);
            it->dead = true;
            break;
        }
        if (c.done()) break;
    }
    if (top.done()) it->dead = true;
    if (depth_ == 0) sweep();
}

void RoutineRunner::run(bool end_of_frame) {
    // The count is taken up front, so a routine started during this pass is not visited until the
    // next one.
    const std::size_t n = entries_.size();
    for (std::size_t i = 0; i < n && i < entries_.size(); ++i) {
        if (entries_[i].dead) continue;
        // The locked pointer is held through the resume, so the owner cannot be freed while its
        // routine runs.
        auto owner = entries_[i].owner.lock();
        if (!owner || owner->being_destroyed()) {
            entries_[i].dead = true;
            continue;
        }
        const auto top = entries_[i].routine.handle();
        if (top.done()) {
            entries_[i].dead = true;
            continue;
        }
        const auto h = innermost(top);
        const bool ready = end_of_frame ? h.promise().wait == Routine::Wait::EndOfFrame
                                        : wait_over(h.promise(), time_);
        if (!ready) continue;
        ++depth_;  // keep the sweep for after the loop
        resume(entries_[i], h);
        --depth_;
    }
    sweep();
}

void RoutineRunner::run_waits() {
    run(false);
}
void RoutineRunner::run_end_of_frame() {
    run(true);
}

void RoutineRunner::stop(const Component& owner, std::uint64_t id) {
    // Both must match, so an id given with the wrong owner stops nothing.
    for (auto& e : entries_)
        if (e.raw == &owner && e.id == id) e.dead = true;
    if (depth_ == 0) sweep();
}

// Matches by address without locking the weak pointer, so it still works when called while the
// owner is being destroyed.
void RoutineRunner::stop_all(const Component& owner) {
    for (auto& e : entries_)
        if (e.raw == &owner) e.dead = true;
    if (depth_ == 0) sweep();
}

void RoutineRunner::sweep() {
    entries_.erase(
        std::remove_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.dead; }),
        entries_.end());
}

}  // namespace ondrivel
