// runvex --info on files with each kind of launcher in front, and a file
// made elsewhere with the DOS launcher in front still runs as it stands.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/core/loader.h"
#include "support/test_support.h"

namespace vex::test {
namespace {

// The .name line gives --info a name to report, and the printed command line shows what a started
// program received.
constexpr const char* kProgram =
    ".name \"INFO\"\n"
    ".string c\n"
    "    let command(), s:c\n"
    "    print s:c\n"
    "    end\n";

// The first 19697 bytes of a file made by the DOS tool chain: an MZ header
// whose word at 0x3C points at the Windows header, "NE", at 0x2AC0.
std::string dos_and_windows_launcher() {
    // The string is exactly as long as the space before the image, so appending an image puts it
    // at kImageOffset. The bytes not set below stay zero.
    std::string bytes(kImageOffset, '\0');
    bytes[0] = 'M';
    bytes[1] = 'Z';
    // The word is stored low byte first: C0 then 2A reads as 0x2AC0.
    bytes[0x3C] = '\xC0';
    bytes[0x3D] = '\x2A';
    bytes[0x2AC0] = 'N';
    bytes[0x2AC1] = 'E';
    return bytes;
}

// SetUp assembles one image without a launcher, and the tests build their files by putting
// different leading bytes in front of it.
class ProgramInfo : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = make_temp_dir();
        write_file(dir_ + "/prog.vas", kProgram);
        const ProcessResult r = run_process(std::string(VEX_VEXASM) + " " + shell_quote(dir_ + "/prog.vas") +
                                            " --image-only -o " + shell_quote(dir_ + "/IMAGE"));
        ASSERT_EQ(r.exit_status, 0) << r.err;
        image_ = read_file(dir_ + "/IMAGE");
        // One case keeps only the first 30 bytes of the image, which is a real cut only if the
        // image is longer than that.
        ASSERT_GT(image_.size(), 40u);
    }
    // Writes the bytes under the given name in the test's folder and returns what --info says
    // about that file.
    ProcessResult info(const std::string& name, const std::string& bytes) {
        write_file(dir_ + "/" + name, bytes);
        return run_process(std::string(VEX_RUNVEX) + " --info " + shell_quote(dir_ + "/" + name));
    }

    std::string dir_;
    std::string image_;
};

TEST_F(ProgramInfo, NamesTheLauncherAndWhatTheImageHolds) {
    const ProcessResult made = run_process(std::string(VEX_VEXASM) + " " + shell_quote(dir_ + "/prog.vas") + " -o " +
                                           shell_quote(dir_ + "/APP"));
    ASSERT_EQ(made.exit_status, 0) << made.err;
    const std::string ours = read_file(dir_ + "/APP");
    std::string dos_only = dos_and_windows_launcher();
    // Clearing the low byte turns the pointer 0x2AC0 into 0x2A00, where there are only zeros. The
    // NE mark is still in the file but no longer pointed at, so the file counts as a plain DOS
    // one.
    dos_only[0x3C] = 0;

    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> lines;  // each must appear whole in the description
    };
    const std::string image_line = "image: " + std::to_string(image_.size()) + " bytes at offset 19697";
    // CUT.EXE has a whole launcher but an image of 30 bytes, and SHORT.EXE has 18 bytes in all, so
    // its MZ start does not make it a launcher.
    const std::vector<Case> cases = {
        {"APP", ours, {"launcher: the Linux launcher of this vexasm (", image_line, "name: INFO", "version: R "}},
        {"WIN.EXE", dos_and_windows_launcher() + image_, {"launcher: a DOS and Windows 3.x launcher", image_line}},
        {"DOS.EXE", dos_only + image_, {"launcher: a DOS launcher", image_line, "name: INFO"}},
        {"CUT.EXE", dos_only + image_.substr(0, 30), {"launcher: a DOS launcher", "damaged: the image ends inside "}},
        {"SHORT.EXE", "MZ and a few bytes", {"launcher: none: the file is shorter than the 19697 bytes"}},
    };
    for (const Case& c : cases) {
        const ProcessResult r = info(c.name, c.bytes);
        // Damaged and short files are still described with status 0; the missing file further down
        // is what fails.
        EXPECT_EQ(r.exit_status, 0) << c.name << ": " << r.err;
        EXPECT_EQ(r.out.substr(0, r.out.find('\n')), "file: " + std::to_string(c.bytes.size()) + " bytes") << c.name;
        for (const std::string& expected : c.lines) {
            // The added line feed lets the first line match like the others. An expected text must
            // start a line but need not fill it, so "version: R " leaves the number open.
            EXPECT_NE(("\n" + r.out).find("\n" + expected), std::string::npos)
                << c.name << " lacks " << expected << ":\n"
                << r.out;
        }
    }

    const ProcessResult missing = run_process(std::string(VEX_RUNVEX) + " --info " + shell_quote(dir_ + "/NONE"));
    EXPECT_NE(missing.exit_status, 0);
    EXPECT_NE(missing.err.find("cannot read"), std::string::npos) << missing.err;
}

// A folder named where the tools read a whole file: a message and a failing
// status, not an abort from a stream read.
TEST_F(ProgramInfo, AFolderNamedAsAFileGetsAMessage) {
    const std::string folder = shell_quote(dir_);
    const std::string runvex = VEX_RUNVEX;
    const std::string commands[] = {
        runvex + " --info " + folder,
        runvex + " --list " + folder,
        runvex + " --frontend=headless --keys-file=" + folder + " " + folder,
        std::string(VEX_VEXASM) + " " + folder + " -o " + shell_quote(dir_ + "/OUT"),
    };
    for (const std::string& command : commands) {
        const ProcessResult r = run_process(command + " </dev/null");
        // A shell reports a program ended by a signal as 128 plus the signal number, 134 for an
        // abort, so accepting only 1 and 2 rules that out.
        EXPECT_TRUE(r.exit_status == 1 || r.exit_status == 2) << command << ": " << r.exit_status << " " << r.err;
        EXPECT_NE(r.err.find("this is a folder"), std::string::npos) << command << ": " << r.err;
    }
}

TEST_F(ProgramInfo, AFileWithTheDosLauncherInFrontRuns) {
    write_file(dir_ + "/APP.EXE", dos_and_windows_launcher() + image_);
    // The quotes make 'one two' a single argument, and its inner blank must reach the program
    // unchanged. The first output line is compared without what follows it.
    const ProcessResult r = run_process("cd " + shell_quote(dir_) + " && " + std::string(VEX_RUNVEX) +
                                        " --frontend=headless APP.EXE 'one two' </dev/null");
    EXPECT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(r.out.substr(0, r.out.find('\n')), "one two");
}

}  // namespace
}  // namespace vex::test
