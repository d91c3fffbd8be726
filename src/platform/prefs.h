#pragma once
// The persistent key-value preference store, shared by every scene for the life of the process.
// Main thread only, no locks. Keys are case-sensitive; each holds an int, a float or a string.
//
// Reads come from memory and never fail: an absent key (or one of another type) gives the
// caller's default. A write is visible to the next read at once; the engine commits it to disk
// at the end of the frame that wrote it, and flush() commits now. When a commit returns, the
// value survives a crash or kill of the process at any later instant.

#include <cstdint>
#include <string>

namespace ondrivel {

class Prefs {
  public:
    virtual ~Prefs() = default;

    virtual std::int32_t get_int(const std::string& key, std::int32_t fallback) const = 0;
    virtual void set_int(const std::string& key, std::int32_t value) = 0;
    virtual float get_float(const std::string& key, float fallback) const = 0;
    virtual void set_float(const std::string& key, float value) = 0;
    virtual std::string get_string(const std::string& key, const std::string& fallback) const = 0;
    virtual void set_string(const std::string& key, const std::string& value) = 0;
    // Writes the whole store to persistent storage now; false (and a log line) if it could not.
    virtual bool flush() = 0;
    // Engine side, at the end of every frame: commits if anything was written since the last
    // commit. Same result as flush() otherwise.
    virtual bool commit_pending() = 0;
};

}  // namespace ondrivel
