// The lazy-loading stubs against a small library of our own (lazy/probe_library.cpp): each case
// runs in a child process that has not loaded it yet, so its first call goes through the
// resolver, which must hand every argument on untouched.
#include "engine/lazy_library.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

extern "C" {
long probe_ints(long a, long b, long c, long d, long e, long f, long g);
double probe_doubles(double a, double b, double c, double d, double e, double f, double g, double h,
                     double i, int scale);
int probe_format(char* out, std::size_t size, const char* format, ...);
void probe_absent();
void absent_call();
}

namespace ondrivel {
extern LazyLibrary lazy_probe;
extern LazyLibrary lazy_absent;

namespace {

bool ints_arrive() {
    return probe_ints(1, 2, 3, 4, 5, 6, 7) == 7654321 && probe_ints(7, 0, 0, 0, 0, 0, 1) == 1000007;
}

bool doubles_arrive() {
    return probe_doubles(1, 2, 3, 4, 5, 6, 7, 8, 9, 2) == 570.0 &&
           probe_doubles(0.5, 0, 0, 0, 0, 0, 0, 0, -1, 1) == -8.5;
}

bool varargs_arrive() {
    char text[64] = {};
    const int n = probe_format(text, sizeof text, "%d %.2f %s %.1f", 7, 2.5, "x", -1.5);
    return n == 13 && std::strcmp(text, "7 2.50 x -1.5") == 0;
}

// Sixteen threads make the first call at once: one loads, the rest wait or go straight through.
bool threads_arrive() {
    std::atomic<bool> go{false};
    std::atomic<int> right{0};
    std::vector<std::thread> threads;
    for (long t = 0; t < 16; ++t)
        threads.emplace_back([&, t] {
            while (!go.load()) {
            }
            if (probe_ints(t, 1, 0, 0, 0, 0, t) == t * 1000001 + 10) ++right;
        });
    go = true;
    for (auto& t : threads) t.join();
    return right == 16;
}

struct FirstCall {
    const char* name;
    bool (*check)();
};

TEST(LazyLibraryTest, TheFirstCallHandsOnEveryKindOfArgument) {
    const FirstCall cases[] = {{"integers, one on the stack", ints_arrive},
                               {"doubles, one on the stack", doubles_arrive},
                               {"varargs with doubles", varargs_arrive},
                               {"sixteen threads at once", threads_arrive}};
    for (const FirstCall& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(std::_Exit(c.check() && c.check() ? 0 : 1), testing::ExitedWithCode(0), "");
    }
}

TEST(LazyLibraryTest, StubsStayOurs) {
    // Neither the stubs nor the library's own symbols are visible to the rest of the process:
    // the library is opened locally and the stubs are hidden.
    EXPECT_EXIT(
        {
            const bool called = ints_arrive();
            std::_Exit(called && !dlsym(RTLD_DEFAULT, "probe_ints") ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST(LazyLibraryTest, AMissingFunctionIsNamed) {
    EXPECT_EXIT(probe_absent(), testing::ExitedWithCode(127),
                "^ondrivel: [^\n]*probe[^\n]* has no probe_absent\n$");
    EXPECT_EXIT(
        {
            std::string why;
            const bool loaded = lazy_load(lazy_probe, why);
            // The rest of the library still works for whoever does not insist on all of it.
            std::fprintf(stderr, "%s\n", why.c_str());
            std::_Exit(!loaded && ints_arrive() ? 0 : 1);
        },
        testing::ExitedWithCode(0), "has no probe_absent");
}

TEST(LazyLibraryTest, AMissingLibraryIsNamed) {
    std::string why;
    EXPECT_FALSE(lazy_load(lazy_absent, why));
    EXPECT_NE(why.find("cannot load libondrivel-absent.so.0"), std::string::npos) << why;
    // Asked again, the same answer, without trying again.
    std::string again;
    EXPECT_FALSE(lazy_load(lazy_absent, again));
    EXPECT_EQ(again, why);
    EXPECT_EXIT(absent_call(), testing::ExitedWithCode(127),
                "^ondrivel: cannot load libondrivel-absent\\.so\\.0 \\([^\n]*\\), needed for "
                "absent_call\n$");
}

}  // namespace
}  // namespace ondrivel
