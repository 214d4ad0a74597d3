// The printer file, when it lies on a drive, is reached like the program's
// own files: a folder or the file itself turned into a link is refused.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/machine.h"
#include "support/test_support.h"

namespace vex::platform {
namespace {

// Each case starts with new folders, because the cases aim at the same file names and a file left
// by one would falsify the next.
TEST(PrinterFile, OnADriveNoLinkIsFollowed) {
    const struct {
        const char* what;
        const char* target;  // below the drive's folder
        bool reaches_outside;
    } cases[] = {
        {"a plain file on the drive", "sub/LPT1.TXT", false},
        {"its folder swapped for a link", "gone/LPT1.TXT", true},
        {"the file itself a link", "sub/link.txt", true},
        {"a path that climbs out and back in", "sub/../sub/./LPT1.TXT", false},
    };
    for (const auto& k : cases) {
        const std::string c = test::make_temp_dir(), outside = test::make_temp_dir();
        mkdir((c + "/sub").c_str(), 0777);
        ASSERT_EQ(symlink(outside.c_str(), (c + "/gone").c_str()), 0);
        // The target does not exist yet, so a write that followed this link would create it.
        ASSERT_EQ(symlink((outside + "/LPT1.TXT").c_str(), (c + "/sub/link.txt").c_str()), 0);
        Machine m;
        DosOptions o;
        o.drive_dirs[2] = c;
        std::string problem;
        ASSERT_TRUE(m.dos.configure(o, problem)) << problem;
        m.printer.set_target(c + "/" + k.target);
        for (char ch : std::string("PRINTED\r\n")) m.printer.write(static_cast<uint8_t>(ch));
        m.printer.close();
        // Nothing here creates this file beforehand, so its mere presence would show that a link
        // was followed.
        EXPECT_NE(access((outside + "/LPT1.TXT").c_str(), F_OK), 0) << k.what;
        EXPECT_EQ(m.printer.failed(), k.reaches_outside) << k.what;
        // Both remaining targets come down to sub/LPT1.TXT, since the climbing path returns to the
        // same folder.
        if (!k.reaches_outside) {
            EXPECT_EQ(test::read_file(c + "/sub/LPT1.TXT"), "PRINTED\r\n") << k.what;
        }
    }
}

// The counterpart of the test above: the target lies below no mapped folder, so the link on its
// way is followed as in any host path, and the bytes must arrive in the folder it points to.
TEST(PrinterFile, OffTheDrivesAsTheHostPathSays) {
    const std::string c = test::make_temp_dir(), elsewhere = test::make_temp_dir();
    const std::string real = test::make_temp_dir();
    ASSERT_EQ(symlink(real.c_str(), (elsewhere + "/via").c_str()), 0);
    Machine m;
    DosOptions o;
    o.drive_dirs[2] = c;
    std::string problem;
    ASSERT_TRUE(m.dos.configure(o, problem)) << problem;
    m.printer.set_target(elsewhere + "/via/out.prn");  // the user's own link is theirs to use
    for (char ch : std::string("A\r\n")) m.printer.write(static_cast<uint8_t>(ch));
    m.printer.close();
    EXPECT_FALSE(m.printer.failed());
    EXPECT_EQ(test::read_file(real + "/out.prn"), "A\r\n");
}

}  // namespace
}  // namespace vex::platform
