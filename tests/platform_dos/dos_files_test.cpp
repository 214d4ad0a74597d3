// File handles: translation, share modes and region locks (also between two
// processes), and write failures that must be reported.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <memory>

#include "platform/dos/dos.h"
#include "support/test_support.h"

namespace vex::platform {
namespace {

struct FilesFixture : ::testing::Test {
    std::string dir = test::make_temp_dir();
    Dos dos;
    void SetUp() override {
        DosOptions o;
        o.drive_dirs[2] = dir;
        std::string problem;
        ASSERT_TRUE(dos.configure(o, problem));
    }
    // Gives the handle, or the DOS error number negated, so one int tells both: -2 is a missing
    // file, -32 a sharing violation. Tests take a value above 0 as an opened handle.
    int open(const char* name, uint16_t flags, uint8_t share = kShareDenyNone) {
        int h = -1;
        const DosError e = dos.open(name, flags, share, h);
        return e == DosError::kNone ? h : -static_cast<int>(e);
    }
    // Runs `body` in a child process that holds its state until told to end;
    // returns a function that ends it.
    struct Child {
        pid_t pid;
        // Write end of the pipe the child is blocked on; owned here and closed by the destructor.
        int go;
        // One byte lets the child go on to its exit; if it can't be sent, the child is killed.
        // Waiting for the child means its opens and locks are gone by the time the scope that
        // holds the Child ends.
        ~Child() {
            if (write(go, "x", 1) != 1) kill(pid, SIGKILL);
            close(go);
            waitpid(pid, nullptr, 0);
        }
    };
    std::unique_ptr<Child> in_child(const std::function<bool(Dos&)>& body) {
        int ready[2], go[2];
        EXPECT_EQ(pipe(ready), 0);
        EXPECT_EQ(pipe(go), 0);
        const pid_t pid = fork();
        if (pid == 0) {
            // The child opens through a Dos of its own, as a second program would; it lives until
            // _exit, so its handles stay open while the child waits.
            Dos other;
            DosOptions o;
            o.drive_dirs[2] = dir;
            std::string problem;
            other.configure(o, problem);
            // The body runs before the byte is sent, so once the parent has read it the child's
            // opens and locks are in place.
            const char ok = body(other) ? 'y' : 'n';
            (void)!write(ready[1], &ok, 1);
            char c;
            (void)!read(go[0], &c, 1);
            _exit(0);
        }
        char ok = 0;
        EXPECT_EQ(read(ready[0], &ok, 1), 1);
        EXPECT_EQ(ok, 'y');
        close(ready[0]);
        close(ready[1]);
        close(go[0]);
        return std::unique_ptr<Child>(new Child{pid, go[1]});
    }
};

TEST_F(FilesFixture, TextHandlesWriteCrLfBinaryHandlesBytesAsGiven) {
    const int t = open("T.TXT", kOpenWrite | kOpenCreate | kOpenTruncate | kOpenText);
    ASSERT_GT(t, 0);
    ASSERT_EQ(dos.files.write(t, reinterpret_cast<const uint8_t*>("a\nb\r\n"), 5), DosError::kNone);
    uint32_t pos = 0;
    ASSERT_EQ(dos.files.tell(t, pos), DosError::kNone);
    // The 5 bytes became 7: both line feeds gained a carriage return, even the one that had one
    // already, and the position counts the translated bytes.
    EXPECT_EQ(pos, 7u);
    ASSERT_EQ(dos.files.close(t), DosError::kNone);
    EXPECT_EQ(test::read_file(dir + "/T.TXT"), "a\r\nb\r\r\n");

    const int b = open("B.BIN", kOpenReadWrite | kOpenCreate | kOpenBinary);
    ASSERT_GT(b, 0);
    // The literal is split because c is a hex digit and would otherwise be read as part of the
    // escape before it.
    ASSERT_EQ(dos.files.write(b, reinterpret_cast<const uint8_t*>("a\nb\x1a" "c"), 5), DosError::kNone);
    ASSERT_EQ(dos.files.seek(b, 1, SeekFrom::kStart, pos), DosError::kNone);
    uint8_t buf[8];
    uint32_t got = 0;
    ASSERT_EQ(dos.files.read(b, buf, 8, got), DosError::kNone);
    // Four bytes are left from offset 1, and 0x1A is plain data to a binary handle.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), got), "\nb\x1a" "c");
    bool end = false;
    ASSERT_EQ(dos.files.at_end(b, end), DosError::kNone);
    EXPECT_TRUE(end);
    dos.files.close(b);

    // Text reading drops the carriage return of a CR LF pair, keeps a lone one and stops at 0x1A,
    // here at offset 6.
    test::write_file(dir + "/IN.TXT", "x\r\ny\rz\x1arest");
    const int r = open("IN.TXT", kOpenRead | kOpenText);
    ASSERT_EQ(dos.files.read(r, buf, 8, got), DosError::kNone);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), got), "x\ny\rz");
    ASSERT_EQ(dos.files.tell(r, pos), DosError::kNone);
    EXPECT_EQ(pos, 6u);  // on the end marker
}

// Gathered output of a text handle in pieces of every size, with line ends
// at the start, the end and across each 4 KB drain.
TEST_F(FilesFixture, GatheredTextOutputInPiecesOfAnySize) {
    std::string source, expected;
    for (int i = 0; source.size() < 30000; ++i) {
        const int len = 1 + (i * 37) % 301;
        for (int j = 0; j < len; ++j) source += (j % 13 == (i % 7)) || j == len - 1 || j == 0 ? '\n' : char('a' + j % 26);
    }
    for (const char ch : source) expected += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
    for (const bool text : {true, false}) {
        const int h = open("G.TXT", kOpenWrite | kOpenCreate | kOpenTruncate | (text ? kOpenText : kOpenBinary));
        ASSERT_GT(h, 0);
        size_t at = 0;
        for (int i = 0; at < source.size(); ++i) {
            // Piece lengths go 1, 54, 107 and so on, so their edges shift against the 4 KB drains;
            // the last is cut to what is left.
            const size_t len = std::min<size_t>(source.size() - at, 1 + (i * 53) % 4500);
            ASSERT_EQ(dos.files.write(h, reinterpret_cast<const uint8_t*>(source.data() + at), static_cast<uint32_t>(len)),
                      DosError::kNone);
            at += len;
        }
        ASSERT_EQ(dos.files.close(h), DosError::kNone);
        EXPECT_EQ(test::read_file(dir + "/G.TXT"), text ? expected : source) << text;
    }
}

TEST_F(FilesFixture, ReadOnlyHandlesReadAheadWithoutMovingThePosition) {
    test::write_file(dir + "/R.DAT", "0123456789");
    const int h = open("R.DAT", kOpenRead | kOpenBinary);
    ASSERT_GT(h, 0);
    uint8_t b[16];
    uint32_t got = 0, pos = 0;
    bool end = true;
    ASSERT_EQ(dos.files.read(h, b, 1, got), DosError::kNone);
    ASSERT_EQ(dos.files.tell(h, pos), DosError::kNone);
    EXPECT_EQ(pos, 1u);
    // Counted from the program's position, not from where the host file stands after reading
    // ahead: 1 + 2 = 3.
    ASSERT_EQ(dos.files.seek(h, 2, SeekFrom::kCurrent, pos), DosError::kNone);
    EXPECT_EQ(pos, 3u);
    ASSERT_EQ(dos.files.read(h, b, 7, got), DosError::kNone);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(b), got), "3456789");
    ASSERT_EQ(dos.files.at_end(h, end), DosError::kNone);
    EXPECT_TRUE(end);
    // Another writer appends: the reader sees it at once.
    const int w = open("R.DAT", kOpenReadWrite);
    ASSERT_EQ(dos.files.seek(w, 0, SeekFrom::kEnd, pos), DosError::kNone);
    ASSERT_EQ(dos.files.write(w, reinterpret_cast<const uint8_t*>("AB"), 2), DosError::kNone);
    ASSERT_EQ(dos.files.at_end(h, end), DosError::kNone);
    // The end seen before must not be remembered: the file is now 12 bytes long and the reader
    // stands at 10.
    EXPECT_FALSE(end);
    ASSERT_EQ(dos.files.read(h, b, 16, got), DosError::kNone);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(b), got), "AB");
}

TEST_F(FilesFixture, OpenErrors) {
    EXPECT_EQ(open("MISSING.TXT", kOpenRead), -2);
    EXPECT_EQ(open("NODIR\\X.TXT", kOpenWrite | kOpenCreate), -3);
    EXPECT_EQ(open("X.TXT", 3 | kOpenCreate), -12);  // invalid access code
    EXPECT_EQ(open("X.TXT", kOpenWrite | kOpenCreate, 0x50), -12);
    mkdir((dir + "/SUB").c_str(), 0777);
    EXPECT_EQ(open("SUB", kOpenRead), -5);
    // Nobody has the FIFO open for writing, so a plain blocking open for reading would hang the
    // test here.
    mkfifo((dir + "/FIFO").c_str(), 0666);
    EXPECT_EQ(open("FIFO", kOpenRead), -5);  // refused, not waited on
    test::write_file(dir + "/RO.TXT", "r");
    chmod((dir + "/RO.TXT").c_str(), 0444);
    // Refused for whoever runs, root included: the permission bits decide.
    EXPECT_EQ(open("RO.TXT", kOpenWrite), -5);
    EXPECT_EQ(open("RO.TXT", kOpenReadWrite), -5);
    EXPECT_EQ(open("RO.TXT", kOpenWrite | kOpenCreate | kOpenTruncate), -5);
    EXPECT_EQ(test::read_file(dir + "/RO.TXT"), "r");
    // The opens above all failed and these are not closed, so the loop fills the whole table and
    // ends at the first refusal.
    int opened = 0;
    while (open("MANY.TXT", kOpenRead | kOpenCreate) > 0) ++opened;
    EXPECT_EQ(opened, FileTable::kMaxHandles);
}

TEST_F(FilesFixture, ShareModesBetweenHandlesOfOneProgram) {
    test::write_file(dir + "/S.DAT", "data");
    // A second open passes only if the first's share mode allows its access and its own share mode
    // allows the access the first already has. In the third row the first denies writing and the
    // second wants to write, so it is refused.
    const struct { uint8_t first_share; uint16_t first_access; uint8_t second_share; uint16_t second_access; bool ok; } cases[] = {
        {kShareDenyNone, kOpenReadWrite, kShareDenyNone, kOpenReadWrite, true},
        {kShareDenyWrite, kOpenRead, kShareDenyNone, kOpenRead, true},
        {kShareDenyWrite, kOpenRead, kShareDenyNone, kOpenWrite, false},
        {kShareDenyRead, kOpenWrite, kShareDenyNone, kOpenRead, false},
        {kShareDenyReadWrite, kOpenRead, kShareDenyNone, kOpenRead, false},
        {kShareDenyNone, kOpenWrite, kShareDenyWrite, kOpenRead, false},  // the second denies what the first does
        {kShareDenyNone, kOpenRead, kShareDenyRead, kOpenWrite, false},
        {kShareDenyNone, kOpenRead, kShareDenyWrite, kOpenRead, true},
    };
    for (const auto& c : cases) {
        const int a = open("S.DAT", c.first_access, c.first_share);
        ASSERT_GT(a, 0);
        // The other spelling names the same file, so the check has to be on the file and not on
        // the name as given.
        const int b = open("s.dat", c.second_access, c.second_share);
        EXPECT_EQ(b > 0, c.ok) << int(c.first_share) << " " << c.first_access << " / " << int(c.second_share) << " "
                               << c.second_access;
        if (!c.ok) {
            EXPECT_EQ(b, -32);
        }
        if (b > 0) dos.files.close(b);
        dos.files.close(a);
    }
    // Truncation waits for the share check: a refused open leaves the data.
    const int keep = open("S.DAT", kOpenRead, kShareDenyWrite);
    EXPECT_EQ(open("S.DAT", kOpenWrite | kOpenCreate | kOpenTruncate), -32);
    EXPECT_EQ(test::read_file(dir + "/S.DAT"), "data");
    dos.files.close(keep);
}

TEST_F(FilesFixture, ShareModesAndLocksReachAnotherProcess) {
    test::write_file(dir + "/SHARED.DAT", std::string(1000, 'x'));
    {
        auto child = in_child([](Dos& other) {
            int h = -1;
            return other.open("SHARED.DAT", kOpenRead, kShareDenyWrite, h) == DosError::kNone;
        });
        EXPECT_EQ(open("SHARED.DAT", kOpenReadWrite), -32);
        const int r = open("SHARED.DAT", kOpenRead);
        EXPECT_GT(r, 0);
        dos.files.close(r);
    }
    // The child has ended and its open with it.
    const int h = open("SHARED.DAT", kOpenReadWrite);
    ASSERT_GT(h, 0);
    {
        auto child = in_child([](Dos& other) {
            int oh = -1;
            return other.open("SHARED.DAT", kOpenReadWrite, kShareDenyNone, oh) == DosError::kNone &&
                   other.files.lock(oh, 200, 300, false) == DosError::kNone;
        });
        // The child holds 200 to 499. Offset 499 is its last byte, and 100 with length 101 reaches
        // 200, its first; the ranges from 500 and up to 99 only touch the region and are granted.
        EXPECT_EQ(dos.files.lock(h, 499, 1, false), DosError::kLockViolation);
        EXPECT_EQ(dos.files.lock(h, 100, 101, false), DosError::kLockViolation);
        EXPECT_EQ(dos.files.lock(h, 500, 10, false), DosError::kNone);
        EXPECT_EQ(dos.files.lock(h, 0, 100, false), DosError::kNone);
    }
    // Free now that the child has ended, and next to this handle's own locks on 0..99 and 500..509
    // without overlapping them.
    EXPECT_EQ(dos.files.lock(h, 200, 300, false), DosError::kNone);
    EXPECT_EQ(dos.files.lock(h, 250, 1, false), DosError::kLockViolation);  // DOS refuses even its own handle
    EXPECT_EQ(dos.files.lock(h, 200, 299, true), DosError::kLockViolation);  // not the region as locked
    // With true the call unlocks; the exact region goes through once, and a second try finds no
    // such lock.
    EXPECT_EQ(dos.files.lock(h, 200, 300, true), DosError::kNone);
    EXPECT_EQ(dos.files.lock(h, 200, 300, true), DosError::kLockViolation);
}

TEST_F(FilesFixture, RefusedWritesAreReported) {
    // A file size limit stands in for a full disk: the host refuses the write.
    const pid_t pid = fork();
    // The limit applies to a whole process, so a child takes it and answers by exit code: 1, 2 and
    // 4 are failed checks, 10 and 11 opens that did not work, 0 is success.
    if (pid == 0) {
        // Without this the signal sent on passing the limit would end the child before the write
        // could return an error.
        signal(SIGXFSZ, SIG_IGN);
        rlimit lim{100, 100};
        setrlimit(RLIMIT_FSIZE, &lim);
        int code = 0;
        const std::string block(5000, 'z');
        const auto* bytes = reinterpret_cast<const uint8_t*>(block.data());
        int w = -1, rw = -1;
        if (dos.open("FULL.TXT", kOpenWrite | kOpenCreate | kOpenText, kShareDenyNone, w) != DosError::kNone) _exit(10);
        // Gathered output: the failure shows on a later write or on close.
        DosError e = dos.files.write(w, bytes, 50);
        if (e != DosError::kNone) code |= 1;
        e = dos.files.write(w, bytes, 5000);
        // Either report will do; close is tried only when the write did not already give disk
        // full.
        if (e != DosError::kDiskFull && dos.files.close(w) != DosError::kDiskFull) code |= 2;
        if (dos.open("FULL.BIN", kOpenReadWrite | kOpenCreate, kShareDenyNone, rw) != DosError::kNone) _exit(11);
        // There is no second chance at close for a read-write handle: the write itself has to
        // report the failure.
        if (dos.files.write(rw, bytes, 5000) != DosError::kDiskFull) code |= 4;
        _exit(code);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace vex::platform
