// Two copies of the game on one data folder, and the store's files while they run.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <signal.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include "engine/data_lock.h"
#include "engine/disk_io.h"
#include "engine/pref_store.h"
#include "support/engine_fixture.h"

namespace ondrivel {
namespace {

namespace fs = std::filesystem;

struct Result {
    int code = -1;
    std::string out;
    std::string err;
};

// Runs the real binary with `args` after --data-dir, capturing both streams; `before` goes
// in front of the binary (a "timeout 60" for a run that must not hang, an environment).
Result run_binary(const fs::path& dir, const std::string& args, const std::string& before = "") {
    const fs::path err_file =
        dir.string() + ".stderr-" + std::to_string(::getpid()) + "-" +
        std::to_string(std::hash<std::thread::id>{}(std::this_thread::get_id()));
    const std::string cmd = before + " " + std::string(ONDRIVEL_BINARY) + " --data-dir '" +
                            dir.string() + "' " + args + " 2>'" + err_file.string() + "'";
    Result r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    const int status = pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::ifstream e(err_file);
    r.err.assign(std::istreambuf_iterator<char>(e), {});
    fs::remove(err_file);
    return r;
}

// Whether every folder from the root down to `p` lets others through (the unprivileged user
// is "others" everywhere), with the first one that does not.
std::string unreachable_ancestor(const fs::path& p) {
    fs::path at;
    for (const fs::path& part : fs::absolute(p)) {
        at /= part;
        struct stat st {};
        if (::stat(at.c_str(), &st) != 0) return at.string() + " (" + std::strerror(errno) + ")";
        if (S_ISDIR(st.st_mode) && (st.st_mode & S_IXOTH) == 0)
            return at.string() + " (mode " + std::to_string((st.st_mode & 07777) >> 6) +
                   std::to_string((st.st_mode >> 3) & 7) + std::to_string(st.st_mode & 7) + ")";
    }
    return "";
}

// The game as another user can run it: the binary (linked, or copied across file systems) and
// its data in a fresh folder of mode 755 beside the test's own, since a build under a home
// folder of mode 700 cannot be reached by anyone else. Removed with the object.
class UnprivilegedCopy {
  public:
    explicit UnprivilegedCopy(const fs::path& beside) : root_(beside.string() + ".game") {
        std::error_code ec;
        fs::create_directories(root_ / "bin", ec);
        if (ec) {
            problem_ = "cannot make " + root_.string() + ": " + ec.message();
            return;
        }
        fs::permissions(root_, fs::perms(0755), ec);
        fs::permissions(root_ / "bin", fs::perms(0755), ec);
        binary_ = root_ / "bin" / "ondrivel";
        fs::create_hard_link(ONDRIVEL_BINARY, binary_, ec);
        if (ec) fs::copy_file(ONDRIVEL_BINARY, binary_, ec);
        if (ec) {
            problem_ = "cannot copy the game: " + ec.message();
            return;
        }
        fs::permissions(binary_, fs::perms(0755), ec);
        assets_ = root_ / "assets";
        fs::copy(ONDRIVEL_ASSETS, assets_, fs::copy_options::recursive, ec);
        if (ec) {
            problem_ = "cannot copy the game's data: " + ec.message();
            return;
        }
        // Files made by the copy keep the umask's modes; the other user only reads them.
        for (const auto& e : fs::recursive_directory_iterator(root_, ec))
            fs::permissions(
                e.path(),
                e.is_directory()
                    ? fs::perms(0755)
                    : fs::perms(0644) | (e.path() == binary_ ? fs::perms(0111) : fs::perms::none),
                ec);
        if (const std::string no = unreachable_ancestor(binary_); !no.empty())
            problem_ = "another user cannot reach " + no;
    }
    ~UnprivilegedCopy() {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    const std::string& problem() const { return problem_; }
    const fs::path& binary() const { return binary_; }
    const fs::path& assets() const { return assets_; }

  private:
    fs::path root_, binary_, assets_;
    std::string problem_;
};

// How run_unprivileged starts the game: as whom, where, with which environment.
struct Unprivileged {
    uid_t uid = 65534;             // nobody; another id need not be in the account list
    bool data_dir = true;          // --data-dir <dir> before the arguments
    std::vector<std::string> env;  // "NAME=value" set, "-NAME" taken away
    fs::path cwd;                  // the working folder; empty: as it is
};

// Runs the binary as a user who cannot write to files it does not own (root would write
// through any mode bits), with stdout and stderr in files beside `dir`. `harness` says why
// the game could not be started that way (then nothing ran), so a caller can skip instead of
// reading the harness's trouble as the game's.
Result run_unprivileged(const fs::path& dir, const std::vector<std::string>& args,
                        std::string& harness, const Unprivileged& as = {}) {
    Result r;
    if (geteuid() != 0) {
        harness = "needs root to run the game as another user";
        return r;
    }
    UnprivilegedCopy game(dir);
    if (!game.problem().empty()) {
        harness = game.problem();
        return r;
    }
    if (const std::string no = unreachable_ancestor(dir); !no.empty()) {
        harness = "another user cannot reach the data folder: " + no;
        return r;
    }
    const fs::path out_file = dir.string() + ".out", err_file = dir.string() + ".err";
    const int out_fd = ::open(out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err_fd = ::open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The child says through this pipe why it could not become the other user or start the
    // game; a successful exec closes it unwritten.
    int report[2];
    if (out_fd < 0 || err_fd < 0 || ::pipe2(report, O_CLOEXEC) != 0) {
        harness = std::string("cannot set up the child: ") + std::strerror(errno);
        return r;
    }
    std::vector<std::string> all = {game.binary().string()};
    if (as.data_dir) all.insert(all.end(), {"--data-dir", dir.string()});
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string assets = "ONDRIVEL_ASSETS=" + game.assets().string();
    const pid_t pid = fork();
    if (pid == 0) {
        ::close(report[0]);
        dup2(out_fd, 1);
        dup2(err_fd, 2);
        auto fail = [&](const char* what) {
            const std::string why = std::string(what) + ": " + std::strerror(errno);
            [[maybe_unused]] const ssize_t n = ::write(report[1], why.data(), why.size());
            _exit(127);
        };
        if (setgroups(0, nullptr) != 0 || setgid(as.uid) != 0 || setuid(as.uid) != 0)
            fail("cannot become the other user");
        ::putenv(const_cast<char*>(assets.c_str()));
        for (const auto& e : as.env) {
            if (e[0] == '-')
                ::unsetenv(e.c_str() + 1);
            else
                ::putenv(const_cast<char*>(e.c_str()));
        }
        if (!as.cwd.empty() && ::chdir(as.cwd.c_str()) != 0) fail("cannot enter the folder");
        execv(game.binary().c_str(), argv.data());
        fail(("cannot start " + game.binary().string() + " as another user").c_str());
    }
    ::close(report[1]);
    ::close(out_fd);
    ::close(err_fd);
    char buf[512];
    ssize_t n;
    while ((n = ::read(report[0], buf, sizeof buf)) > 0)
        harness.append(buf, static_cast<std::size_t>(n));
    ::close(report[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::ifstream o(out_file), e(err_file);
    r.out.assign(std::istreambuf_iterator<char>(o), {});
    r.err.assign(std::istreambuf_iterator<char>(e), {});
    fs::remove(out_file);
    fs::remove(err_file);
    return r;
}

// A script that finds the save notice up with its reason; `window` runs it in the game window.
Result run_notice_script(const fs::path& dir, bool window) {
    const fs::path data = dir / "data";
    fs::create_directories(data);
    std::ofstream(data / "prefs") << "a file where the store's folder should be";
    std::ofstream(dir / "notice.script")
        << "wait 0.5\n"
        << "expect-active SaveNotice\n"
        << "expect-text SaveNotice \"Progress could not be saved: Not a directory\"\n";
    return run_binary(
        data, "script '" + (dir / "notice.script").string() + "'" + (window ? " --window" : ""));
}

class DataFolderTest : public ::testing::Test {
  protected:
    DataFolderTest() : dir(test::make_temp_dir("ondrivel-folder")) {
        log.set_echo_to_stderr(false);
        log.set_capture(&lines);
    }
    ~DataFolderTest() override { fs::remove_all(dir); }
    fs::path dir;
    Log log;
    std::vector<std::string> lines;
};

// Two `prefs set` loops on one folder: every key whose command said it was stored is there at
// the end (without the lock, they tore the file and lost about a third).
TEST_F(DataFolderTest, TwoWritersLoseNoAcknowledgedKey) {
    constexpr int kEach = 25;
    std::set<std::string> acknowledged[2];
    auto loop = [&](int who) {
        for (int i = 0; i < kEach; ++i) {
            const std::string key = "w" + std::to_string(who) + "_" + std::to_string(i);
            if (run_binary(dir, "prefs set " + key + " " + std::to_string(i)).code == 0)
                acknowledged[who].insert(key);
        }
    };
    std::thread a(loop, 0), b(loop, 1);
    a.join();
    b.join();
    PrefStore store(dir / "prefs", log);
    int lost = 0;
    for (const auto& keys : acknowledged)
        for (const auto& k : keys) lost += store.get(k) ? 0 : 1;
    EXPECT_EQ(lost, 0);
    // The second writer waits for a short command rather than being turned away.
    EXPECT_EQ(acknowledged[0].size() + acknowledged[1].size(), 2u * kEach);
    EXPECT_TRUE(lines.empty()) << lines[0];
}

// While one process owns the folder, a second game is refused in one line and a reader sees
// the owner's last commit without writing anything.
TEST_F(DataFolderTest, SecondCopyIsRefusedAndReadersSeeTheLastCommit) {
    {
        PrefStore s(dir / "prefs", log);
        s.set_int("Coins", 600);
        ASSERT_TRUE(s.flush());
    }
    DataFolderLock owner(dir);
    ASSERT_TRUE(owner.held());

    const Result sim = run_binary(dir, "sim --level 1 --seconds 1");
    EXPECT_EQ(sim.code, 1);
    EXPECT_EQ(std::count(sim.err.begin(), sim.err.end(), '\n'), 1) << sim.err;
    EXPECT_NE(sim.err.find("in use by another copy of the game"), std::string::npos) << sim.err;
    EXPECT_EQ(sim.out, "");

    const auto before = fs::last_write_time(dir / "prefs" / "prefs.txt");
    const Result get = run_binary(dir, "prefs get Coins");
    EXPECT_EQ(get.code, 0) << get.err;
    EXPECT_EQ(get.out, "600\n");
    const Result list = run_binary(dir, "prefs list");
    EXPECT_EQ(list.out, "Coins = 600 (int)\n");
    EXPECT_EQ(fs::last_write_time(dir / "prefs" / "prefs.txt"), before);
    EXPECT_FALSE(fs::exists(dir / "logs"));  // the owner's log is left alone
}

TEST_F(DataFolderTest, LockIsTheFoldersOnly) {
    DataFolderLock first(dir);
    EXPECT_TRUE(first.held());
    DataFolderLock second(dir);
    EXPECT_EQ(second.state(), DataFolderLock::State::Busy);
    EXPECT_NE(second.problem().find(dir.string()), std::string::npos);
    const auto other = test::make_temp_dir("ondrivel-folder");
    EXPECT_TRUE(DataFolderLock(other).held());
    fs::remove_all(other);
}

// Whatever stands at the lock's name, a command that cannot take the lock refuses in one line
// naming the lock and why, and writes nothing (four writers without the lock lost most of
// what they were told was kept).
TEST_F(DataFolderTest, ALockThatCannotBeTakenRefusesTheCommand) {
    struct Case {
        const char* name;
        std::function<void(const fs::path& lock)> make;
        const char* says;
    } cases[] = {
        {"a link to a file",
         [&](const fs::path& lock) {
             std::ofstream(dir / "target.txt") << "keep\n";
             fs::create_symlink(dir / "target.txt", lock);
         },
         "symbolic link"},
        {"a dangling link",
         [&](const fs::path& lock) { fs::create_symlink(dir / "nowhere", lock); }, "symbolic link"},
        {"a FIFO", [](const fs::path& lock) { ASSERT_EQ(mkfifo(lock.c_str(), 0600), 0); },
         "not a regular file"},
        {"a socket",
         [](const fs::path& lock) {
             const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
             sockaddr_un at{};
             at.sun_family = AF_UNIX;
             std::snprintf(at.sun_path, sizeof at.sun_path, "%s", lock.c_str());
             ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
             ::close(fd);
         },
         "not a regular file"},
        {"a folder", [](const fs::path& lock) { fs::create_directories(lock); }, "folder"},
        {"a second name of a file",
         [&](const fs::path& lock) {
             std::ofstream(dir / "other.txt") << "keep\n";
             fs::create_hard_link(dir / "other.txt", lock);
         },
         "2 names"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path data = dir / "data";
        fs::remove_all(data);
        fs::create_directories(data);
        c.make(DataFolderLock::lock_file(data));
        for (const std::string command :
             {"prefs set Coins 5", "prefs get Coins", "sim --level 1 --seconds 1"}) {
            SCOPED_TRACE(command);
            const Result r = run_binary(data, command);
            EXPECT_EQ(r.code, 1);
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
            EXPECT_NE(r.err.find("cannot lock " + DataFolderLock::lock_file(data).string() + ": "),
                      std::string::npos)
                << r.err;
            EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
            EXPECT_EQ(r.out, "");
        }
        EXPECT_FALSE(fs::exists(data / "prefs"));
        EXPECT_FALSE(fs::exists(data / "logs"));
    }
    std::ifstream target(dir / "target.txt"), other(dir / "other.txt");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(target), {}), "keep\n");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(other), {}), "keep\n");
}

// A lock file its user may not open (mode 000) refuses every command; a read-only folder that
// has its lock file still reads; one without a lock file reads its last commit but refuses to
// write. (Run as an unprivileged user: mode bits do not stop root.)
TEST_F(DataFolderTest, ModeBitsOnTheLockAndTheFolder) {
    {
        PrefStore s(dir / "prefs", log);
        s.set_int("Coins", 600);
        ASSERT_TRUE(s.flush());
    }
    fs::permissions(dir, fs::perms(0755));
    fs::permissions(dir / "prefs", fs::perms(0755));
    fs::permissions(dir / "prefs" / "prefs.txt", fs::perms(0644));
    const fs::path lock = DataFolderLock::lock_file(dir);
    std::string harness;
    struct Step {
        const char* name;
        bool lock_file;
        fs::perms lock_mode;
        std::vector<std::string> args;
        int code;
        const char* out;
        const char* says;  // on stderr, or nothing
    } steps[] = {
        {"mode 000 lock, write",
         true,
         fs::perms::none,
         {"prefs", "set", "Coins", "5"},
         1,
         "",
         "Permission denied"},
        {"mode 000 lock, read",
         true,
         fs::perms::none,
         {"prefs", "get", "Coins"},
         1,
         "",
         "Permission denied"},
        {"read-only folder with its lock, read",
         true,
         fs::perms(0644),
         {"prefs", "list"},
         0,
         "Coins = 600 (int)\n",
         nullptr},
        {"read-only folder without a lock, read",
         false,
         fs::perms::none,
         {"prefs", "get", "Coins"},
         0,
         "600\n",
         nullptr},
        {"read-only folder without a lock, write",
         false,
         fs::perms::none,
         {"prefs", "set", "Coins", "5"},
         1,
         "",
         "read-only"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        fs::remove(lock);
        if (step.lock_file) {
            std::ofstream(lock).close();
            fs::permissions(lock, step.lock_mode);
        }
        fs::permissions(
            dir, fs::perms(step.lock_mode == fs::perms::none && step.lock_file ? 0777 : 0755));
        const Result r = run_unprivileged(dir, step.args, harness);
        fs::permissions(dir, fs::perms(0755));
        if (!harness.empty()) GTEST_SKIP() << harness;
        EXPECT_EQ(r.code, step.code) << r.err;
        EXPECT_EQ(r.out, step.out);
        if (step.says) {
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
            EXPECT_NE(r.err.find(lock.string()), std::string::npos) << r.err;
            EXPECT_NE(r.err.find(step.says), std::string::npos) << r.err;
        } else {
            EXPECT_EQ(r.err, "");
        }
    }
    PrefStore after(dir / "prefs", log);
    EXPECT_EQ(after.get_int("Coins", 0), 600);
}

// A FIFO at the log's name, read or not, neither holds the game (while it holds the data
// folder's lock) nor gets its lines: the run goes on with the log off, said once.
TEST_F(DataFolderTest, ALogFifoNeitherHoldsNorFeedsTheGame) {
    const fs::path log_file = dir / "logs" / "ondrivel.log";
    fs::create_directories(log_file.parent_path());
    ASSERT_EQ(mkfifo(log_file.c_str(), 0600), 0);
    for (const bool read : {false, true}) {
        SCOPED_TRACE(read ? "with a reader" : "nobody reading");
        const int reader = read ? ::open(log_file.c_str(), O_RDONLY | O_NONBLOCK) : -1;
        for (const std::string command :
             {"play --headless --seconds 1", "sim --level 1 --seconds 1"}) {
            SCOPED_TRACE(command);
            const Result r = run_binary(dir, command, "timeout 60");
            EXPECT_NE(r.code, 124) << "timed out";
            EXPECT_LE(r.code, 1) << r.err;
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n') > 0,
                      r.err.find("cannot open the log " + log_file.string() +
                                 ": it is not a regular file") != std::string::npos)
                << r.err;
        }
        if (reader >= 0) {
            char buf[64];
            EXPECT_LE(::read(reader, buf, sizeof buf), 0);
            ::close(reader);
        }
    }
}

// Without HOME the game takes the account's home folder; with neither (an id the account
// list does not know) it refuses in one line instead of writing into the folder it was
// started in, whatever relative XDG folders say.
TEST_F(DataFolderTest, WithoutAHomeNothingIsWrittenWhereTheGameStarted) {
    const fs::path here = dir / "here";
    fs::create_directories(here);
    fs::permissions(here, fs::perms(0777));
    std::string harness;
    Unprivileged as;
    as.uid = 54321;
    as.data_dir = false;
    as.cwd = here;
    as.env = {"-HOME", "XDG_DATA_HOME=data", "XDG_STATE_HOME=state", "XDG_CONFIG_HOME=config"};
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"prefs", "set", "Coins", "5"},
          std::vector<std::string>{"play", "--headless", "--seconds", "1"}}) {
        SCOPED_TRACE(args[0]);
        const Result r = run_unprivileged(dir, args, harness, as);
        if (!harness.empty()) GTEST_SKIP() << harness;
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_NE(r.err.find("no data folder"), std::string::npos) << r.err;
        EXPECT_TRUE(fs::is_empty(here));
    }
}

// The environment's switch reaches the game in a build with fault injection: a failed
// rename fails the save (exit 1, the last commit kept), a failed lock refuses the command,
// and a switch it cannot read is said once and ignored.
TEST_F(DataFolderTest, TheFaultSwitchFailsTheNamedCall) {
    if (!io::faults_built_in()) GTEST_SKIP() << "a build without fault injection";
    ASSERT_EQ(run_binary(dir, "prefs set Coins 600").code, 0);
    struct Case {
        const char* fault;
        int code;
        const char* says;
    } cases[] = {
        {"rename:1", 1, "could not save"},
        {"fsync:2", 1, "could not save"},
        {"lock:1", 1, "cannot lock"},
        {"write:0", 0, "is not KIND:N"},
        {"chmod:1", 0, "is not open, write, fsync, rename, lock or io"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        const Result r =
            run_binary(dir, "prefs set Coins 5", std::string("ONDRIVEL_FAULT=") + c.fault);
        EXPECT_EQ(r.code, c.code) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        const Result get = run_binary(dir, "prefs get Coins");
        EXPECT_EQ(get.out, c.code == 0 ? "5\n" : "600\n");
        ASSERT_EQ(run_binary(dir, "prefs set Coins 600").code, 0);
    }
}

// Temporary files carry their writer's process id: a live writer's file is never touched, a
// dead one's is cleared away, and the backup is a file of its own.
TEST_F(DataFolderTest, TemporariesAndBackupBelongToTheirWriter) {
    const fs::path prefs = dir / "prefs";
    fs::create_directories(prefs);
    const pid_t dead = fork();
    if (dead == 0) _exit(0);
    waitpid(dead, nullptr, 0);
    const fs::path live_tmp = prefs / ("prefs.txt.tmp-" + std::to_string(getppid()));
    const fs::path dead_tmp = prefs / ("prefs.txt.tmp-" + std::to_string(dead));
    std::ofstream(live_tmp) << "someone's half-written commit";
    std::ofstream(dead_tmp) << "left by a crash";
    {
        PrefStore s(prefs, log);
        s.set_int("Coins", 100);
        ASSERT_TRUE(s.flush());
        s.set_int("Coins", 200);
        ASSERT_TRUE(s.flush());
    }
    EXPECT_TRUE(fs::exists(live_tmp));
    EXPECT_FALSE(fs::exists(dead_tmp));
    struct stat main_st {
    }, bak_st{};
    ASSERT_EQ(stat((prefs / "prefs.txt").c_str(), &main_st), 0);
    ASSERT_EQ(stat((prefs / "prefs.txt.bak").c_str(), &bak_st), 0);
    EXPECT_NE(main_st.st_ino, bak_st.st_ino);
    EXPECT_EQ(bak_st.st_nlink, 1u);
    std::ifstream in(prefs / "prefs.txt.bak");
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    std::string why;
    auto previous = PrefStore::parse(text, why);
    ASSERT_TRUE(previous) << why;
    EXPECT_EQ(std::get<std::int32_t>(previous->at("Coins")), 100);
    // Nothing of ours is left behind.
    for (const auto& e : fs::directory_iterator(prefs)) {
        const std::string name = e.path().filename().string();
        if (name.find(".tmp-") != std::string::npos) {
            EXPECT_EQ(e.path(), live_tmp);
        }
    }
}

// A store grown key by key past its cap: the save that would pass it fails (exit 1) and every
// value acknowledged before it, the coins among them, is there at the next launch; nothing is
// set aside (a save over the cap once exited 0 and the next launch lost everything).
TEST_F(DataFolderTest, AStoreGrowingPastItsCapRefusesTheSaveAndKeepsEverything) {
    ASSERT_EQ(run_binary(dir, "prefs set Coins 600").code, 0);
    const std::string text(100 * 1024, 'x');
    int acknowledged = 0;
    Result refused;
    for (int i = 0; i < 60; ++i) {
        const Result r = run_binary(dir, "prefs set note" + std::to_string(i) + " " + text);
        if (r.code != 0) {
            refused = r;
            break;
        }
        ++acknowledged;
    }
    EXPECT_EQ(refused.code, 1) << "never refused";
    EXPECT_NE(refused.err.find("more than the 4194304 it may hold"), std::string::npos)
        << refused.err;
    EXPECT_GT(acknowledged, 30);
    EXPECT_EQ(run_binary(dir, "prefs get Coins").out, "600\n");
    const Result list = run_binary(dir, "prefs list");
    EXPECT_EQ(std::count(list.out.begin(), list.out.end(), '\n'), acknowledged + 1);
    for (const auto& e : fs::directory_iterator(dir / "prefs"))
        EXPECT_EQ(e.path().filename().string().find(".damaged-"), std::string::npos) << e.path();
}

// A store file far larger than any store is set aside by its size alone (a sparse file: no
// disk is spent), and the game starts from the last good copy.
TEST_F(DataFolderTest, HugeStoreIsSetAsideUnread) {
    const fs::path prefs = dir / "prefs";
    {
        PrefStore s(prefs, log);
        s.set_int("Coins", 300);
        ASSERT_TRUE(s.flush());
        s.set_int("Coins", 400);
        ASSERT_TRUE(s.flush());
    }
    fs::resize_file(prefs / "prefs.txt", std::uintmax_t{2} << 30);
    PrefStore s(prefs, log);
    EXPECT_EQ(s.get_int("Coins", 0), 300);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("2147483648 bytes"), std::string::npos) << lines[0];
    int aside = 0;
    for (const auto& e : fs::directory_iterator(prefs))
        if (e.path().filename().string().find(".damaged-") != std::string::npos) ++aside;
    EXPECT_EQ(aside, 1);
}

// A winning sim killed at random moments around its win: a printed win is always stored, and
// the coins and the unlock are stored together or not at all.
TEST_F(DataFolderTest, KillAroundAWinNeverPrintsWhatWasNotKept) {
    auto start = [&](const fs::path& data, int& out_fd) {
        int fds[2];
        if (pipe(fds) != 0) return pid_t(-1);
        const pid_t pid = fork();
        if (pid == 0) {
            dup2(fds[1], 1);
            const int null = ::open("/dev/null", O_WRONLY);
            dup2(null, 2);
            ::close(fds[0]);
            const std::string d = data.string();
            execl(ONDRIVEL_BINARY, ONDRIVEL_BINARY, "--data-dir", d.c_str(), "sim", "--level", "11",
                  "--bot", "--plane", "2", static_cast<char*>(nullptr));
            _exit(98);
        }
        ::close(fds[1]);
        out_fd = fds[0];
        return pid;
    };
    auto read_all = [](int fd) {
        std::string text;
        char buf[4096];
        ssize_t n;
        while ((n = ::read(fd, buf, sizeof buf)) > 0) text.append(buf, static_cast<std::size_t>(n));
        ::close(fd);
        return text;
    };
    // How long a whole run takes here, to aim the kills at its end, where the win is.
    const auto t0 = std::chrono::steady_clock::now();
    int fd = -1;
    const pid_t whole = start(dir / "whole", fd);
    ASSERT_GT(whole, 0);
    const std::string full = read_all(fd);
    waitpid(whole, nullptr, 0);
    const double run_ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    ASSERT_NE(full.find("stars 3 coins 600"), std::string::npos) << full;

    std::mt19937 rng(2024);
    int printed = 0, stored = 0;
    for (int round = 0; round < 6; ++round) {
        const fs::path data = dir / ("round" + std::to_string(round));
        const int delay_us = std::uniform_int_distribution<int>(
            static_cast<int>(run_ms * 600), static_cast<int>(run_ms * 1100))(rng);
        const pid_t pid = start(data, fd);
        ASSERT_GT(pid, 0);
        usleep(static_cast<useconds_t>(delay_us));
        kill(pid, SIGKILL);
        const std::string out = read_all(fd);
        waitpid(pid, nullptr, 0);
        PrefStore s(data / "prefs", log);
        const bool coins = s.get_int("Coins", 0) == 600;
        const bool unlocked = s.get_int("Level_Unlocked", 1) == 12;
        const bool said = out.find("stars 3 coins 600") != std::string::npos;
        EXPECT_EQ(coins, unlocked) << "round " << round;
        if (said) {
            EXPECT_TRUE(coins && unlocked) << "round " << round << "\n" << out;
        }
        EXPECT_EQ(said, out.find("unlocked 12") != std::string::npos) << out;
        printed += said;
        stored += coins;
    }
    EXPECT_GE(stored, printed);
    EXPECT_TRUE(lines.empty()) << lines[0];
}

// A won mission on a read-only data folder is not reported as kept: no stars, coins or unlock
// lines, an error line instead, and a failing exit. (The lock file is there from an earlier
// run: without one, the run is refused at its start.)
TEST_F(DataFolderTest, ReadOnlyFolderMakesAWonSimFail) {
    fs::create_directories(dir / "prefs");
    std::ofstream(DataFolderLock::lock_file(dir)).close();
    fs::permissions(DataFolderLock::lock_file(dir), fs::perms(0644));
    fs::permissions(dir / "prefs", fs::perms(0555));
    fs::permissions(dir, fs::perms(0555));
    std::string harness;
    const Result r =
        run_unprivileged(dir, {"sim", "--level", "11", "--bot", "--plane", "2"}, harness);
    fs::permissions(dir, fs::perms(0755));
    if (!harness.empty()) GTEST_SKIP() << harness;
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_NE(r.out.find("complete\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("stars"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("unlocked"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("error \"Progress could not be saved: Permission denied\""),
              std::string::npos)
        << r.out;
    // Said in the log, but not once a frame (the ad manager's lines are not about it).
    int said = 0;
    for (std::size_t at = r.err.find("could not save"); at != std::string::npos;
         at = r.err.find("could not save", at + 1))
        ++said;
    EXPECT_GE(said, 1);
    EXPECT_LE(said, 16) << r.err;
}

TEST_F(DataFolderTest, SaveNoticeStaysUpWhileSavingFails) {
    const Result r = run_notice_script(dir, false);
    EXPECT_EQ(r.code, 1);  // every expectation held, but the progress was not kept
    EXPECT_EQ(r.out.find("passed"), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("progress could not be saved: Not a directory"), std::string::npos)
        << r.err;
    EXPECT_EQ(r.err.find("notice.script:"), std::string::npos) << r.err;  // no failed line
}

// The same in the game window (run by the window pass under xvfb-run).
TEST_F(DataFolderTest, SaveNoticeShowsInTheWindow) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (run under xvfb-run -a)";
    const Result r = run_notice_script(dir, true);
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("progress could not be saved: Not a directory"), std::string::npos)
        << r.err;
    EXPECT_EQ(r.err.find("notice.script:"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace ondrivel
