/*
 * Runs one function call met in an expression: a built-in through its table handler, a user
 * function through call_user_function, and an error for other codes. Handlers get rt and can
 * evaluate nested calls, so depth is counted.
 */
#include "runtime/core/function_call.h"

#include <string>

#include "runtime/core/error_table.h"
#include "runtime/core/errors.h"
#include "runtime/core/function_table.h"

namespace vex {

double call_function(Runtime& rt, uint16_t code, StrBuf* out) {
    // Arguments nest in prefix order; only damaged code nests deeply.
    struct Guard {
        Runtime& rt;
        explicit Guard(Runtime& r) : rt(r) {
            if (++rt.nesting > 200) runtime_error(rt, kErrNestingTooDeep);
        }
        ~Guard() { --rt.nesting; }
    } guard(rt);

    StrBuf scratch;
    // A string function called for its number alone still needs somewhere to write its text.
    if (!out && is_string_function_code(code)) out = &scratch;

    if (const FunctionInfo* fn = builtin_function(code)) {
        if (!fn->handler) not_supported(rt, std::string("function ") + fn->name + " (code " + std::to_string(code) + ")");
        const double value = fn->handler(rt, out);
        // Built-ins give single-precision results; these two give a double.
        if (code == 35 || code == 43) return value;
        // For example, 0.1 comes back as about 0.100000001490116.
        return static_cast<double>(static_cast<float>(value));
    }
    if (is_user_function_code(code)) return call_user_function(rt, code, out);
    runtime_error(rt, kErrNotAFunction, "function code " + std::to_string(code) + " is not a function");
}

}  // namespace vex
