/*
 * Gives the runtime a callback that prints a statement's position and text, and keeps the prepared
 * texts until the runtime's generation number changes.
 */
#include "host/trace.h"

#include <cstdio>
#include <memory>
#include <string>

#include "tools/disasm/lister.h"

namespace vex::host {
namespace {

// The statement texts of the file that is running; made again after a chain.
struct TraceState {
    std::shared_ptr<const disasm::StatementText> text;
    uint32_t generation = 0xFFFFFFFFu;

    void refresh(const Runtime& rt) {
        if (generation == rt.expressions.generation) return;
        generation = rt.expressions.generation;
        text = rt.file_bytes ? disasm::make_statement_text(rt.file_bytes->data(), rt.file_bytes->size()) : nullptr;
    }
};

}  // namespace

void install_trace(Runtime& rt) {
    // Shared, so copies of the callback use one cache.
    auto state = std::make_shared<TraceState>();
    rt.trace = [state](Runtime& r) {
        state->refresh(r);
        const std::string line =
            state->text ? disasm::statement_text(*state->text, r.statement_pc) : std::string("?");
        // A statement_pc of 42 is padded to five places; without file bytes its text is a question
        // mark.
        std::fprintf(stderr, "%5u: %s\n", r.statement_pc, line.c_str());
    };
}

}  // namespace vex::host
