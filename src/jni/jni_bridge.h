#pragma once
// The Java bridge over a real Java virtual machine (jni.h). It attaches the calling thread on
// first use and keeps global references in the handles it gives out. Constructed with the VM
// the app runs in (on Android, the one the activity lives in); with none, attach() fails and
// every caller takes its fallback. Main thread only; the VM must outlive the bridge and every
// handle it gave out.

#include "platform/java_bridge.h"
#include "platform/log.h"

struct JavaVM_;
struct JNIEnv_;

namespace ondrivel {

class JniBridge : public JavaBridge {
  public:
    JniBridge(JavaVM_* vm, Log& log) : vm_(vm), log_(log) {}

    bool attach() override;
    JavaHandle find_class(const std::string& dotted_name) override;
    JavaHandle static_object_field(const JavaHandle& cls, const std::string& name,
                                   const std::string& signature) override;
    std::optional<std::string> call_static_string(const JavaHandle& cls, const std::string& method,
                                                  const std::string& signature,
                                                  const std::vector<JavaArg>& args) override;
    std::optional<std::int32_t> call_static_int(const JavaHandle& cls, const std::string& method,
                                                const std::string& signature,
                                                const std::vector<JavaArg>& args) override;
    bool call_static_void(const JavaHandle& cls, const std::string& method,
                          const std::string& signature, const std::vector<JavaArg>& args) override;

  private:
    JNIEnv_* env();
    bool failed(const std::string& what);
    JavaHandle global(void* local);
    struct StaticCall;
    // Finds the static method and marshals its arguments; false (with the failure logged) when
    // either step fails, so the three call kinds differ only in how they invoke and read back.
    bool prepare(const JavaHandle& cls, const std::string& method, const std::string& signature,
                 const std::vector<JavaArg>& args, StaticCall& call);

    JavaVM_* vm_;
    Log& log_;
    JNIEnv_* env_ = nullptr;
};

}  // namespace ondrivel
