/*
 * Checks directory searches: which names a pattern and an attribute mask return, in what order,
 * and what a running search sees when the folder changes. A search is begun by find_first and
 * continued by find_next on the same FindState, until a result other than kNone ends it. The
 * fixture fills drive C with names in mixed case, a dot file, a name too long for DOS and a
 * folder.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/dos/dos.h"
#include "support/test_support.h"

namespace vex::platform {
namespace {

struct FindFixture : ::testing::Test {
    std::string dir = test::make_temp_dir();
    Dos dos;
    void SetUp() override {
        DosOptions o;
        o.drive_dirs[2] = dir;
        std::string problem;
        ASSERT_TRUE(dos.configure(o, problem));
        for (const char* f : {"b.txt", "A.TXT", "c.dat", "noext", ".hidden.txt", "Long Name.txt"}) {
            test::write_file(dir + "/" + f, "12345");
        }
        mkdir((dir + "/Sub").c_str(), 0777);
        test::write_file(dir + "/Sub/inner.txt", "");
    }
    std::string all(const char* pattern, uint8_t mask) {
        FindState state;
        FoundEntry e;
        std::string out;
        for (DosError r = dos.find_first(pattern, mask, state, e); r == DosError::kNone; r = dos.find_next(state, e)) {
            // Attributes come out in decimal: 32 is a plain file, 34 a hidden one (32 + 2), 16 a
            // directory.
            out += e.name + ":" + std::to_string(e.attr) + " ";
        }
        return out;
    }
};

TEST_F(FindFixture, PatternsAndMasks) {
    EXPECT_EQ(all("*.*", 0), "A.TXT:32 B.TXT:32 C.DAT:32 LO~G938B.TXT:32 NOEXT:32 ");
    EXPECT_EQ(all("*.TXT", 0x02), "A.TXT:32 B.TXT:32 HI~RI78K.TXT:34 LO~G938B.TXT:32 ");
    EXPECT_EQ(all("*.*", 0x10), "A.TXT:32 B.TXT:32 C.DAT:32 LO~G938B.TXT:32 NOEXT:32 SUB:16 ");
    // A pattern without a dot matches only names without an extension, so I* below does not find
    // INNER.TXT.
    EXPECT_EQ(all("*", 0x10), "NOEXT:32 SUB:16 ");
    EXPECT_EQ(all("SUB\\*.*", 0x10), ".:16 ..:16 INNER.TXT:32 ");
    EXPECT_EQ(all("c:/sub/I*", 0), "");
    EXPECT_EQ(all("C:\\SUB\\I*.*", 0), "INNER.TXT:32 ");
    EXPECT_EQ(all("*.*", 0x08), "");
    EXPECT_EQ(all("NOPE\\*.*", 0x10), "");
    EXPECT_EQ(all("", 0x10), "");
}

TEST_F(FindFixture, SearchReadsTheFolderOnceAndEndsForGood) {
    FindState state;
    FoundEntry e;
    ASSERT_EQ(dos.find_first("*.TXT", 0, state, e), DosError::kNone);
    EXPECT_EQ(e.name, "A.TXT");
    EXPECT_EQ(e.size, 5u);
    // The names were read when the search began: a file made since is the
    // next search's, one deleted since is skipped, and a file's attributes
    // are as they are when it is returned.
    test::write_file(dir + "/aa.txt", "");
    ASSERT_EQ(remove((dir + "/b.txt").c_str()), 0);
    chmod((dir + "/Long Name.txt").c_str(), 0444);
    ASSERT_EQ(dos.find_next(state, e), DosError::kNone);
    // 0x21 is 0x20 plus the read-only bit 0x01 that the chmod just brought about.
    EXPECT_EQ(e.attr, 0x21);
    EXPECT_EQ(e.name, "LO~G938B.TXT");
    EXPECT_EQ(dos.find_next(state, e), DosError::kNoMoreFiles);
    EXPECT_EQ(dos.find_next(state, e), DosError::kNoMoreFiles);
    FindState fresh;
    // A state that no find_first has filled answers like a finished search.
    EXPECT_EQ(dos.find_next(fresh, e), DosError::kNoMoreFiles);
}

}  // namespace
}  // namespace vex::platform
