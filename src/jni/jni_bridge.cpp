/*
 * Looks up Java classes, static fields and static methods by name and calls them, turning a Java
 * exception into a logged warning and an empty result. The calls get their environment from env(),
 * which attaches the thread on first use and keeps the pointer. After the steps that can throw,
 * failed() clears the exception so that further JNI calls are allowed. prepare gathers a call's
 * method and arguments in a StaticCall, which frees its local references at scope end; global()
 * turns a result into a handle that lasts. A JNI environment belongs to one thread, so the bridge
 * must stay on the thread that attached it.
 */
#include "jni/jni_bridge.h"

#include <jni.h>

#include <algorithm>

namespace ondrivel {

namespace {

// Local references made while marshalling a call's arguments, freed when it returns.
struct Locals {
    // Must be set before anything goes into `refs`, as the destructor frees through it. With no
    // references it is not used and may stay null.
    JNIEnv* env;
    std::vector<jobject> refs;
    ~Locals() {
        for (jobject r : refs) env->DeleteLocalRef(r);
    }
};

bool marshal(JNIEnv* env, const std::vector<JavaArg>& args, std::vector<jvalue>& out,
             Locals& locals) {
    for (const auto& a : args) {
        jvalue v{};
        if (auto* h = std::get_if<JavaHandle>(&a)) {
            // Borrowed from the caller's handle, so it is not put in `locals`; the handle has to
            // live until the call returns.
            v.l = static_cast<jobject>(h->get());
        } else if (auto* s = std::get_if<std::string>(&a)) {
            jstring js = env->NewStringUTF(s->c_str());
            // A null string means Java ran out of memory and an exception is pending; prepare
            // clears it.
            if (!js) return false;
            locals.refs.push_back(js);
            v.l = js;
        } else {
            v.i = static_cast<jint>(std::get<std::int32_t>(a));
        }
        out.push_back(v);
    }
    return true;
}

}  // namespace

JNIEnv_* JniBridge::env() {
    if (env_) return env_;
    if (!vm_) return nullptr;
    JNIEnv* e = nullptr;
    // Attaching a thread that is already attached just returns its environment. A failure is not
    // remembered, so the next call tries again.
    if (vm_->AttachCurrentThread(reinterpret_cast<void**>(&e), nullptr) < 0) return nullptr;
    env_ = e;
    return env_;
}

bool JniBridge::attach() {
    return env() != nullptr;
}

// Returns false when nothing was thrown, so callers also test for a null result. It uses the
// cached pointer and does not attach.
bool JniBridge::failed(const std::string& what) {
    JNIEnv* e = env_;
    if (!e || !e->ExceptionCheck()) return false;
    e->ExceptionClear();
    log_.warn("Java call failed: " + what);
    return true;
}

JavaHandle JniBridge::global(void* local) {
    JNIEnv* e = env_;
    if (!e || !local) return nullptr;
    jobject g = e->NewGlobalRef(static_cast<jobject>(local));
    // The local reference is used up here even when the global one could not be made, so callers
    // must not touch it afterwards.
    e->DeleteLocalRef(static_cast<jobject>(local));
    if (!g) return nullptr;
    JavaVM* vm = vm_;
    // The deleter holds the VM pointer rather than `this`, so a handle may outlive the bridge. It
    // asks for the environment of the thread that drops the last copy, since another thread's must
    // not be used.
    return JavaHandle(g, [vm](void* p) {
        JNIEnv* env = nullptr;
        if (vm && vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) == JNI_OK)
            env->DeleteGlobalRef(static_cast<jobject>(p));
    });
}

JavaHandle JniBridge::find_class(const std::string& dotted_name) {
    JNIEnv* e = env();
    if (!e) return nullptr;
    std::string slashed = dotted_name;
    // FindClass wants slashes: "java.lang.String" becomes "java/lang/String".
    std::replace(slashed.begin(), slashed.end(), '.', '/');
    jclass cls = e->FindClass(slashed.c_str());
    // failed() stands first so that it runs even when the class is null; the other way round the
    // exception would stay pending.
    if (failed("class " + dotted_name) || !cls) return nullptr;
    return global(cls);
}

JavaHandle JniBridge::static_object_field(const JavaHandle& cls, const std::string& name,
                                          const std::string& signature) {
    JNIEnv* e = env();
    if (!e || !cls) return nullptr;
    auto c = static_cast<jclass>(cls.get());
    jfieldID id = e->GetStaticFieldID(c, name.c_str(), signature.c_str());
    if (failed("field " + name) || !id) return nullptr;
    jobject value = e->GetStaticObjectField(c, id);
    // A field that holds null and a failed read both end as an empty handle; only the failure is
    // logged.
    if (failed("field " + name)) return nullptr;
    return global(value);
}

struct JniBridge::StaticCall {
    JNIEnv* env = nullptr;
    jclass cls = nullptr;
    jmethodID id = nullptr;
    Locals locals{nullptr, {}};
    std::vector<jvalue> values;
};

bool JniBridge::prepare(const JavaHandle& cls, const std::string& method,
                        const std::string& signature, const std::vector<JavaArg>& args,
                        StaticCall& call) {
    JNIEnv* e = env();
    if (!e || !cls) return false;
    call.env = e;
    // Set before marshal runs, because the strings it creates are freed through this pointer even
    // if it stops halfway.
    call.locals.env = e;
    call.cls = static_cast<jclass>(cls.get());
    call.id = e->GetStaticMethodID(call.cls, method.c_str(), signature.c_str());
    if (failed("method " + method) || !call.id) return false;
    if (!marshal(e, args, call.values, call.locals)) {
        failed("arguments of " + method);
        return false;
    }
    return true;
}

std::optional<std::string> JniBridge::call_static_string(const JavaHandle& cls,
                                                         const std::string& method,
                                                         const std::string& signature,
                                                         const std::vector<JavaArg>& args) {
    StaticCall call;
    if (!prepare(cls, method, signature, args, call)) return std::nullopt;
    JNIEnv* e = call.env;
    // JNI does not check the arguments against the signature, so the caller's list must match it
    // in number, order and type.
    auto result =
        static_cast<jstring>(e->CallStaticObjectMethodA(call.cls, call.id, call.values.data()));
    if (failed("method " + method) || !result) return std::nullopt;
    // From here the result is freed along with the arguments on every way out.
    call.locals.refs.push_back(result);
    // Modified UTF-8 differs from UTF-8 only for NUL and characters beyond the BMP, which
    // package names never hold; the bytes are passed on as Java gave them.
    const char* chars = e->GetStringUTFChars(result, nullptr);
    if (!chars) {
        failed("result of " + method);
        return std::nullopt;
    }
    // The bytes are copied before the release, after which `chars` is no longer valid.
    std::string out(chars, static_cast<std::size_t>(e->GetStringUTFLength(result)));
    e->ReleaseStringUTFChars(result, chars);
    return out;
}

std::optional<std::int32_t> JniBridge::call_static_int(const JavaHandle& cls,
                                                       const std::string& method,
                                                       const std::string& signature,
                                                       const std::vector<JavaArg>& args) {
    StaticCall call;
    if (!prepare(cls, method, signature, args, call)) return std::nullopt;
    const jint r = call.env->CallStaticIntMethodA(call.cls, call.id, call.values.data());
    // Checked before `r` is used, as the number means nothing when the method threw.
    if (failed("method " + method)) return std::nullopt;
    return static_cast<std::int32_t>(r);
}

bool JniBridge::call_static_void(const JavaHandle& cls, const std::string& method,
                                 const std::string& signature, const std::vector<JavaArg>& args) {
    StaticCall call;
    if (!prepare(cls, method, signature, args, call)) return false;
    call.env->CallStaticVoidMethodA(call.cls, call.id, call.values.data());
    // True means that the method was found and returned without an exception.
    return !failed("method " + method);
}

}  // namespace ondrivel
