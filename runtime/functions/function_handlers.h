// Every handler of the built-in functions family, for the function-code
// and opcode tables.
#pragma once
#include "runtime/functions/bitmap_info.h"
#include "runtime/functions/conversions.h"
#include "runtime/functions/datetime.h"
#include "runtime/functions/numeric.h"
#include "runtime/functions/random.h"
#include "runtime/functions/string_functions.h"
#include "runtime/functions/system.h"
