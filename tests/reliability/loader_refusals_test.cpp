// The loader's refusals, as a person starting a damaged or wrong file sees
// them: the system's "Error #N" on standard output, and one line on standard
// error that says in words what is wrong with which file.
#include <gtest/gtest.h>

#include <string>

#include "support/test_support.h"

namespace vex::test {
namespace {

struct Refusal {
    const char* what;
    std::string (*make)(const std::string& dir);  // the path to start
    const char* words;                          // expected in the explanation
};

std::string launcher_with(const std::string& dir, const std::string& image) {
    const std::string path = dir + "/APP.EXE";
    write_file(path, std::string(19697, '\0') + image);
    return path;
}

TEST(LoaderRefusals, SayInWordsWhatIsWrongAndWithWhichFile) {
    const Refusal cases[] = {
        {"missing", [](const std::string& d) { return d + "/NOSUCH.EXE"; }, "no such file"},
        {"folder", [](const std::string& d) { return d; }, "folder"},
        {"device", [](const std::string&) { return std::string("/dev/null"); }, "not a regular file"},
        {"empty",
         [](const std::string& d) {
             write_file(d + "/EMPTY.EXE", "");
             return d + "/EMPTY.EXE";
         },
         "empty"},
        {"short",
         [](const std::string& d) {
             write_file(d + "/SHORT.EXE", "MZ just a few bytes");
             return d + "/SHORT.EXE";
         },
         "too short"},
        {"cut image", [](const std::string& d) { return launcher_with(d, std::string(40, '\0')); }, "ends early"},
    };
    for (const Refusal& c : cases) {
        const std::string dir = make_temp_dir();
        const std::string path = c.make(dir);
        const ProcessResult r = run_process(std::string(VEX_RUNVEX) + " --frontend=headless " + shell_quote(path));
        SCOPED_TRACE(c.what);
        EXPECT_EQ(r.exit_status, 235);
        EXPECT_EQ(r.out, "Error #235\n");
        EXPECT_NE(r.err.find(path), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.words), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
    }
}

TEST(LoaderRefusals, NoFileGivenIsExplained) {
    const ProcessResult r = run_process(std::string(VEX_RUNVEX) + " --frontend=headless </dev/null");
    EXPECT_EQ(r.exit_status, 235);
    EXPECT_EQ(r.out, "Error #235\n");
    EXPECT_NE(r.err.find("no program file"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace vex::test
