// The package-lister bridge against a real Java VM embedded in the test, holding a test
// package lister and the engine's Java player class.

#include <gtest/gtest.h>
#include <jni.h>

#include "jni/jni_bridge.h"
#include "promo/IAS_Manager.h"
#include "promo/JarLoader.h"
#include "support/engine_fixture.h"

namespace ondrivel::test {
namespace {

// Starts the VM on the first call and hands the same pointer to every later one, because a process
// cannot count on creating a second VM. A failed start is kept as null and not retried, so the
// tests that need Java assert on the pointer first.
JavaVM* test_vm() {
    static JavaVM* vm = [] {
        JavaVM* made = nullptr;
        JNIEnv* env = nullptr;
        // The option holds only a pointer into this string, so the string has to stay alive and
        // unchanged until JNI_CreateJavaVM returns.
        std::string path = std::string("-Djava.class.path=") + ONDRIVEL_TEST_CLASSES;
        JavaVMOption options[2];
        options[0].optionString = path.data();
        options[1].optionString = const_cast<char*>("-Xrs");  // leave the signals to the test
        JavaVMInitArgs args{};
        args.version = JNI_VERSION_1_8;
        args.nOptions = 2;
        args.options = options;
        args.ignoreUnrecognized = JNI_FALSE;
        if (JNI_CreateJavaVM(&made, reinterpret_cast<void**>(&env), &args) != JNI_OK)
            return static_cast<JavaVM*>(nullptr);
        return made;
    }();
    return vm;
}

class JvmTest : public EngineTest {
  protected:
    JvmTest() : bridge(test_vm(), log) {
        engine->set_service<JavaBridge>(&bridge);
        engine->register_scene(0, "Test", [](Engine&) {});
        engine->load_scene_now(0);
    }
    // The bridge is a member of this class and is destroyed before the base class's parts. The
    // engine is therefore shut down while the bridge still exists, and the service pointer is
    // cleared afterwards so that it does not dangle.
    ~JvmTest() override {
        engine->shutdown();
        engine->set_service<JavaBridge>(nullptr);
    }
    JniBridge bridge;
};

TEST_F(JvmTest, PackageListIsPassedOnByteForByte) {
    ASSERT_NE(test_vm(), nullptr);
    EXPECT_EQ(JarLoader::GetPackageList(*engine, "com.pellimor."),
              "com.pellimor.racer,com.pellimor.glider,");
    EXPECT_EQ(JarLoader::GetPackageList(*engine, "com.zarnel."), "com.zarnel.boat,");
    EXPECT_EQ(JarLoader::GetPackageList(*engine, "org."), "");
    EXPECT_EQ(JarLoader::GetPackageList(*engine, "none"), "");  // a Java null
    EXPECT_TRUE(JarLoader::state(*engine).ActivityContext);
    EXPECT_EQ(JarLoader::GetDensity(*engine), 420);

    JarLoader::DisplayToastMessage(*engine, "Hello");
    JavaHandle lister = bridge.find_class(JarLoader::kListerClass);
    ASSERT_TRUE(lister);
    JNIEnv* env = nullptr;
    test_vm()->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
    auto cls = static_cast<jclass>(lister.get());
    // Reads a static String field straight from the Java class, so the checks do not rely on the
    // bridge under test. The characters are copied before they are released, and the local
    // reference is dropped by hand because no Java caller's frame will free it. The field must not
    // be null.
    auto read = [&](const char* field) {
        auto s = static_cast<jstring>(env->GetStaticObjectField(
            cls, env->GetStaticFieldID(cls, field, "Ljava/lang/String;")));
        const char* c = env->GetStringUTFChars(s, nullptr);
        std::string out(c);
        env->ReleaseStringUTFChars(s, c);
        env->DeleteLocalRef(s);
        return out;
    };
    EXPECT_EQ(read("lastToast"), "Hello");
    EXPECT_EQ(read("lastActivity"), "test-activity");
    EXPECT_EQ(env->GetStaticIntField(cls, env->GetStaticFieldID(cls, "lastToastLength", "I")), 5);
    JarLoader::CancelToastMessage(*engine);
    EXPECT_EQ(read("lastToast"), "");

    GameObject& host = engine->create_object("IAS");
    IAS_Manager& m = host.add_component<IAS_Manager>();
    // The lists end in a comma, as checked above, and that last comma must not turn into an empty
    // name here. The expected order is also fixed: both pellimor packages, then the zarnel one.
    m.UpdateInstalledPackages();
    EXPECT_EQ(
        m.InstalledApps,
        (std::vector<std::string>{"com.pellimor.racer", "com.pellimor.glider", "com.zarnel.boat"}));
}

TEST_F(JvmTest, MissingJavaPartsGiveFallbacksAndALogLine) {
    ASSERT_NE(test_vm(), nullptr);
    JavaHandle none = bridge.find_class("com.example.Missing");
    EXPECT_FALSE(none);
    JavaHandle lister = bridge.find_class(JarLoader::kListerClass);
    EXPECT_FALSE(bridge.call_static_string(lister, "NoSuchMethod", "()Ljava/lang/String;", {}));
    EXPECT_FALSE(bridge.call_static_int(lister, "GetDensity", "()I", {}));  // wrong signature
    // Three lookups above must each leave one log line: the missing class, the missing method, and
    // GetDensity asked for with a signature that does not match.
    int failures = 0;
    for (const auto& l : log_lines)
        if (l.find("Java call failed") != std::string::npos) ++failures;
    EXPECT_EQ(failures, 3);
}

// Needs no Java at all: with a null VM, attaching fails and the lookups return empty results.
TEST(JniBridgeWithoutVm, AttachFailsAndEverythingIsEmpty) {
    Log log;
    JniBridge bridge(nullptr, log);
    EXPECT_FALSE(bridge.attach());
    EXPECT_FALSE(bridge.find_class(JarLoader::kListerClass));
    EXPECT_FALSE(bridge.call_static_string(nullptr, "GetPackageList", "()V", {}));
}

}  // namespace
}  // namespace ondrivel::test
