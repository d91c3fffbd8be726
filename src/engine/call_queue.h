#pragma once
// Named delayed and repeating calls on the game clock. Owned by the engine; main thread only.
// Calls are kept in a heap by due time, so a frame with nothing due costs one comparison.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ondrivel {

class Component;

class CallQueue {
  public:
    void schedule(Component& owner, const std::string& name, double due, double period,
                  bool repeating, std::function<void()> fn);
    void cancel(const Component& owner, const std::string& name);
    void cancel_all(const Component& owner);
    bool pending(const Component& owner, const std::string& name) const;
    // Runs every call due at `now` (game seconds), each at most once this frame.
    void run_due(double now);
    std::size_t size() const { return heap_.size() + incoming_.size(); }

  private:
    struct Call {
        std::weak_ptr<Component> owner;
        const Component* raw = nullptr;
        std::string name;
        double due = 0.0;
        double period = 0.0;
        bool repeating = false;
        bool cancelled = false;
        std::uint64_t seq = 0;
        std::function<void()> fn;
    };
    static bool later(const Call& a, const Call& b);
    template <class F>
    void for_each_pending(F&& f);
    void push(Call c);

    std::vector<Call> heap_;
    std::vector<Call> incoming_;  // scheduled while run_due is running
    Call* current_ = nullptr;
    bool running_ = false;
    std::uint64_t next_seq_ = 0;
};

}  // namespace ondrivel
