// A folder of the drive swapped for a link to an outside folder while the
// program works in it: every service either works on the real folder or
// refuses, and the outside folder is never read, written, listed or entered.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <set>
#include <thread>

#include "platform/dos/dos.h"
#include "support/test_support.h"

namespace vex::platform {
namespace {

constexpr int kNames = 40;

std::set<std::string> tree_of(const std::string& dir) {
    std::set<std::string> out;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
        out.insert(e.path().string().substr(dir.size()) + "=" +
                   (e.is_regular_file() ? test::read_file(e.path().string()) : std::string("<dir>")));
    }
    return out;
}

struct SwapFixture : ::testing::TestWithParam<BeneathMode> {
    std::string c = test::make_temp_dir();
    std::string outside = test::make_temp_dir();
    Dos dos;
    std::set<std::string> outside_before;

    void SetUp() override {
        DosOptions o;
        o.drive_dirs[2] = c;
        std::string problem;
        ASSERT_TRUE(dos.configure(o, problem)) << problem;
        dos.drives.set_beneath_mode(GetParam());
        for (const std::string& dir : {c + "/sub", outside}) {
            mkdir(dir.c_str(), 0777);
            const bool in = dir != outside;
            test::write_file(dir + "/a.txt", in ? "inside" : "SECRET");
            test::write_file(dir + "/marker", in ? "inside\n" : "SECRET\n");
            for (int n = 0; n < kNames; ++n) {
                test::write_file(dir + "/del" + std::to_string(n) + ".txt", "d");
                mkdir((dir + "/rd" + std::to_string(n)).c_str(), 0777);
            }
        }
        test::write_file(outside + "/outside.onl", "SECRET");
        ASSERT_EQ(symlink(outside.c_str(), (c + "/evil").c_str()), 0);
        outside_before = tree_of(outside);
    }

    // Runs `work` (given its round) while another thread keeps exchanging the
    // subfolder with the link, for 400 ms and then until `enough` says the work
    // met the real folder often enough (at most 10 s): on a busy host the
    // swapper may be preempted while the link is in place for the whole 400 ms.
    void race(const std::function<void(int)>& work, const std::function<bool()>& enough) {
        std::atomic<bool> stop{false};
        std::atomic<long> swaps{0};
        std::thread swapper([&] {
            const std::string sub = c + "/sub", evil = c + "/evil";
            while (!stop.load()) {
                if (renameat2(AT_FDCWD, sub.c_str(), AT_FDCWD, evil.c_str(), RENAME_EXCHANGE) == 0) ++swaps;
            }
        });
        const auto start = std::chrono::steady_clock::now();
        const auto busy = [&] {
            const auto now = std::chrono::steady_clock::now();
            return now < start + std::chrono::milliseconds(400) ||
                   (now < start + std::chrono::seconds(10) && !enough());
        };
        for (int round = 0; busy(); ++round) work(round);
        stop = true;
        swapper.join();
        EXPECT_GT(swaps.load(), 10);
        // Put the real folder back where the program expects it.
        struct stat st {};
        if (lstat((c + "/sub").c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
            ASSERT_EQ(renameat2(AT_FDCWD, (c + "/sub").c_str(), AT_FDCWD, (c + "/evil").c_str(), RENAME_EXCHANGE), 0);
        }
        EXPECT_EQ(tree_of(outside), outside_before);
    }
};

TEST_P(SwapFixture, OpenReadWriteCreateKeepToTheDrive) {
    int inside_reads = 0;
    race(
        [&](int round) {
            int h = -1;
            // The exact host spelling and another case take different ways to the entry.
            const char* name = round % 2 ? "sub\\a.txt" : "SUB\\A.TXT";
            if (dos.open(name, kOpenRead, 0x40, h) == DosError::kNone) {
                uint8_t buf[6];
                uint32_t got = 0;
                dos.files.read(h, buf, sizeof buf, got);
                dos.files.close(h);
                EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), got), "inside");
                ++inside_reads;
            }
            if (dos.open(name, kOpenWrite, 0x40, h) == DosError::kNone) {
                dos.files.write(h, reinterpret_cast<const uint8_t*>("inside"), 6);
                dos.files.close(h);
            }
            const std::string made = "SUB\\NEW" + std::to_string(round % kNames) + ".TXT";
            if (dos.open(made, kOpenWrite | kOpenCreate, 0x40, h) == DosError::kNone) dos.files.close(h);
            UniqueFd fd;
            if (dos.open_for_reading(name, fd) == DosError::kNone) {
                char buf[6];
                EXPECT_EQ(std::string(buf, static_cast<size_t>(std::max<ssize_t>(0, read(fd.get(), buf, 6)))),
                          "inside");
            }
        },
        [&] { return inside_reads > 0; });
    EXPECT_GT(inside_reads, 0);
}

TEST_P(SwapFixture, DeleteAndFoldersKeepToTheDrive) {
    int deleted = 0;
    race(
        [&](int round) {
            const std::string n = std::to_string(round % kNames);
            if (dos.delete_file("SUB\\DEL" + n + ".TXT") == DosError::kNone) ++deleted;
            dos.remove_directory("sub\\rd" + n);
            dos.make_directory("SUB\\MD" + n);
        },
        [&] { return deleted > 0; });
    EXPECT_GT(deleted, 0);
}

TEST_P(SwapFixture, SearchListsOnlyTheDrive) {
    int listed = 0;
    race(
        [&](int) {
            FindState state;
            FoundEntry e;
            for (DosError r = dos.find_first("SUB\\*.*", 0x10, state, e); r == DosError::kNone;
                 r = dos.find_next(state, e)) {
                EXPECT_NE(e.name, "OUTSIDE.ONL");
                ++listed;
            }
        },
        [&] { return listed > 0; });
    EXPECT_GT(listed, 0);
}

TEST_P(SwapFixture, CommandRunsOnlyInTheDrive) {
    ASSERT_EQ(dos.change_directory("SUB"), DosError::kNone);
    int ran = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    race(
        [&](int) {
            // Each command is a fork: fewer rounds once one has run.
            if (ran > 0 && std::chrono::steady_clock::now() > deadline) return;
            std::string shown;
            if (dos.run_command(
                    "cat marker", [&](std::string_view s) { shown.append(s); }, nullptr)) {
                EXPECT_EQ(shown, "inside\r\n");
                ++ran;
            }
        },
        [&] { return ran > 0; });
    EXPECT_GT(ran, 0);
}

INSTANTIATE_TEST_SUITE_P(BothWays, SwapFixture, ::testing::Values(BeneathMode::kOpenat2, BeneathMode::kWalk),
                         [](const auto& info) { return info.param == BeneathMode::kOpenat2 ? "Openat2" : "Walk"; });

}  // namespace
}  // namespace vex::platform
