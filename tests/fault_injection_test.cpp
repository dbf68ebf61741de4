// Saves that the system makes fail: the disk fills up part-way, the folder refuses new files,
// the data file is a folder, the process is killed in the middle. Whatever happens, the folder
// must afterwards hold the old file or the new one, whole, and nothing a later load could
// mistake for it; a failure is reported with the file's name and the process goes on.
//
// Each fault runs in a forked child, so limits and lowered privileges stay there.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>

#include "core/data_file.h"
#include "core/entry_table.h"
#include "core/file_error.h"
#include "core/text_file.h"
#include "tests/test_files.h"

namespace lomtrak {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::WriteBytes;

// Every entry below `root` with the bytes of each file, so a comparison catches a changed file,
// a removed one and a temporary file left behind alike.
std::map<std::string, std::string> Snapshot(const fs::path& root) {
    std::map<std::string, std::string> tree;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const std::string name = fs::relative(entry.path(), root).string();
        tree[name] = entry.is_regular_file() ? ReadBytes(entry.path()) : "<folder>";
    }
    return tree;
}

// A list of `entries` cameras whose every field carries `tag`.
EntryTable TaggedList(int entries, const std::string& tag) {
    test::Entries rows;
    for (int n = 1; n <= entries; ++n) {
        const std::string id = std::to_string(n);
        rows.push_back({"Kamera " + id + " " + tag,
                        "http://example.com/cam" + id + "/snap_\xA7t.jpg?" + tag, id,
                        "yyyymmdd_hhnnss_" + tag});
    }
    return test::TableOf(rows);
}

// Runs `body` in a child process and returns what it reported: "" for success, otherwise
// what went wrong. A report starting with "SKIP:" asks the test to be skipped.
std::string RunInChild(const std::function<std::string()>& body) {
    int fds[2];
    if (::pipe(fds) != 0) return "pipe failed";
    const pid_t pid = ::fork();
    if (pid < 0) return "fork failed";
    if (pid == 0) {
        ::close(fds[0]);
        std::string report;
        try {
            report = body();
        } catch (const std::exception& e) {
            report = std::string("unexpected exception: ") + e.what();
        }
        (void)!::write(fds[1], report.data(), report.size());
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string report;
    char buf[512];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) report.append(buf, n);
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        report += " (child ended abnormally, status " + std::to_string(status) + ")";
    }
    return report;
}

// Runs a save that must fail and checks its message; returns a description of any mismatch.
std::string ExpectFileError(const std::function<void()>& save, const std::string& expected) {
    try {
        save();
    } catch (const FileError& e) {
        return e.what() == expected ? "" : "message \"" + std::string(e.what()) + "\"";
    }
    return "the save reported success";
}

class TempDir {
public:
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "lomtrak-fault-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
        // Lets a child with lowered privileges reach the files.
        fs::permissions(path_, fs::perms::owner_all | fs::perms::group_read |
                                   fs::perms::group_exec | fs::perms::others_read |
                                   fs::perms::others_exec);
    }
    ~TempDir() {
        std::error_code ec;
        for (const auto& entry : fs::recursive_directory_iterator(path_, ec)) {
            if (entry.is_directory()) fs::permissions(entry.path(), fs::perms::owner_all, ec);
        }
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

const std::string kOldFile = "; kept as it is\r\n[Main]\r\n1N=old\r\n1C=c:\\old\r\n";

struct Fault {
    const char* name;
    // Builds the scene in `dir` and returns the data file to save to.
    std::function<fs::path(const fs::path& dir)> prepare;
    // Runs in the child before the saves; returns "SKIP:<reason>" when the fault cannot be made.
    std::function<std::string(const fs::path& path)> inject;
};

void PrintTo(const Fault& fault, std::ostream* os) { *os << fault.name; }

class FaultTest : public testing::TestWithParam<Fault> {};

// Both writers of the data file (the list and the text view) meet the fault in one child, one
// after the other: the first failure must leave the process able to go on to the second.
TEST_P(FaultTest, SaveFailsWithFileNameAndLeavesFolderAsItWas) {
    TempDir dir;
    const fs::path path = GetParam().prepare(dir.path());
    const auto before = Snapshot(dir.path());
    const EntryTable table = TaggedList(3000, "new");  // about 300 kB, far beyond any limit below
    const std::string text(300000, 'x');

    const std::string report = RunInChild([&]() -> std::string {
        if (std::string skip = GetParam().inject(path); !skip.empty()) return skip;
        std::string failures;
        if (auto r = ExpectFileError([&] { SaveEntries(table, path.string()); },
                                     "Unable to write to " + path.string());
            !r.empty()) {
            failures += "SaveEntries: " + r + "; ";
        }
        if (auto r = ExpectFileError([&] { WriteTextFile(path.string(), text); },
                                     "Cannot create file " + path.string());
            !r.empty()) {
            failures += "WriteTextFile: " + r + "; ";
        }
        return failures;
    });
    if (report.rfind("SKIP:", 0) == 0) GTEST_SKIP() << report.substr(5);
    EXPECT_EQ(report, "");
    EXPECT_EQ(Snapshot(dir.path()), before);
}

fs::path OldFileIn(const fs::path& folder) {
    fs::create_directories(folder);
    WriteBytes(folder / "vkl.ini", kOldFile);
    return folder / "vkl.ini";
}

std::string NoInjection(const fs::path&) { return ""; }

INSTANTIATE_TEST_SUITE_P(
    Faults, FaultTest,
    testing::Values(
        // The file system takes the first 64 kB of the new file, then refuses more (EFBIG);
        // SIGXFSZ ignored so that the write fails instead of the process dying.
        Fault{"DiskFullPartWay", [](const fs::path& dir) { return OldFileIn(dir / "Data"); },
              [](const fs::path&) {
                  ::signal(SIGXFSZ, SIG_IGN);
                  rlimit limit{};
                  ::getrlimit(RLIMIT_FSIZE, &limit);
                  limit.rlim_cur = 64 * 1024;
                  return ::setrlimit(RLIMIT_FSIZE, &limit) == 0 ? "" : "SKIP:setrlimit failed";
              }},
        // The folder refuses new files, so no temporary file can be made; the data file itself
        // is writable. Root ignores permission bits, so a root child first becomes "nobody".
        Fault{"ReadOnlyFolder",
              [](const fs::path& dir) {
                  const fs::path path = OldFileIn(dir / "Data");
                  fs::permissions(path, fs::perms::all & ~fs::perms::others_exec &
                                            ~fs::perms::group_exec & ~fs::perms::owner_exec);
                  fs::permissions(path.parent_path(),
                                  fs::perms::owner_read | fs::perms::owner_exec |
                                      fs::perms::group_read | fs::perms::group_exec |
                                      fs::perms::others_read | fs::perms::others_exec);
                  return path;
              },
              [](const fs::path& path) -> std::string {
                  if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) {
                      return "SKIP:root cannot drop to an unprivileged user here";
                  }
                  return ::access(path.parent_path().c_str(), W_OK) == 0
                             ? "SKIP:the folder is writable despite its permissions"
                             : "";
              }},
        // A folder where the data file should be: it must stay a folder with its content.
        Fault{"DataFileIsFolder",
              [](const fs::path& dir) {
                  fs::create_directories(dir / "vkl.ini");
                  WriteBytes(dir / "vkl.ini" / "inside.txt", "keep");
                  return dir / "vkl.ini";
              },
              NoInjection}),
    [](const testing::TestParamInfo<Fault>& info) { return std::string(info.param.name); });

// The moments of the kills below come from this seed: the same every run, so a failure can be
// run again as it was; LOMTRAK_TEST_SEED gives another (as a number) to try other moments.
unsigned KillSeed() {
    constexpr unsigned kDefaultSeed = 20261214;
    unsigned seed = kDefaultSeed;
    if (const char* given = std::getenv("LOMTRAK_TEST_SEED"); given != nullptr && *given != '\0') {
        char* end = nullptr;
        const unsigned long value = std::strtoul(given, &end, 10);
        EXPECT_EQ(*end, '\0') << "LOMTRAK_TEST_SEED is no number: " << given;
        seed = static_cast<unsigned>(value);
    }
    std::printf("kill moments from seed %u (LOMTRAK_TEST_SEED=%u runs them again)\n", seed, seed);
    std::fflush(stdout);  // before the fork, so the children do not carry it along
    return seed;
}

// A child saves two large lists over each other in a loop and is killed, several times over:
// at a random moment, and right after it creates its temporary file (while the new content is
// being written). The file must hold one of the two lists exactly, a load must read that list,
// and a save afterwards must work; the only thing a kill may leave is the hidden temporary
// file of the interrupted save, which no load reads.
TEST(KilledSaveTest, FileHoldsOldOrNewListNeverAMix) {
    TempDir dir;
    const fs::path path = dir.path() / "vkl.ini";
    const EntryTable listA = TaggedList(20000, "A");
    const EntryTable listB = TaggedList(20000, "B");

    // The bytes each list gives; with the same keys, saving one over the other gives these too.
    SaveEntries(listB, path.string());
    const std::string bytesB = ReadBytes(path);
    const auto start = std::chrono::steady_clock::now();
    SaveEntries(listA, path.string());
    const auto saveTime = std::chrono::steady_clock::now() - start;
    const std::string bytesA = ReadBytes(path);
    ASSERT_NE(bytesA, bytesB);

    const unsigned seed = KillSeed();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    const auto window = std::chrono::duration_cast<std::chrono::microseconds>(saveTime * 3);
    std::uniform_int_distribution<long> anyMoment(0, std::max<long>(window.count(), 1000));
    std::uniform_int_distribution<long> duringWrite(0, 2000);

    for (int round = 0; round < 10; ++round) {
        const bool atTemporaryFile = round % 2 == 1;
        SCOPED_TRACE("round " + std::to_string(round) +
                     (atTemporaryFile ? ", killed while writing" : ", killed at any moment"));
        // Only the temporary file is ever created in the folder: the data file is renamed in.
        // Without inotify (some containers) every round kills at a random moment.
        const int watch = ::inotify_init1(IN_CLOEXEC);
        const bool watching =
            watch >= 0 && ::inotify_add_watch(watch, dir.path().c_str(), IN_CREATE) >= 0;

        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            for (;;) {
                SaveEntries(listB, path.string());
                SaveEntries(listA, path.string());
            }
        }
        if (atTemporaryFile && watching) {
            // Bounded, so a save that never creates a file is killed anyway.
            pollfd created{watch, POLLIN, 0};
            const auto patience = std::chrono::duration_cast<std::chrono::milliseconds>(
                saveTime * 10 + std::chrono::seconds(1));
            if (::poll(&created, 1, static_cast<int>(patience.count())) == 1) {
                std::this_thread::sleep_for(std::chrono::microseconds(duringWrite(random)));
            }
        } else {
            std::this_thread::sleep_for(std::chrono::microseconds(anyMoment(random)));
        }
        ::kill(pid, SIGKILL);
        if (watch >= 0) ::close(watch);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the saving child ended on its own: " << status;

        const std::string now = ReadBytes(path);
        EXPECT_TRUE(now == bytesA || now == bytesB) << "a mix of " << now.size() << " bytes";
        for (const auto& entry : fs::directory_iterator(dir.path())) {
            const std::string name = entry.path().filename().string();
            if (name == "vkl.ini") continue;
            EXPECT_TRUE(name.front() == '.' && name.find("vkl.ini") != std::string::npos)
                << "unexpected file " << name;
        }
        EntryTable loaded;
        loaded.SetRowCount(2);
        LoadEntries(loaded, path.string());
        EXPECT_EQ(loaded.RowCount(), 20001);
        const std::string tag = now == bytesA ? "A" : "B";
        EXPECT_EQ(loaded.Cell(kName, 20000), "Kamera 20000 " + tag);
    }

    // The leftovers do not get in the way of the next save.
    SaveEntries(listB, path.string());
    EXPECT_EQ(ReadBytes(path), bytesB);
}

}  // namespace
}  // namespace lomtrak
