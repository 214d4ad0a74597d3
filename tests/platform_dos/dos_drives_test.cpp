// Drives, current directories and the confinement of paths to their drive.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/dos/dos.h"
#include "support/test_support.h"

namespace vex::platform {
namespace {

// Two drives, C and D, on temporary folders, and a third folder mapped to no drive, so that a path
// leaving its drive would have a real file to reach.
struct DriveFixture : ::testing::Test {
    std::string c = test::make_temp_dir();
    std::string d = test::make_temp_dir();
    std::string outside = test::make_temp_dir();
    Dos dos;

    void SetUp() override {
        DosOptions o;
        std::string problem;
        // Upper and lower case drive letters are both taken.
        ASSERT_TRUE(parse_dos_option("--drive=C:" + c, o, problem));
        ASSERT_TRUE(parse_dos_option("--drive=d:" + d, o, problem));
        ASSERT_TRUE(dos.configure(o, problem)) << problem;
        mkdir((c + "/Games").c_str(), 0777);
        mkdir((c + "/Games/Long Directory Name").c_str(), 0777);
        test::write_file(c + "/Games/Score.Dat", "scores");
        test::write_file(outside + "/secret.txt", "secret");
    }
    // Turns a resolve into one string to compare: the host path, with "new " in front when nothing
    // exists there yet, or "error " and the DOS error number, such as 3 for a missing directory.
    std::string host(std::string_view path) {
        ResolvedPath r;
        const DosError e = dos.drives.resolve(path, r);
        if (e != DosError::kNone) return "error " + std::to_string(static_cast<int>(e));
        return (r.exists ? "" : "new ") + r.shown_path;
    }
};

TEST_F(DriveFixture, PathsResolveCaseInsensitivelyWithEitherSlash) {
    EXPECT_EQ(host("GAMES\\SCORE.DAT"), c + "/Games/Score.Dat");
    EXPECT_EQ(host("c:/games/score.dat"), c + "/Games/Score.Dat");
    EXPECT_EQ(host("C:\\GAMES\\.\\..\\GAMES\\SCORE.DAT"), c + "/Games/Score.Dat");
    // A name too long for DOS is reached by its eight-character alias; the host path has the real
    // spelling.
    EXPECT_EQ(host("\\GAMES\\LO~N45IP"), c + "/Games/Long Directory Name");
    EXPECT_EQ(host("GAMES\\New.Txt"), "new " + c + "/Games/New.Txt");  // spelled as the program did
    // Trailing dots and spaces are dropped from a new name.
    EXPECT_EQ(host("GAMES\\New. "), "new " + c + "/Games/New");
    EXPECT_EQ(host("GAMES\\A*B"), "error 3");
    EXPECT_EQ(host("NOSUCH\\FILE.TXT"), "error 3");
    EXPECT_EQ(host("GAMES\\SCORE.DAT\\X"), "error 3");
    EXPECT_EQ(host("E:\\X"), "error 15");
    // No slash after the colon: the path starts from D's own current directory, here still its
    // root.
    EXPECT_EQ(host("D:NEW"), "new " + d + "/NEW");
}

TEST_F(DriveFixture, NoPathLeavesItsDrive) {
    // Going up from the root stays at the root, however often it is asked.
    EXPECT_EQ(host("..\\..\\..\\..\\"), c);
    EXPECT_EQ(host("C:\\..\\..\\GAMES"), c + "/Games");
    EXPECT_EQ(host(outside + "/secret.txt"), "error 3");  // a host absolute path is a path on the drive
    EXPECT_EQ(host("\\etc\\passwd"), "error 3");
    ASSERT_EQ(symlink(outside.c_str(), (c + "/escape").c_str()), 0);
    ASSERT_EQ(symlink((outside + "/secret.txt").c_str(), (c + "/leak.txt").c_str()), 0);
    // The target of this link does not exist, so a create that followed the link would show as a
    // new file outside.
    ASSERT_EQ(symlink((outside + "/made.txt").c_str(), (c + "/dangle.txt").c_str()), 0);
    ASSERT_EQ(symlink("Games", (c + "/ingames").c_str()), 0);
    EXPECT_EQ(host("ESCAPE\\SECRET.TXT"), "error 3");
    EXPECT_EQ(host("INGAMES\\SCORE.DAT"), "error 3");  // no link is followed, not even one inside
    int h = -1;
    // The links are invisible; their own names are neither opened nor replaced.
    EXPECT_EQ(dos.open("LEAK.TXT", kOpenRead, 0x40, h), DosError::kFileNotFound);
    // Spelled exactly as on the host, the name meets the link itself and is refused; in capitals,
    // above, it is not found.
    EXPECT_EQ(dos.open("leak.txt", kOpenRead, 0x40, h), DosError::kAccessDenied);
    EXPECT_EQ(dos.open("dangle.txt", kOpenWrite | kOpenCreate, 0x40, h), DosError::kAccessDenied);
    EXPECT_NE(access((outside + "/made.txt").c_str(), F_OK), 0);
    EXPECT_EQ(dos.change_directory("ESCAPE"), DosError::kPathNotFound);
    EXPECT_EQ(dos.make_directory("ESCAPE\\X"), DosError::kPathNotFound);
    EXPECT_EQ(dos.delete_file("leak.txt"), DosError::kAccessDenied);
    EXPECT_EQ(test::read_file(outside + "/secret.txt"), "secret");
}

TEST_F(DriveFixture, EachDriveHasItsOwnCurrentDirectory) {
    EXPECT_EQ(dos.current_directory_text(), "C:\\");
    ASSERT_EQ(dos.change_directory("games\\lo~n45ip"), DosError::kNone);
    EXPECT_EQ(dos.current_directory_text(), "C:\\GAMES\\LO~N45IP");
    EXPECT_EQ(host("..\\SCORE.DAT"), c + "/Games/Score.Dat");
    mkdir((d + "/work").c_str(), 0777);
    ASSERT_EQ(dos.change_directory("D:WORK"), DosError::kNone);  // another drive's directory
    // Drives count from 0 here, so 2 is C: setting a directory on D did not switch to D.
    EXPECT_EQ(dos.current_disk(), 2);
    EXPECT_EQ(dos.select_disk(3), 5);
    EXPECT_EQ(dos.current_directory_text(), "D:\\WORK");
    std::string path;
    // This call counts drives from 1, so 3 is C, 0 below stands for the current drive and 5 is E,
    // which is not mapped.
    EXPECT_EQ(dos.get_current_directory(3, path), DosError::kNone);
    EXPECT_EQ(path, "GAMES\\LO~N45IP");
    EXPECT_EQ(dos.get_current_directory(0, path), DosError::kNone);
    EXPECT_EQ(path, "WORK");
    EXPECT_EQ(dos.get_current_directory(5, path), DosError::kInvalidDrive);
    dos.select_disk(7);  // H: is not mapped: the current drive stays
    EXPECT_EQ(dos.current_disk(), 3);
    EXPECT_EQ(dos.change_directory("\\GAMES\\SCORE.DAT"), DosError::kPathNotFound);
}

TEST_F(DriveFixture, DirectoriesAndDeletion) {
    EXPECT_EQ(dos.make_directory("NewDir"), DosError::kNone);
    EXPECT_EQ(dos.make_directory("NEWDIR"), DosError::kAccessDenied);  // exists in another case
    struct stat st {};
    EXPECT_EQ(stat((c + "/NewDir").c_str(), &st), 0);
    ASSERT_EQ(dos.change_directory("NEWDIR"), DosError::kNone);
    // The refusal comes although the folder is empty, which is why the test steps out with ".."
    // before the removal that works.
    EXPECT_EQ(dos.remove_directory("\\NEWDIR"), DosError::kCurrentDirectory);
    ASSERT_EQ(dos.change_directory(".."), DosError::kNone);
    EXPECT_EQ(dos.remove_directory("GAMES"), DosError::kAccessDenied);  // not empty
    EXPECT_EQ(dos.remove_directory("newdir"), DosError::kNone);
    EXPECT_EQ(dos.remove_directory("\\"), DosError::kCurrentDirectory);
    EXPECT_EQ(dos.delete_file("GAMES\\*.DAT"), DosError::kFileNotFound);  // no wildcard expansion
    test::write_file(c + "/ro.txt", "r");
    chmod((c + "/ro.txt").c_str(), 0444);
    // The file's own permission bits decide, although the host would let a read-only file be
    // deleted from a writable folder.
    EXPECT_EQ(dos.delete_file("RO.TXT"), DosError::kAccessDenied);
    EXPECT_EQ(dos.delete_file("GAMES"), DosError::kAccessDenied);
    EXPECT_EQ(dos.delete_file("games\\score.dat"), DosError::kNone);
    EXPECT_NE(access((c + "/Games/Score.Dat").c_str(), F_OK), 0);
    EXPECT_EQ(dos.delete_file("games\\score.dat"), DosError::kFileNotFound);
}

TEST(DosOptions, DriveAndShellOptions) {
    DosOptions o;
    std::string problem;
    // False means the option is not one this parser handles; that is no error, so problem stays
    // empty.
    EXPECT_FALSE(parse_dos_option("--trace", o, problem));
    EXPECT_TRUE(parse_dos_option("--no-shell", o, problem));
    EXPECT_TRUE(o.no_shell);
    EXPECT_TRUE(parse_dos_option("--drive=A:/tmp", o, problem));
    EXPECT_EQ(o.drive_dirs[0], "/tmp");
    EXPECT_TRUE(problem.empty());
    for (const char* bad : {"--drive=", "--drive=C", "--drive=C:", "--drive=1:/tmp", "--drive=CC/tmp"}) {
        // A malformed drive option still returns true, since it was recognised; only the text in
        // problem marks it as wrong, so the text of the previous case has to go first.
        problem.clear();
        EXPECT_TRUE(parse_dos_option(bad, o, problem));
        EXPECT_FALSE(problem.empty()) << bad;
    }
    Dos dos;
    DosOptions missing;
    // Index 3 is drive D; configure refuses a folder that does not exist.
    missing.drive_dirs[3] = "/nonexistent/folder";
    EXPECT_FALSE(dos.configure(missing, problem));
}

}  // namespace
}  // namespace vex::platform
