// The array declaration: a block at the arena top with its bounds header.
#include <cmath>
#include <cstring>

#include "runtime/core/core_statements.h"
#include "runtime/core/errors.h"
#include "runtime/core/operands.h"
#include "runtime/core/variables.h"

namespace vex {

// The block holds 3 header bytes for each dimension, then the elements. Bounds 10 and 5 with
// 4-byte elements need 11 * 6 * 4 + 6 = 270 bytes.
void stmt_dim(Runtime& rt) {
    const Operand op = read_operand(rt);
    const unsigned dims = read_byte(rt);
    ArrayDescriptor& d = array_descriptor(rt, op.kind, op.index);
    d.type = op.kind;

    float bounds[256];
    double count = 1;
    for (unsigned k = 0; k < dims; ++k) {
        bounds[k] = static_cast<float>(arg_real(rt));
        // The count is kept as a 32-bit integer after each dimension.
        count = std::trunc(count * (static_cast<double>(bounds[k]) + 1));
        if (count < 0 || count > 65535.0 * 65535.0) count = -1;
        // A count of -1 marks a size out of range. Later bounds stay unread, and the size check
        // below turns the mark into error 524.
        if (count < 0) break;
    }
    const int64_t size = count < 0 ? -1 : static_cast<int64_t>(count) * element_size(op.kind) + 3 * static_cast<int64_t>(dims);
    d.start = rt.arena_top;
    d.dims = static_cast<uint16_t>(dims);
    const int64_t top = static_cast<int64_t>(rt.arena_top) + size;
    // The last 10 bytes of the arena are kept free.
    if (size < 0 || top > static_cast<int64_t>(rt.arena.size()) - 10) {
        runtime_error(rt, 524);
    }
    rt.arena_top = static_cast<uint32_t>(top);
    d.end = rt.arena_top;
    std::memset(&rt.arena[d.start], 0, d.end - d.start);
    for (unsigned k = 0; k < dims; ++k) {
        const int32_t bound = real_to_int32(bounds[k]);
        // A bound is stored as a zero byte and then 16 bits, high byte first: 300 gives 0, 1, 44.
        rt.arena[d.start + 3 * k] = 0;
        rt.arena[d.start + 3 * k + 1] = static_cast<uint8_t>(bound >> 8);
        rt.arena[d.start + 3 * k + 2] = static_cast<uint8_t>(bound);
    }
}

}  // namespace vex
