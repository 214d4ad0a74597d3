// Directory, drive, search and command statements as programs use them.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "files/files_run.h"

namespace vex::test {
namespace {

bool exists(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

// directories.vas: reals 1..9 as declared; strings 1 here, 2 there, 3 drive_c, 4 root.
TEST(DirectoryStatements, ChangesAndErrors) {
    FilesRun r;
    r.map_d();
    mkdir((r.d_drive + "/Work").c_str(), 0777);
    r.put("keep.txt", "k");
    r.put("other.txt", "o");
    r.run("directories.vas");
    ASSERT_EQ(r.result.exit_status, 0) << r.err;
    const float expected[] = {1015, 1014, 1016, 1045, 1046, 1046, 1016, 1015, 1014};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(r.real(static_cast<uint16_t>(i + 1)), expected[i]) << i + 1;
    EXPECT_EQ(r.string(1), "C:\\WORK\\DEEPER");
    EXPECT_EQ(r.string(4), "C:\\");
    EXPECT_EQ(r.string(2), "D:\\WORK");
    EXPECT_EQ(r.string(3), "c:\\");
    EXPECT_TRUE(exists(r.path("Work")));  // spelled as the program did
    EXPECT_FALSE(exists(r.path("Work/deeper")));
    EXPECT_FALSE(exists(r.path("keep.txt")));
    EXPECT_TRUE(exists(r.path("other.txt")));  // the wildcard deleted nothing
}

// search.vas: strings 1 name, 2 files, 3 dirs, 4 readonly, 5 again, 6 after.
TEST(DirectorySearch, KindsAndTheSearchInProgress) {
    FilesRun r;
    for (const char* f : {"b.txt", "A.TXT", "Long File Name.text", ".hidden"}) r.put(f, "x");
    r.put("locked.txt", "x");
    chmod(r.path("locked.txt").c_str(), 0444);
    mkdir(r.path("Sub").c_str(), 0777);
    mkdir(r.path("Sub/Inner").c_str(), 0777);
    mkdir(r.path("RoDir").c_str(), 0555);
    r.run("search.vas");
    ASSERT_EQ(r.result.exit_status, 0) << r.err;
    EXPECT_EQ(r.string(2), "A.TXT|B.TXT|LO~NO2Y9.TEX|");  // hidden and read-only (0x21) files are not kind 0
    EXPECT_EQ(r.string(6), "");                          // next after the last: empty
    EXPECT_EQ(r.string(3), "SUB|");                      // 0x11 is not exactly a directory
    EXPECT_EQ(r.string(5), ".");                         // kind -1 kept the directory kind
    EXPECT_EQ(r.string(4), "");
}

// lock.vas: reals 1..8 as declared.
TEST(LockStatement, RecordAndByteRegions) {
    FilesRun r;
    r.put("L.DAT", std::string(1000, '.'));
    r.run("lock.vas");
    ASSERT_EQ(r.result.exit_status, 0) << r.err;
    const float expected[] = {1053, 1053, 0, 0, 1053, 0, 1002, 1053};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(r.real(static_cast<uint16_t>(i + 1)), expected[i]) << i + 1;
}

TEST(CommandStatement, RunsInTheCurrentDirectoryAndShowsItsOutput) {
    unsetenv("COMSPEC");
    FilesRun r;
    r.run("shell.vas");
    ASSERT_EQ(r.result.exit_status, 0) << r.err;
    EXPECT_EQ(r.get("Sub/made.txt"), "made here\n");
    EXPECT_NE(r.stdio->output.find("shown\r\n"), std::string::npos) << r.stdio->output;

    FilesRun off;
    off.machine.dos.shell_enabled = false;
    off.run("shell.vas");
    ASSERT_EQ(off.result.exit_status, 0);
    EXPECT_FALSE(exists(off.path("Sub/made.txt")));
    EXPECT_EQ(off.stdio->output.find("shown"), std::string::npos);
}

}  // namespace
}  // namespace vex::test
