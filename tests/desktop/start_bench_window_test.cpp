// `ondrivel play --bench-start` in a real window (needs a display: run under xvfb-run): every run
// is a separate start of the game that shows a frame, and the median is of the runs printed.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "desktop/desktop_session.h"
#include "engine/data_lock.h"
#include "support/engine_fixture.h"

namespace ondrivel {
namespace {

std::string run_command(const std::string& cmd, int& status) {
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return out;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, p)) out += buffer;
    status = pclose(p);
    return out;
}

TEST(StartBenchWindowTest, TimesFiveSeparateStartsAndPrintsTheirMedian) {
    if (!DesktopSession::display_available()) GTEST_SKIP() << "no display (run under xvfb-run -a)";
    const auto dir = test::make_temp_dir("ondrivel-start-bench");
    int status = -1;
    const std::string out =
        run_command(std::string(ONDRIVEL_BINARY) + " --data-dir '" + dir.string() +
                        "' play --bench-start --size 320x180 2>&1",
                    status);
    EXPECT_EQ(status, 0) << out;
    // Each run of the game, and the bare window started after it when the benchmarks are built.
    const std::regex run_line(R"(  run (\d): (\d+\.\d{3}) s(, a bare window (\d+\.\d{3}) s)?\n)");
    std::vector<double> runs, bare;
    for (auto it = std::sregex_iterator(out.begin(), out.end(), run_line);
         it != std::sregex_iterator(); ++it) {
        EXPECT_EQ(std::stoi((*it)[1]), static_cast<int>(runs.size()) + 1);
        runs.push_back(std::stod((*it)[2]));
        if ((*it)[4].matched) bare.push_back(std::stod((*it)[4]));
    }
    ASSERT_EQ(runs.size(), 5u) << out;
    for (double r : runs) {
        EXPECT_GT(r, 0.0);
        EXPECT_LT(r, 60.0);
    }
    std::sort(runs.begin(), runs.end());
    char summary[128];
    std::snprintf(summary, sizeof summary,
                  "first frame %.3f s after start (median of 5, from %.3f to %.3f s)", runs[2],
                  runs.front(), runs.back());
    EXPECT_NE(out.find(summary), std::string::npos) << out;
    if (!bare.empty()) {
        // Every run has its bare window, and their medians' ratio is printed.
        ASSERT_EQ(bare.size(), 5u) << out;
        std::sort(bare.begin(), bare.end());
        char line[128];
        std::snprintf(
            line, sizeof line,
            "a bare SDL window with a GL 3.3 context: first frame %.3f s; the game takes ",
            bare[2]);
        EXPECT_NE(out.find(line), std::string::npos) << out;
        EXPECT_NE(out.find("times as long"), std::string::npos) << out;
    }
    // The runs took the data folder in turn and left it free.
    DataFolderLock lock(dir, 0.0);
    EXPECT_TRUE(lock.held()) << lock.problem();
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace ondrivel
