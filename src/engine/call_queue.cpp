/*
 * Runs named calls when the game clock reaches their due time, from a heap with the earliest at
 * the front. Calls scheduled by a running callback wait in incoming_, and repeats wait in a local
 * list; both join the heap once the loop ends. Cancelling only marks a call, and run_due discards
 * it later.
 */
#include "engine/call_queue.h"

#include <algorithm>

#include "platform/component.h"

namespace ondrivel {

// The comparison is reversed because the std heap functions keep the largest element in front.
// Calls due together run in the order they were scheduled.
bool CallQueue::later(const Call& a, const Call& b) {
    if (a.due != b.due) return a.due > b.due;
    return a.seq > b.seq;
}

void CallQueue::push(Call c) {
    heap_.push_back(std::move(c));
    std::push_heap(heap_.begin(), heap_.end(), later);
}

void CallQueue::schedule(Component& owner, const std::string& name, double due, double period,
                         bool repeating, std::function<void()> fn) {
    Call c;
    c.owner = owner.weak_from_this();
    c.raw = &owner;
    c.name = name;
    c.due = due;
    c.period = period;
    c.repeating = repeating;
    c.seq = next_seq_++;
    c.fn = std::move(fn);
    if (running_)
        incoming_.push_back(std::move(c));
    else
        push(std::move(c));
}

template <class F>
void CallQueue::for_each_pending(F&& f) {
    // Includes the call being run, so a repeating callback can cancel itself.
    for (auto& c : heap_) f(c);
    for (auto& c : incoming_) f(c);
    if (current_) f(*current_);
}

void CallQueue::cancel(const Component& owner, const std::string& name) {
    for_each_pending([&](Call& c) {
        if (c.raw == &owner && c.name == name) c.cancelled = true;
    });
}

void CallQueue::cancel_all(const Component& owner) {
    for_each_pending([&](Call& c) {
        if (c.raw == &owner) c.cancelled = true;
    });
}

bool CallQueue::pending(const Component& owner, const std::string& name) const {
    auto match = [&](const Call& c) { return !c.cancelled && c.raw == &owner && c.name == name; };
    // While it runs, a one-shot call no longer counts as pending, but a repeating one does.
    if (current_ && match(*current_) && current_->repeating) return true;
    return std::any_of(heap_.begin(), heap_.end(), match) ||
           std::any_of(incoming_.begin(), incoming_.end(), match);
}

void CallQueue::run_due(double now) {
    constexpr double kEpsilon = 1e-9;  // fixed frames add up to a due time only approximately
    running_ = true;
    std::vector<Call> again;
    while (!heap_.empty() && heap_.front().due <= now + kEpsilon) {
        std::pop_heap(heap_.begin(), heap_.end(), later);
        Call call = std::move(heap_.back());
        heap_.pop_back();
        if (call.cancelled) continue;
        auto owner = call.owner.lock();
        // The lock also keeps the owner alive until its callback returns.
        if (!owner || owner->being_destroyed()) continue;
        current_ = &call;
        call.fn();
        current_ = nullptr;
        if (call.repeating && !call.cancelled) {
            // Counts from the due time, not from `now`, so late frames cause no drift. A call far
            // behind catches up one run per frame.
            call.due += call.period > 0.0 ? call.period : 0.0;
            again.push_back(std::move(call));
        }
    }
    running_ = false;
    for (auto& c : again) push(std::move(c));
    for (auto& c : incoming_) push(std::move(c));
    incoming_.clear();
    // Drop cancelled calls now and then so a long session does not grow the heap.
    if (heap_.size() > 64) {
        const auto dead =
            std::count_if(heap_.begin(), heap_.end(), [](const Call& c) { return c.cancelled; });
        // Rebuilds only when over half are cancelled, such as 51 of 100.
        if (static_cast<std::size_t>(dead) * 2 > heap_.size()) {
            heap_.erase(std::remove_if(heap_.begin(), heap_.end(),
                                       [](const Call& c) { return c.cancelled; }),
                        heap_.end());
            std::make_heap(heap_.begin(), heap_.end(), later);
        }
    }
}

}  // namespace ondrivel
