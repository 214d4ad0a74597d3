// Runs fixed reading programs over arbitrary file contents: line input, item
// input and random records over whatever bytes a damaged data file holds. The
// first byte chooses the reader (lines, items, or records of one of four
// lengths); the rest is the file.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/machine.h"
#include "runtime/core/entry.h"
#include "tools/vexasm/assembler.h"

namespace {

// Each reads DATA.TXT to its end (or to an error, trapped or not).
const char* const kReaders[] = {
    R"(.real err=0
.int end
.string line acc
    trap #5
    open #"DATA.TXT", #1, #0, 2, 0, 0x40
    channel #1
top:
    let eof(#1), i:end
    jifv {ti0 = eq.i i:end, #0} ti0, done
    flineinput s:line
    let {ts0 = add s:acc, s:line} ts0, s:acc
    jmp top
done:
    close #1
    end
)",
    R"(.real err=0
.real x
.int k end
.string item
    trap #5
    open #"DATA.TXT", #1, #0, 2, 0, 0x40
    channel #1
top:
    let eof(#1), i:end
    jifv {ti0 = eq.i i:end, #0} ti0, done
    finput r:x
    finput i:k
    finput s:item
    jmp top
done:
    close #1
    end
)",
    R"(.real err=0
.int n end
.string a b
    trap #5
    open #"DATA.TXT", #1, #@LEN@, 1, 0, 0x40
    channel #1
    field #3, s:a
    field.next #5, s:b
    let #1, i:n
top:
    get #1, i:n
    let eof(#1), i:end
    jifv {ti0 = eq.i i:end, #0} ti0, done
    let {ti0 = add.i i:n, #1} ti0, i:n
    jmp top
done:
    letfield #"xyz", s:a
    put #1, #1
    close #1
    end
)",
};

// Holds what the runs share: six assembled readers and the scratch folder that becomes their
// drive. The order of images gives the first input byte its meaning, so adding or moving a source
// changes what saved inputs test.
struct Readers {
    std::vector<std::string> images;
    std::string dir;
    Readers() {
        std::vector<std::string> sources(kReaders, kReaders + 2);
        for (const char* length : {"1", "8", "30", "512"}) {
            std::string records = kReaders[2];
            // Edits a fresh copy of the third source on each pass, so #@LEN@ becomes #1, #8, #30
            // or #512; the 5 is the length of the marker.
            records.replace(records.find("@LEN@"), 5, length);
            sources.push_back(records);
        }
        for (const std::string& source : sources) {
            std::vector<vex::vexasm::Diagnostic> diagnostics;
            images.push_back(vex::vexasm::assemble(source, {}, diagnostics));
            // The sources are fixed, so a diagnostic here is not the doing of a fuzz input.
            if (!diagnostics.empty()) {
                std::fprintf(stderr, "%s\n", vex::vexasm::format_diagnostic(diagnostics[0]).c_str());
                std::abort();
            }
        }
        char templ[] = "/tmp/vex-fuzz-files-XXXXXX";
        // mkdtemp writes the final name over the X's, so templ has to be a writable array.
        if (!mkdtemp(templ)) std::abort();
        dir = templ;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Readers readers;
    // There is no byte to choose a reader with, and size - 1 below would wrap round.
    if (size == 0) return 0;
    // With six images a first byte of 9 gives 9 % 6 = 3, the record reader of length 8.
    const size_t which = data[0] % readers.images.size();
    const std::string& image = readers.images[which];
    const std::string path = readers.dir + "/DATA.TXT";
    // Mode wb empties the file, so what the record reader's put left behind does not reach the
    // next input.
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    std::fwrite(data + 1, 1, size - 1, f);
    std::fclose(f);

    vex::platform::Machine machine;
    machine.stdio = std::make_unique<vex::platform::MemoryStdio>("x");
    vex::platform::DosOptions options;
    options.drive_dirs[2] = readers.dir;
    std::string problem;
    if (!machine.dos.configure(options, problem)) std::abort();
    // The limit of 20000 statements ends a reader whose loop never sees the end of the file.
    vex::Runtime rt(machine, vex::RunOptions{20000, false});
    vex::run_program_bytes(rt, image, std::string());
    return 0;
}
