// Statement handlers and built-in functions of the file channels and the
// DOS statements, as the opcode and function tables call them.
#pragma once

namespace vex {

// Declares handlers that receive nothing but the runtime: those for channels and DOS statements
// read their operands from it themselves, in a fixed order, and raise failures through
// runtime_error.
struct Runtime;
struct StrBuf;

namespace files {

void stmt_open(Runtime&);             // 229
void stmt_close(Runtime&);            // 231
// Starts the layout at byte 0, and stmt_field_next continues after the previous field: widths 10
// and 5 cover bytes 0-9 and 10-14.
void stmt_field_first(Runtime&);      // 3
void stmt_field_next(Runtime&);       // 4
void stmt_put(Runtime&);              // 5
void stmt_put_data(Runtime&);         // 6
void stmt_put_current(Runtime&);      // 245
void stmt_get(Runtime&);              // 7
void stmt_get_into(Runtime&);         // 8
void stmt_get_current(Runtime&);      // 244
void stmt_line_input(Runtime&);       // 243
void stmt_item_input(Runtime&);       // 238
// On a random channel with 100-byte records, records 3 to 5 give offset 200 and length 300; on a
// binary channel the last operand is itself the length.
void stmt_lock(Runtime&);             // 62
void stmt_comset(Runtime&);           // 10

void stmt_shell(Runtime&);            // 37
void stmt_drive(Runtime&);            // 43
void stmt_chdir(Runtime&);            // 44
void stmt_mkdir(Runtime&);            // 246
void stmt_rmdir(Runtime&);            // 247
void stmt_kill(Runtime&);             // 248

double fn_eof(Runtime&, StrBuf*);       // 18
double fn_loc(Runtime&, StrBuf*);       // 26
double fn_comstat(Runtime&, StrBuf*);   // 27
double fn_cominput0(Runtime&, StrBuf*); // 115
double fn_cominput(Runtime&, StrBuf*);  // 116
double fn_dir_next(Runtime&, StrBuf*);  // 110
double fn_dir(Runtime&, StrBuf*);       // 111
double fn_dir_kind(Runtime&, StrBuf*);  // 112

}  // namespace files
}  // namespace vex
