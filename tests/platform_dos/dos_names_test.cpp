// 8.3 names, short aliases and the folder index.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>

#include "platform/dos/dos_folder_index.h"
#include "platform/dos/dos_names.h"
#include "support/test_support.h"

namespace vex::platform {
namespace {

// An empty expected value means the host name has no plain 8.3 form. Lengths count after
// conversion to code page 437, where é is the single byte 0x82, so seven of them fit the eight
// places before the dot although they take 14 bytes in UTF-8.
TEST(DosNames, PlainNamesOnlyForHostNamesThatFit83) {
    const struct {
        const char* host;
        const char* dos;
    } cases[] = {
        {"README.TXT", "README.TXT"},
        {"readme.txt", "README.TXT"},
        {"Data", "DATA"},
        {"ABCDEFGH.XYZ", "ABCDEFGH.XYZ"},
        {"abcdefghi.txt", ""},
        {"a.text", ""},
        {"two.dots.txt", ""},
        {"with space", ""},
        {".profile", ""},
        {"a+b.c", ""},
        {"trail.", ""},
        {"x_1$~.!", "X_1$~.!"},
        {"caf\xc3\xa9.txt", "CAF\x82.TXT"},
        {"snow\xe2\x98\x83", ""},                  // a character code page 437 lacks
        {"abcdefgh.t\xc3\xa9", "ABCDEFGH.T\x82"},  // the last bytes beyond ASCII
        {"\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9.txt",
         "\x82\x82\x82\x82\x82\x82\x82.TXT"},  // 18 bytes, 11 characters
    };
    for (const auto& c : cases) EXPECT_EQ(plain_dos_name(c.host), c.dos) << c.host;
}

TEST(DosNames, AliasesComeFromTheHostNameAlone) {
    // Fixed values: an alias a program saved in a file must name the same
    // file in the next run and the next build.
    EXPECT_EQ(short_alias("longfilename.text", 0), "LO~B3HFP.TEX");
    // The extension comes from the last dot, so GZ is kept and TAR is dropped.
    EXPECT_EQ(short_alias("my file.tar.gz", 0), "MY~L744R.GZ");
    // A leading dot starts no extension: BA comes from the letters after it and the alias ends
    // without a dot.
    EXPECT_EQ(short_alias(".bashrc", 0), "BA~WUI85");
    // The plus sign, which a plain name may not hold, becomes an underscore.
    EXPECT_EQ(short_alias("a+b,c.txt", 0), "A_~MQFGH.TXT");
    // With nothing but dots to draw on, one underscore stands before the tilde, so this alias has
    // seven characters instead of eight.
    EXPECT_EQ(short_alias("...", 0), "_~LP1UW");
    // The second argument numbers the attempt. A further attempt must give another name, or an
    // index could not step around an alias that is already taken.
    EXPECT_NE(short_alias("longfilename.text", 1), short_alias("longfilename.text", 0));
    // These two agree in their first letters and their extension, so the characters after the
    // tilde have to depend on the rest of the host name.
    EXPECT_NE(short_alias("longfilename.txt", 0), short_alias("longfilename2.txt", 0));
}

// A temporary folder of its own for each test, with the index read again from disk at each call,
// so files added or removed in between show up in the next result.
struct Listing {
    std::string dir = test::make_temp_dir();
    void touch(const std::string& name, const std::string& bytes = "x") { test::write_file(dir + "/" + name, bytes); }
    std::shared_ptr<const FolderIndex> index() {
        // An O_PATH descriptor names the folder but cannot be read from directly, so
        // read_folder_index has to reach the entries by way of it. The descriptor stays the
        // caller's and is closed before the index is used, so the index must not depend on it.
        const int fd = open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        auto i = read_folder_index(fd);
        close(fd);
        EXPECT_NE(i, nullptr);
        return i;
    }
    // Gives the entries in DOS order as "DOS=host " pairs. The space after each pair, the last
    // included, lets a test search for a pair and be sure the host name ends there.
    std::string names() {
        std::string s;
        const auto i = index();
        for (size_t k = 0; k < i->size(); ++k)
            s += std::string(i->in_dos_order(k).dos) + "=" + std::string(i->in_dos_order(k).host) + " ";
        return s;
    }
};

// Three hosts want README.TXT and a real file already bears the first alias of the long name, so
// both kinds of conflict occur in one folder.
TEST(DosNames, CaseCollisionsAndLongNamesGetStableAliases) {
    Listing l;
    l.touch("readme.txt");
    l.touch("README.TXT");
    l.touch("ReadMe.txt");
    l.touch("longfilename.txt");
    const std::string taken = short_alias("longfilename.txt", 0);
    l.touch(taken);  // a real 8.3 name the alias must not take
    const std::string first = l.names();
    EXPECT_NE(first.find(taken + "=" + taken + " "), std::string::npos) << first;
    // Attempt 0 belongs to the real file touched above, which keeps its own name, so the long name
    // moves on to attempt 1.
    EXPECT_NE(first.find(short_alias("longfilename.txt", 1) + "=longfilename.txt "), std::string::npos) << first;
    // The host spelled exactly like the DOS name owns it; the other two spellings fall back to
    // their aliases.
    EXPECT_NE(first.find("README.TXT=README.TXT "), std::string::npos) << first;
    EXPECT_NE(first.find(short_alias("ReadMe.txt", 0) + "=ReadMe.txt "), std::string::npos) << first;
    EXPECT_NE(first.find(short_alias("readme.txt", 0) + "=readme.txt "), std::string::npos) << first;
    EXPECT_EQ(l.names(), first);  // stable from one look to the next
}

// Records the DOS name of each host, changes the folder around them, and requires the hosts that
// remain to keep what they had.
TEST(DosNames, AliasesStayWhenTheFolderChanges) {
    Listing l;
    for (const char* n : {"invoice-2024-0002.txt", "invoice-2024-0003.txt", "customer list.dat"}) l.touch(n);
    std::map<std::string, std::string> before;
    const auto old_index = l.index();
    for (size_t k = 0; k < old_index->size(); ++k)
        before[std::string(old_index->in_dos_order(k).host)] = old_index->in_dos_order(k).dos;
    // Names that compete for the same short form come and go around them.
    l.touch("invoice-2024-0001.txt");
    // Differs from a listed host only in case, and is likewise too long for 8.3, so both need an
    // alias.
    l.touch("INVOICE-2024-0002.TXT");
    l.touch("customer list 2.dat");
    unlink((l.dir + "/invoice-2024-0003.txt").c_str());
    const auto new_index = l.index();
    for (size_t k = 0; k < new_index->size(); ++k) {
        const FolderName& n = new_index->in_dos_order(k);
        // Hosts added since the first look have no earlier name to compare and are passed over.
        if (const auto it = before.find(std::string(n.host)); it != before.end()) {
            EXPECT_EQ(n.dos, it->second) << n.host;
        }
    }
}

// Host names whose first alias candidates coincide (found by a search over
// such names; the candidates are fixed across builds, see above).
TEST(DosNames, NamesCompetingForAnAliasEachGetTheirOwn) {
    const std::vector<std::vector<std::string>> groups = {
        {"invoice 236137.txt", "invoice 286853.txt", "invoice 313931.txt"},
        {"invoice 63158.txt", "invoice 135990.txt"},
    };
    Listing l;
    for (const auto& g : groups) {
        for (const auto& h : g) l.touch(h);
    }
    // Shares the form of the names above but competes with none of them, so it must keep attempt
    // 0.
    l.touch("invoice 1.txt");
    // Reads the folder anew at each call and copies the names into strings, since the index is
    // released on return.
    const auto aliases = [&] {
        std::map<std::string, std::string> by_host;
        const auto i = l.index();
        for (size_t k = 0; k < i->size(); ++k) by_host[std::string(i->in_dos_order(k).host)] = i->in_dos_order(k).dos;
        return by_host;
    };
    const auto first = aliases();
    std::set<std::string> distinct;
    for (const auto& [host, dos] : first) distinct.insert(dos);
    EXPECT_EQ(distinct.size(), first.size());
    for (const auto& g : groups) {
        // Without a shared first candidate the checks below would show nothing about competing
        // names.
        ASSERT_EQ(short_alias(g[0], 0), short_alias(g[1], 0));  // the fixture still competes
        int kept_first = 0;
        for (const auto& h : g) {
            // Finds which attempt produced the alias in use; reaching 4 means that none of
            // attempts 0 to 3 did.
            int attempt = 0;
            while (attempt < 4 && short_alias(h, static_cast<unsigned>(attempt)) != first.at(h)) ++attempt;
            EXPECT_LT(attempt, 4) << h << " " << first.at(h);
            kept_first += attempt == 0;
        }
        // Exactly one member may hold the shared candidate: two would be a duplicate, and none
        // would mean it was given up needlessly. This also covers the third name of the first
        // group, which the check above leaves out.
        EXPECT_EQ(kept_first, 1) << g[0];
    }
    EXPECT_EQ(first.at("invoice 1.txt"), short_alias("invoice 1.txt", 0));
    // More names that compete with none of them change nothing.
    for (int n = 2; n < 30; ++n) l.touch("invoice " + std::to_string(n) + ".txt");
    const auto later = aliases();
    for (const auto& [host, dos] : first) EXPECT_EQ(later.at(host), dos) << host;
}

// A folder of hundreds of names is ordered another way than a small one:
// still every entry once, with its own DOS name, by the bytes of the DOS
// names, those alike in their first eight characters among them.
TEST(DosNames, LargeFolderListsEveryEntryOnceInDosOrder) {
    Listing l;
    std::set<std::string> hosts;
    const auto add = [&](const std::string& host) {
        l.touch(host);
        hosts.insert(host);
    };
    for (int n = 0; n < 400; ++n) add("invoice-" + std::to_string(n) + "-2024.txt");
    // Alike in their first eight bytes, so only what follows decides: no extension, then .A, .DAT,
    // .T, .TX, .TXT.
    for (const char* ext : {"", ".A", ".T", ".TX", ".TXT", ".DAT"}) add(std::string("ABCDEFGH") + ext);
    // Seven-letter names put the dot or the end at the eighth byte, and é becomes 0x82, which must
    // sort after ASCII and not before it as a signed char would.
    for (const char* host : {"abcdefg", "ABCDEFG.TXT", "caf\xc3\xa9.txt", "\xc3\xa9t\xc3\xa9.dat", "Zz.txt", "ZZ.TXT"})
        add(host);
    const auto i = l.index();
    ASSERT_EQ(i->size(), hosts.size());
    std::vector<std::string> listed;
    std::set<std::string> seen;
    for (size_t k = 0; k < i->size(); ++k) {
        const FolderName& n = i->in_dos_order(k);
        const std::string dos(n.dos), host(n.host);
        listed.push_back(dos);
        seen.insert(host);
        bool its_own = dos == plain_dos_name(host) && host != "Zz.txt";  // ZZ.TXT owns that one
        for (unsigned attempt = 0; attempt < 4 && !its_own; ++attempt) its_own = dos == short_alias(host, attempt);
        EXPECT_TRUE(its_own) << dos << "=" << host;
    }
    // Together with the equal sizes checked above, this proves that no host is missing or listed
    // twice.
    EXPECT_EQ(seen, hosts);
    std::vector<std::string> ordered = listed;
    std::sort(ordered.begin(), ordered.end());  // bytes compared as unsigned
    EXPECT_EQ(listed, ordered);
    EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()).size(), listed.size());
}

// A link is left out whether it leads outside, to a file of the same folder or nowhere, while a
// pipe is listed although it is neither file nor directory.
TEST(DosNames, LinksAreNotListed) {
    Listing l;
    const std::string outside = test::make_temp_dir();
    test::write_file(outside + "/secret", "s");
    l.touch("inside.txt");
    mkdir((l.dir + "/Sub").c_str(), 0777);
    mkfifo((l.dir + "/pipe").c_str(), 0666);
    ASSERT_EQ(symlink((outside + "/secret").c_str(), (l.dir + "/out").c_str()), 0);
    ASSERT_EQ(symlink("inside.txt", (l.dir + "/in").c_str()), 0);
    ASSERT_EQ(symlink("nowhere", (l.dir + "/dangling").c_str()), 0);
    EXPECT_EQ(l.names(), "INSIDE.TXT=inside.txt PIPE=pipe SUB=Sub ");
    const auto i = l.index();
    EXPECT_TRUE(i->find("SUB")->directory);
    EXPECT_TRUE(i->find("INSIDE.TXT")->regular);
    EXPECT_FALSE(i->find("PIPE")->regular || i->find("PIPE")->directory);
}

// The bits add up: a regular file gives 0x20, a folder 0x10, a pipe 0x04, a leading dot adds 0x02
// and the lack of any write bit 0x01. So .hidden gives 0x20 + 0x02 = 0x22.
TEST(DosNames, AttributesFromThePermissionBits) {
    const struct {
        const char* host;
        unsigned mode;
        uint8_t attr;
    } cases[] = {
        {"plain.txt", S_IFREG | 0644, 0x20}, {"locked.txt", S_IFREG | 0444, 0x21}, {".hidden", S_IFREG | 0600, 0x22},
        {"sub", S_IFDIR | 0755, 0x10},       {"ro", S_IFDIR | 0555, 0x11},         {"pipe", S_IFIFO | 0666, 0x04},
        {"group.txt", S_IFREG | 0464, 0x20},  // any write bit: not read-only
    };
    for (const auto& c : cases) EXPECT_EQ(dos_attributes(c.host, c.mode), c.attr) << c.host;
}

// A look-up accepts the DOS name or the host name in any case, but it needs the whole name, and
// wildcards are not expanded. A null host in the table means nothing may be found.
TEST(DosNames, LookUpByDosNameOrAnyCase) {
    Listing l;
    l.touch("Report.Final.doc");
    l.touch("notes.txt");
    const auto i = l.index();
    const std::string alias = short_alias("Report.Final.doc", 0);
    std::string lower_alias = alias;
    // tolower is undefined for negative values, hence the cast to unsigned char first.
    for (char& c : lower_alias) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const struct {
        std::string asked;
        const char* host;
    } cases[] = {
        {"NOTES.TXT", "notes.txt"},
        {"NoTeS.tXt", "notes.txt"},
        {"NOTES", nullptr},
        {alias, "Report.Final.doc"},
        {lower_alias, "Report.Final.doc"},
        {"report.final.DOC", "Report.Final.doc"},
        {"*.TXT", nullptr},
        {"NOTES.TX?", nullptr},
    };
    for (const auto& c : cases) {
        const FolderName* e = i->find(c.asked);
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
