#pragma once
// The Java side of the app, reached through the Java Native Interface. On a phone the app's
// Java virtual machine is there; on the desktop there is none, attach() fails and callers take
// their fallbacks. Main thread only (calls run on the calling thread, attached on first use).
//
// Handles are global references that stay valid until the last copy is dropped. Every call
// that the Java side fails (missing class or method, a thrown exception) returns the empty
// result and logs one line; nothing throws into the caller.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace ondrivel {

using JavaHandle = std::shared_ptr<void>;
// An argument of a call: an object handle (null allowed), a string or an int.
using JavaArg = std::variant<JavaHandle, std::string, std::int32_t>;

class JavaBridge {
  public:
    // The engine's Java player class, whose static field "currentActivity" holds the activity.
    static constexpr const char* kPlayerClass = "org.ondrivel.engine.OndrivelPlayer";

    virtual ~JavaBridge() = default;

    // Attaches the calling thread to the virtual machine; false when there is none.
    virtual bool attach() = 0;
    // A class by its dotted name ("com.example.Thing"); null when missing.
    virtual JavaHandle find_class(const std::string& dotted_name) = 0;
    // A static object field, by JNI type signature ("Landroid/app/Activity;").
    virtual JavaHandle static_object_field(const JavaHandle& cls, const std::string& name,
                                           const std::string& signature) = 0;
    // Static method calls by name and JNI signature ("(Ljava/lang/String;)I").
    // A Java null string gives nullopt.
    virtual std::optional<std::string> call_static_string(const JavaHandle& cls,
                                                          const std::string& method,
                                                          const std::string& signature,
                                                          const std::vector<JavaArg>& args) = 0;
    virtual std::optional<std::int32_t> call_static_int(const JavaHandle& cls,
                                                        const std::string& method,
                                                        const std::string& signature,
                                                        const std::vector<JavaArg>& args) = 0;
    virtual bool call_static_void(const JavaHandle& cls, const std::string& method,
                                  const std::string& signature,
                                  const std::vector<JavaArg>& args) = 0;
};

}  // namespace ondrivel
