// 8.3 names, short aliases and the live directory listing.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/dos/dos_names.h"
#include "support/test_support.h"

namespace vex::platform {
namespace {

TEST(DosNames, PlainNamesOnlyForHostNamesThatFit83) {
    const struct { const char* host; const char* dos; } cases[] = {
        {"README.TXT", "README.TXT"}, {"readme.txt", "README.TXT"}, {"Data", "DATA"},
        {"ABCDEFGH.XYZ", "ABCDEFGH.XYZ"}, {"abcdefghi.txt", ""}, {"a.text", ""},
        {"two.dots.txt", ""}, {"with space", ""}, {".profile", ""}, {"a+b.c", ""},
        {"trail.", ""}, {"x_1$~.!", "X_1$~.!"}, {"caf\xc3\xa9.txt", "CAF\x82.TXT"},
        {"snow\xe2\x98\x83", ""},  // a character code page 437 lacks
    };
    for (const auto& c : cases) EXPECT_EQ(plain_dos_name(c.host), c.dos) << c.host;
}

TEST(DosNames, AliasesKeepSixCharactersAndTheLastExtension) {
    EXPECT_EQ(short_alias("longfilename.text", 1), "LONGFI~1.TEX");
    EXPECT_EQ(short_alias("my file.tar.gz", 2), "MYFILE~2.GZ");
    EXPECT_EQ(short_alias(".bashrc", 1), "BASHRC~1");
    EXPECT_EQ(short_alias("a+b,c.txt", 1), "A_B_C~1.TXT");
    EXPECT_EQ(short_alias("longfilename.txt", 12), "LONGF~12.TXT");
    EXPECT_EQ(short_alias("...", 1), "_~1");
}

struct Listing {
    std::string dir = test::make_temp_dir();
    void touch(const std::string& name, const std::string& bytes = "x") { test::write_file(dir + "/" + name, bytes); }
    std::vector<DirEntry> list(bool dots = false) {
        std::vector<DirEntry> out;
        EXPECT_EQ(list_directory(dir, dir, dots, out), DosError::kNone);
        return out;
    }
    static std::string names(const std::vector<DirEntry>& es) {
        std::string s;
        for (const auto& e : es) s += e.dos + "=" + e.host + " ";
        return s;
    }
};

TEST(DosNames, CaseCollisionsAndLongNamesGetStableAliases) {
    Listing l;
    l.touch("readme.txt");
    l.touch("README.TXT");
    l.touch("ReadMe.txt");
    l.touch("longfilename.txt");
    l.touch("LONGFI~1.TXT");  // a real 8.3 name the alias must not take
    const std::string first = Listing::names(l.list());
    EXPECT_EQ(first,
              "LONGFI~1.TXT=LONGFI~1.TXT LONGFI~2.TXT=longfilename.txt README.TXT=README.TXT "
              "README~1.TXT=ReadMe.txt README~2.TXT=readme.txt ");
    EXPECT_EQ(Listing::names(l.list()), first);  // stable from one look to the next
}

TEST(DosNames, AttributesFromTheHost) {
    Listing l;
    l.touch("plain.txt");
    l.touch("locked.txt");
    chmod((l.dir + "/locked.txt").c_str(), 0444);
    l.touch(".hidden");
    mkdir((l.dir + "/sub").c_str(), 0777);
    mkfifo((l.dir + "/pipe").c_str(), 0666);
    std::string got;
    for (const auto& e : l.list(true)) got += e.dos + ":" + std::to_string(e.attr) + " ";
    EXPECT_EQ(got, ".:16 ..:16 HIDDEN~1:34 LOCKED.TXT:33 PIPE:4 PLAIN.TXT:32 SUB:16 ");
}

TEST(DosNames, LinksLeadingOutsideAreNotListed) {
    Listing l;
    const std::string outside = test::make_temp_dir();
    test::write_file(outside + "/secret", "s");
    l.touch("inside.txt");
    ASSERT_EQ(symlink((outside + "/secret").c_str(), (l.dir + "/out").c_str()), 0);
    ASSERT_EQ(symlink("inside.txt", (l.dir + "/in").c_str()), 0);
    ASSERT_EQ(symlink("nowhere", (l.dir + "/dangling").c_str()), 0);
    EXPECT_EQ(Listing::names(l.list()), "IN=in INSIDE.TXT=inside.txt ");
}

TEST(DosNames, LookUpByHostNameDosNameOrAnyCase) {
    Listing l;
    l.touch("Report.Final.doc");
    l.touch("notes.txt");
    const auto es = l.list();
    const struct { const char* asked; const char* host; } cases[] = {
        {"NOTES.TXT", "notes.txt"}, {"notes.txt", "notes.txt"}, {"NoTeS.tXt", "notes.txt"},
        {"NOTES.TXT.", "notes.txt"}, {"NOTES", nullptr}, {"REPORT~1.DOC", "Report.Final.doc"},
        {"report~1.doc", "Report.Final.doc"}, {"report.final.DOC", "Report.Final.doc"},
        {"*.TXT", nullptr}, {"NOTES.TX?", nullptr},
    };
    for (const auto& c : cases) {
        const DirEntry* e = find_entry(es, c.asked);
        if (c.host) {
            ASSERT_NE(e, nullptr) << c.asked;
            EXPECT_EQ(e->host, c.host) << c.asked;
        } else {
            EXPECT_EQ(e, nullptr) << c.asked;
        }
    }
}

}  // namespace
}  // namespace vex::platform
