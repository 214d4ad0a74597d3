// bash completion of runvex and vexasm, run in a real bash over the options
// that the programs' own --help lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace vex::test {
namespace {

namespace fs = std::filesystem;

struct Case {
    std::vector<std::string> words;  // the command line, the last word being the one completed
    std::vector<std::string> expected;
};

// The completions bash offers for `words`, typed in a folder that holds
// APP.EXE, notes.txt and the folder data/.
std::vector<std::string> complete(const std::string& folder, const std::vector<std::string>& words) {
    std::string script = "cd " + shell_quote(folder) + " || exit 9\n";
    script += "PATH=" + shell_quote(fs::path(VEX_RUNVEX).parent_path().string()) + ":/usr/bin:/bin\n";
    script += "source " + shell_quote(std::string(VEX_SOURCE_DIR) + "/launcher/completion/vex.bash") + "\n";
    script += "COMP_WORDS=(";
    for (const std::string& w : words) script += shell_quote(w) + " ";
    script += ")\nCOMP_CWORD=" + std::to_string(words.size() - 1) + "\n";
    script += "_vex_complete\nprintf '%s\\n' \"${COMPREPLY[@]}\" | sort\n";
    write_file(folder + "/complete.sh", script);
    const ProcessResult r = run_process("bash " + shell_quote(folder + "/complete.sh"));
    EXPECT_EQ(r.exit_status, 0) << r.err;
    std::vector<std::string> offered;
    size_t start = 0;
    while (start < r.out.size()) {
        const size_t end = r.out.find('\n', start);
        if (end > start) offered.push_back(r.out.substr(start, end - start));
        start = end + 1;
    }
    return offered;
}

TEST(Completion, OffersOptionsValuesAndFilesWhereEachBelongs) {
    const std::string folder = make_temp_dir();
    write_file(folder + "/APP.EXE", "");
    write_file(folder + "/notes.txt", "");
    fs::create_directories(folder + "/data");

    // bash hands "--name=value" over as "--name", "=", "value".
    const std::vector<Case> cases = {
        {{"runvex", "--dump-screen-p"}, {"--dump-screen-png="}},
        {{"runvex", "--tr"}, {"--trace"}},
        {{"runvex", "-"}, {}},  // checked below: every option
        {{"runvex", "--frontend", "=", ""}, {"auto", "headless", "terminal", "window"}},
        {{"runvex", "--frontend", "=", "t"}, {"terminal"}},
        {{"runvex", "--mirror", ""}, {"off"}},
        {{"runvex", "--keys-file", "=", "no"}, {"notes.txt"}},
        {{"runvex", "--drive", "=", "D:da"}, {"D:data"}},
        {{"runvex", "--keys", "x", "--no-"}, {"--no-mouse", "--no-shell"}},
        // After the application, the words are the program's own.
        {{"runvex", "--keys", "=", "x", "APP.EXE", "--h"}, {}},
        {{"runvex", "APP.EXE", "no"}, {"notes.txt"}},
        {{"runvex", "--", "--h"}, {}},
        // vexasm takes options after its source file too.
        {{"vexasm", "prog.vas", "--im"}, {"--image-only"}},
        {{"vexasm", "-o", "no"}, {"notes.txt"}},
        {{"vexasm", "--output", "A"}, {"APP.EXE"}},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const std::string& w : c.words) shown += w + " ";
        const std::vector<std::string> offered = complete(folder, c.words);
        if (c.words.back() == "-") {
            for (const char* option : {"-h", "--help", "--version", "--drive=", "--no-shell", "--dump-screen-attrs="}) {
                EXPECT_NE(std::find(offered.begin(), offered.end(), option), offered.end()) << shown << option;
            }
            continue;
        }
        EXPECT_EQ(offered, c.expected) << shown;
    }
}

}  // namespace
}  // namespace vex::test
