// libFuzzer target for the lister: any bytes, as a whole file and as a bare
// image. The listing of a bare image must assemble back to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/disasm/lister.h"
#include "tools/vexasm/assembler.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string file_listing = vex::disasm::list_program(data, size);
    if (file_listing.empty()) std::abort();

    const std::string listing = vex::disasm::list_image(data, size);
    std::vector<vex::vexasm::Diagnostic> diagnostics;
    vex::vexasm::AssembleOptions options;
    options.image_only = true;
    const std::string back = vex::vexasm::assemble(listing, options, diagnostics);
    if (!diagnostics.empty() || back != std::string(reinterpret_cast<const char*>(data), size)) std::abort();
    return 0;
}
