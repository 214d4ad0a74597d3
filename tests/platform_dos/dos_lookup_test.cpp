// Name look-ups stay live while the folder's names are kept between them,
// and what a search lists under a name is what an open of that name finds.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>

#include "platform/dos/dos.h"
#include "platform/dos/dos_names.h"
#include "support/test_support.h"

namespace vex::platform {
namespace {

struct LookupFixture : ::testing::Test {
    std::string c = test::make_temp_dir();
    Dos dos;

    void SetUp() override {
        DosOptions o;
        o.drive_dirs[2] = c;
        std::string problem;
        ASSERT_TRUE(dos.configure(o, problem)) << problem;
    }
    // The host name a DOS name finds, "" when none.
    std::string found(std::string_view name) {
        ResolvedPath r;
        if (dos.drives.resolve(name, r) != DosError::kNone || !r.exists) return "";
        return r.name;
    }
    // Changes the folder from another process, as a user's shell would.
    void elsewhere(const std::function<void()>& change) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            change();
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    std::string listed() {
        FindState state;
        FoundEntry e;
        std::string out;
        for (DosError r = dos.find_first("*.*", 0, state, e); r == DosError::kNone; r = dos.find_next(state, e)) {
            out += e.name + "=" + found(e.name) + " ";
        }
        return out;
    }
};

// Mixed-case and long names are found only through the folder's names, so
// these look-ups go through the kept index; nothing waits between them.
TEST_F(LookupFixture, ChangesByAnotherProcessAreSeenAtTheNextLookUp) {
    for (int n = 0; n < 40; ++n) test::write_file(c + "/Other File " + std::to_string(n) + ".txt", "");
    const std::string alias = short_alias("Quarterly Report.dat", 0);
    EXPECT_EQ(found("REPORT.DAT"), "");
    EXPECT_EQ(found(alias), "");
    elsewhere([&] {
        test::write_file(c + "/Report.Dat", "r");
        test::write_file(c + "/Quarterly Report.dat", "q");
    });
    EXPECT_EQ(found("REPORT.DAT"), "Report.Dat");
    EXPECT_EQ(found(alias), "Quarterly Report.dat");
    elsewhere([&] {
        std::rename((c + "/Report.Dat").c_str(), (c + "/Summary.Dat").c_str());
        std::rename((c + "/Quarterly Report.dat").c_str(), (c + "/Yearly Report.dat").c_str());
    });
    EXPECT_EQ(found("REPORT.DAT"), "");
    EXPECT_EQ(found("summary.dat"), "Summary.Dat");
    EXPECT_EQ(found(alias), "");
    EXPECT_EQ(found(short_alias("Yearly Report.dat", 0)), "Yearly Report.dat");
    elsewhere([&] {
        unlink((c + "/Summary.Dat").c_str());
        unlink((c + "/Yearly Report.dat").c_str());
    });
    EXPECT_EQ(found("SUMMARY.DAT"), "");
    EXPECT_EQ(found(short_alias("Yearly Report.dat", 0)), "");
    // A folder on the way changes the same way.
    elsewhere([&] {
        mkdir((c + "/Archive").c_str(), 0777);
        test::write_file(c + "/Archive/old.txt", "o");
    });
    EXPECT_EQ(found("ARCHIVE\\OLD.TXT"), "old.txt");
    elsewhere([&] { std::rename((c + "/Archive").c_str(), (c + "/Attic").c_str()); });
    EXPECT_EQ(found("ARCHIVE\\OLD.TXT"), "");
    EXPECT_EQ(found("ATTIC\\OLD.TXT"), "old.txt");
}

TEST_F(LookupFixture, NamesDifferingOnlyInCase) {
    const struct {
        const char* what;
        std::vector<const char*> hosts;
        std::vector<std::pair<const char*, const char*>> asked;  // DOS name -> host found
    } cases[] = {
        {"the upper-case host owns the DOS name",
         {"DATA.TXT", "Data.txt", "data.txt"},
         {{"DATA.TXT", "DATA.TXT"}, {"data.txt", "data.txt"}, {"Data.Txt", "DATA.TXT"}}},
        {"then the lower-case one",
         {"Data.txt", "data.txt"},
         {{"DATA.TXT", "data.txt"}, {"Data.txt", "Data.txt"}, {"DaTa.TxT", "data.txt"}}},
        {"then the first by bytes", {"daTa.txt", "Data.txt"}, {{"DATA.TXT", "Data.txt"}, {"data.txt", "Data.txt"}}},
        {"long names alike",
         {"Annual Report.doc", "annual report.doc"},
         {{"ANNUAL REPORT.DOC", "annual report.doc"}, {"Annual Report.DOC", "annual report.doc"}}},
    };
    for (const auto& k : cases) {
        for (const char* h : k.hosts) test::write_file(c + "/" + h, h);
        for (const auto& [asked, host] : k.asked) EXPECT_EQ(found(asked), host) << k.what << ": " << asked;
        // Every name a search lists opens the entry listed under it.
        const std::string all = listed();
        for (const char* h : k.hosts) {
            EXPECT_NE(all.find("=" + std::string(h) + " "), std::string::npos) << k.what << ": " << all;
        }
        for (const char* h : k.hosts) unlink((c + "/" + h).c_str());
    }
}

}  // namespace
}  // namespace vex::platform
