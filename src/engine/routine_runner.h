#pragma once
// Resumes routines whose wait is over. Owned by the engine; main thread only.
// Stopping a routine only marks it; frames are freed at safe points, never while one runs.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/scheduler.h"

namespace ondrivel {

class Component;
class Log;
class Time;

class RoutineRunner {
  public:
    RoutineRunner(const Time& time, Log& log) : time_(time), log_(log) {}

    std::uint64_t start(Component& owner, Routine routine);
    void stop(const Component& owner, std::uint64_t id);
    void stop_all(const Component& owner);
    // Step 5 of the frame: every routine whose wait (other than end of frame) is over.
    void run_waits();
    // Step 8: routines waiting for the end of the frame.
    void run_end_of_frame();
    std::size_t size() const { return entries_.size(); }

  private:
    struct Entry {
        std::weak_ptr<Component> owner;
        const Component* raw = nullptr;
        std::uint64_t id = 0;
        Routine routine;
        bool dead = false;
    };
    void resume(Entry& e, Routine::Handle h);
    void run(bool end_of_frame);
    void sweep();

    const Time& time_;
    Log& log_;
    std::vector<Entry> entries_;
    std::uint64_t next_id_ = 1;
    int depth_ = 0;  // >0 while a routine is being resumed
};

}  // namespace ondrivel
