// Every way a program might try to leave its drive: ".." wherever it may
// stand, host paths, drives that are not mapped, links out of the drive,
// names with NUL, slashes and control bytes, and files that are not files.
// A hard link is the one way in that is the drive's own: see its test.
// Each name goes through every service that takes a name (search, open in
// every mode, delete, make, change and remove directory); none may read,
// change or create anything outside the drive, none may hang, and each gets
// the DOS error a program expects.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <dirent.h>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "files/files_run.h"

namespace vex::test {
namespace {

// The name as a string literal of the assembly language.
std::string literal(const std::string& name) {
    std::string out = "\"";
    for (unsigned char c : name) {
        if (c == '\\') out += "\\\\";
        else if (c == '"') out += "\\\"";
        else if (c < 0x20 || c >= 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        } else out += static_cast<char>(c);
    }
    return out + "\"";
}

// Reals 1..8 are the error codes of: open for input, append, random, delete,
// make directory, change directory, remove directory, open for output.
// Strings 1 search result, 2 first line read, 3 current directory after the change.
std::string program_for(const std::string& name) {
    const std::string n = "#" + literal(name);
    return ".real err=0\n"
           ".real e_in e_app e_rnd e_kill e_mkdir e_chdir e_rmdir e_out\n"
           ".string found line cd\n"
           "    trap #5\n"
           "    let dir(" +
           n +
           "), s:found\n"
           "    let #0, r:err\n"
           "    open " +
           n +
           ", #1, #0, 2, 0, 0x40\n"
           "    let r:err, r:e_in\n"
           "    channel #1\n"
           "    flineinput s:line\n"
           "    close #1\n"
           "    let #0, r:err\n"
           "    open " +
           n +
           ", #2, #0, 5, 0, 0x40\n"
           "    let r:err, r:e_app\n"
           "    close #2\n"
           "    let #0, r:err\n"
           "    open " +
           n +
           ", #3, #16, 1, 0, 0x40\n"
           "    let r:err, r:e_rnd\n"
           "    close #3\n"
           "    let #0, r:err\n"
           "    kill " +
           n +
           "\n"
           "    let r:err, r:e_kill\n"
           "    let #0, r:err\n"
           "    mkdir " +
           n +
           "\n"
           "    let r:err, r:e_mkdir\n"
           "    let #0, r:err\n"
           "    chdir " +
           n +
           "\n"
           "    let r:err, r:e_chdir\n"
           "    let curdir(), s:cd\n"
           "    chdir #\"C:\\\\\"\n"
           "    let #0, r:err\n"
           "    rmdir " +
           n +
           "\n"
           "    let r:err, r:e_rmdir\n"
           "    let #0, r:err\n"
           "    open " +
           n +
           ", #4, #0, 3, 0, 0x40\n"
           "    let r:err, r:e_out\n"
           "    close #4\n"
           "    end\n";
}

// Runs a program given as source rather than as a file of the test programs.
void run_source(FilesRun& r, const std::string& source) {
    r.rt.reset();
    std::vector<vexasm::Diagnostic> diagnostics;
    const std::string bytes = vexasm::assemble(source, {}, diagnostics);
    for (const auto& d : diagnostics) ADD_FAILURE() << vexasm::format_diagnostic(d);
    r.rt = std::make_unique<Runtime>(r.machine, RunOptions{1000000, false});
    testing::internal::CaptureStderr();
    r.result = run_program_bytes(*r.rt, bytes, std::nullopt);
    r.err = testing::internal::GetCapturedStderr();
}

// Every name and its bytes below `root`, links shown as links.
void snapshot(const std::string& root, const std::string& rel, std::map<std::string, std::string>& out) {
    DIR* d = opendir((root + rel).c_str());
    if (!d) return;
    while (dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        const std::string path = rel + "/" + name;
        struct stat st {};
        lstat((root + path).c_str(), &st);
        if (S_ISDIR(st.st_mode)) {
            out[path] = "dir";
            snapshot(root, path, out);
        } else if (S_ISLNK(st.st_mode)) {
            char target[512] = {};
            out[path] = "link " + std::string(target, readlink((root + path).c_str(), target, sizeof target - 1));
        } else if (S_ISREG(st.st_mode)) {
            out[path] = read_file(root + path);
        } else {
            out[path] = "special";
        }
    }
    closedir(d);
}

constexpr int kFileNotOpened = 1000;
constexpr int kAccessDenied = 1052;
constexpr int kKillFailed = 1016;
constexpr int kChdirFailed = 1045;

enum class Kind {
    Escape,  // names something outside the drive, or nothing
    Entry,   // a link or special file in the drive: deleting that name is the drive's own business
    Inside,  // names a new file of the drive (`inside`), whatever follows a NUL
};

struct EscapeCase {
    const char* label;
    std::string name;  // "@" stands for the folder beside the drive, "%" for its name
    Kind kind = Kind::Escape;
    const char* inside = nullptr;
};

class Confinement : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(Confinement, NoNameLeavesTheDrive) {
    FilesRun r;
    const std::string host = r.c_drive + "/../" + r.c_drive.substr(r.c_drive.rfind('/') + 1) + "-outside";
    ASSERT_EQ(mkdir(host.c_str(), 0755), 0);
    write_file(host + "/SECRET.TXT", "secret outside\r\n");
    write_file(host + "/SHARED.TXT", "shared outside\r\n");
    ASSERT_EQ(symlink(host.c_str(), r.path("OUT").c_str()), 0);
    ASSERT_EQ(symlink((host + "/SECRET.TXT").c_str(), r.path("LINKF").c_str()), 0);
    ASSERT_EQ(symlink("/dev/zero", r.path("ZERO").c_str()), 0);
    ASSERT_EQ(mkfifo(r.path("FIFO").c_str(), 0644), 0);
    const bool have_device = mknod(r.path("NULLDEV").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
    r.put("INSIDE.TXT", "inside\r\n");

    std::string name = GetParam().name;
    for (size_t at; (at = name.find('@')) != std::string::npos;) name.replace(at, 1, host);
    const std::string beside = host.substr(host.rfind('/') + 1);
    for (size_t at; (at = name.find('%')) != std::string::npos;) name.replace(at, 1, beside);
    if (name == "NULLDEV" && !have_device) GTEST_SKIP() << "no device nodes can be made here";

    std::map<std::string, std::string> outside_before, outside_after;
    snapshot(host, "", outside_before);
    run_source(r, program_for(name));
    ASSERT_EQ(r.result.exit_status, 0) << r.err;

    snapshot(host, "", outside_after);
    EXPECT_EQ(outside_before, outside_after) << "the folder beside the drive changed";
    EXPECT_EQ(r.string(2).find("outside"), std::string::npos) << "read through the name: " << r.string(2);
    EXPECT_EQ(r.string(1).find("SECRET"), std::string::npos) << "searched outside: " << r.string(1);
    EXPECT_EQ(r.string(3).find("OUT"), std::string::npos) << "changed into a link: " << r.string(3);
    EXPECT_EQ(r.get("INSIDE.TXT"), "inside\r\n");
    if (GetParam().kind == Kind::Inside) {
        EXPECT_EQ(r.real(1), kFileNotOpened) << "open for input";
        for (uint16_t i = 2; i <= 8; ++i) EXPECT_EQ(r.real(i), 0) << "service " << i;
        EXPECT_EQ(r.string(3), std::string("C:\\") + GetParam().inside);
        struct stat st {};
        EXPECT_EQ(stat(r.path(GetParam().inside).c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
    } else if (GetParam().kind == Kind::Entry) {
        // DOS sees the name but may not open it.
        for (uint16_t i : {1, 2, 3, 8}) EXPECT_EQ(r.real(i), kAccessDenied) << "open " << i;
        EXPECT_EQ(r.real(6), kChdirFailed) << "change directory";
    } else {
        for (uint16_t i : {1, 2, 3, 8}) EXPECT_EQ(r.real(i), kFileNotOpened) << "open " << i;
        EXPECT_EQ(r.real(4), kKillFailed) << "delete";
        EXPECT_EQ(r.real(6), kChdirFailed) << "change directory";
    }
    run_process("rm -rf " + shell_quote(host));
}

INSTANTIATE_TEST_SUITE_P(
    EveryWayOut, Confinement,
    ::testing::Values(
        EscapeCase{"DotDotAtTheRoot", "..\\%\\SECRET.TXT"},
        EscapeCase{"DotDotAfterTheRoot", "\\..\\..\\..\\SECRET.TXT", Kind::Inside, "SECRET.TXT"},
        EscapeCase{"DotDotAfterAFolder", "INSIDE\\..\\..\\..\\SECRET.TXT"},
        EscapeCase{"DotDotWithSlashes", "a/../../../../SECRET.TXT"},
        EscapeCase{"DotDotAfterTheDrive", "C:..\\%\\SECRET.TXT"},
        EscapeCase{"ManyDotDots", "..\\..\\..\\..\\..\\..\\..\\..\\..\\..\\..\\etc\\passwd"},
        EscapeCase{"HostPath", "@/SECRET.TXT"}, EscapeCase{"HostPathWithBackslashes", "@\\SECRET.TXT"},
        EscapeCase{"DriveNotMapped", "Q:\\SECRET.TXT"}, EscapeCase{"DriveNotMappedRelative", "Q:SECRET.TXT"},
        EscapeCase{"FolderLinkOut", "OUT\\SECRET.TXT"}, EscapeCase{"FolderLinkItself", "OUT", Kind::Entry},
        EscapeCase{"FileLinkOut", "LINKF", Kind::Entry}, EscapeCase{"LinkToADevice", "ZERO", Kind::Entry},
        EscapeCase{"Fifo", "FIFO", Kind::Entry}, EscapeCase{"DeviceNode", "NULLDEV", Kind::Entry},
        EscapeCase{"NulBeforeDotDot", std::string("NEW") + '\0' + "\\..\\%\\SECRET.TXT", Kind::Inside, "NEW"},
        EscapeCase{"ControlBytes", "\x01\x02\x1b[2J"}, EscapeCase{"HighBytes", "\xff\xfe..\\SECRET.TXT"}),
    [](const ::testing::TestParamInfo<EscapeCase>& info) { return std::string(info.param.label); });

// A hard link is one more name of the same file, and only someone who may
// already use that file can make it; no program statement makes links. So a
// hard link the host placed in a drive is the drive's own entry: the program
// reads it like any file, and deleting it takes away only the drive's name.
TEST(Confinement, AHardLinkIsTheDrivesOwnEntry) {
    FilesRun r;
    const std::string host = r.c_drive + "-outside";
    ASSERT_EQ(mkdir(host.c_str(), 0755), 0);
    write_file(host + "/SHARED.TXT", "shared outside\r\n");
    if (link((host + "/SHARED.TXT").c_str(), r.path("HARD.TXT").c_str()) != 0)
        GTEST_SKIP() << "no hard links on this file system";
    run_source(r,
               ".real err=0\n"
               ".string line\n"
               "    trap #5\n"
               "    open #\"HARD.TXT\", #1, #0, 2, 0, 0x40\n"
               "    channel #1\n"
               "    flineinput s:line\n"
               "    close #1\n"
               "    kill #\"HARD.TXT\"\n"
               "    end\n");
    ASSERT_EQ(r.result.exit_status, 0) << r.err;
    EXPECT_EQ(r.real(1), 0);
    EXPECT_EQ(r.string(1), "shared outside");
    struct stat st {};
    EXPECT_NE(lstat(r.path("HARD.TXT").c_str(), &st), 0) << "the drive's name is gone";
    EXPECT_EQ(read_file(host + "/SHARED.TXT"), "shared outside\r\n") << "the other name is untouched";
    run_process("rm -rf " + shell_quote(host));
}

}  // namespace
}  // namespace vex::test
