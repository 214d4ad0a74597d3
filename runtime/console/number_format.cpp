/*
 * Turns numbers into the text that print statements show, in caller-supplied buffers and without
 * touching console state. Plain items go straight through snprintf and gain their surrounding
 * spaces here. Formatted output takes two steps: scan_field measures the field characters, then
 * format_field uses those measures to cut or round the decimal text, pad it and lay it over the
 * same characters. The Field passed to format_field must therefore come from the field bytes
 * passed with it.
 */
#include "runtime/console/number_format.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace vex::console {

size_t format_integer_item(char* buf, int32_t value, bool long_flag) {
    char text[32];
    if (long_flag) {
        std::snprintf(text, sizeof text, "%ld", static_cast<long>(value));
    } else {
        // The sign of the text comes from the low 16 bits, but the leading space below depends on
        // all 32. The value 40000 without long_flag thus gives a space, then -25536, then a space.
        std::snprintf(text, sizeof text, "%d", static_cast<int>(static_cast<int16_t>(value & 0xFFFF)));
    }
    return static_cast<size_t>(std::snprintf(buf, kNumberBufferSize, "%s%s ", value >= 0 ? " " : "", text));
}

size_t format_real_text(char* buf, float value) {
    char text[kNumberBufferSize];
    // Seven significant digits, with an exponent for large values: 12345678 becomes 1.234568e+07.
    // The padding to width 10 is removed again below.
    std::snprintf(text, sizeof text, "%10.7g", static_cast<double>(value));
    size_t n = 0;
    for (const char* p = text; *p; ++p) {
        if (*p != ' ') buf[n++] = *p;
    }
    buf[n] = '\0';
    return n;
}

size_t format_real_item(char* buf, float value) {
    size_t n = 0;
    // The negated test also lets NaN and negative zero take the leading space.
    if (!(value < 0)) buf[n++] = ' ';
    n += format_real_text(buf + n, value);
    buf[n++] = ' ';
    buf[n] = '\0';
    return n;
}

// For ##,###.## the scan takes 9 characters with 1 comma and the point at index 6, so decimals is
// 9 - 6 - 1 = 2 and width is 9 - 1 = 8.
Field scan_field(const uint8_t* p, size_t available) {
    Field f;
    int point = -1;
    for (size_t i = 0; i < available; ++i) {
        const uint8_t c = p[i];
        if (c == '#') {
        } else if (c == ',') {
            ++f.commas;
        } else if (c == '.') {
            point = static_cast<int>(i);
        } else {
            break;
        }
        ++f.chars;
    }
    f.decimals = point >= 0 ? f.chars - point - 1 : 0;
    f.width = f.chars > f.commas ? f.chars - f.commas : f.chars;
    return f;
}

namespace {

// Rounds the decimal text t (length n, with a point at `point`) at `d`
// decimals by the digit after them, carrying to the left; returns the new length.
size_t round_at(char* t, size_t n, size_t point, int d) {
    // The caller must make sure that this digit exists, so it calls only when the text has more
    // than d decimals. With 9.996000 and d = 2, the digit at index 4 is 6 and the carry runs
    // through all the nines.
    const size_t next = point + 1 + static_cast<size_t>(d);  // the digit that decides
    const size_t keep = next;                                // length after cutting
    if (t[next] >= '5') {
        size_t i = next;
        bool carry = true;
        while (carry && i > 0) {
            --i;
            if (t[i] == '.') continue;
            if (t[i] < '0' || t[i] > '9') {  // the sign: the carry comes out in front of the digits
                ++i;
                break;
            }
            if (t[i] == '9') {
                t[i] = '0';
            } else {
                ++t[i];
                carry = false;
            }
        }
        // The carry ran out of digits, so a 1 is inserted at i, after a minus sign if there is
        // one: 0.00 becomes 10.00, one character longer. The move includes the NUL.
        if (carry) {
            std::memmove(t + i + 1, t + i, n - i + 1);
            t[i] = '1';
            t[keep + 1] = '\0';
            return keep + 1;
        }
    }
    t[keep] = '\0';
    return keep;
}

}  // namespace

size_t format_field(char* out, size_t cap, double v, const Field& f, const uint8_t* field, size_t field_len) {
    char t[kNumberBufferSize + 8];
    size_t n = static_cast<size_t>(std::snprintf(t, kNumberBufferSize, "%f", v));
    if (n >= kNumberBufferSize) n = kNumberBufferSize - 1;
    char* point = std::strchr(t, '.');
    // Without decimals the text is cut at the point and not rounded: 2.9 gives 2.
    if (f.decimals <= 0) {
        if (point) {
            *point = '\0';
            n = static_cast<size_t>(point - t);
        }
    } else if (point) {
        const size_t at = static_cast<size_t>(point - t);
        const int e = static_cast<int>(n - at - 1);
        if (e < f.decimals) {
            for (int i = e; i < f.decimals && n < kNumberBufferSize; ++i) t[n++] = '0';
            t[n] = '\0';
        } else if (e > f.decimals) {
            n = round_at(t, n, at, f.decimals);
        }
    }
    // Pad on the left to the width.
    char padded[kNumberBufferSize + 8];
    size_t pn = 0;
    for (size_t i = n; i < static_cast<size_t>(f.width) && pn < kNumberBufferSize; ++i) padded[pn++] = ' ';
    for (size_t i = 0; i < n && pn < kNumberBufferSize; ++i) padded[pn++] = t[i];

    // Walk the field: commas appear once a digit has been written.
    size_t walk = static_cast<size_t>(f.width + f.commas);
    if (walk > field_len) walk = field_len;
    size_t o = 0, next = 0;
    bool digit_written = false;
    // Commas take no character from the padded text. In ##,###.## the value 1234.5 gives 1,234.50
    // after one space, while for 12 the comma place becomes a space. The result has no NUL; the
    // caller uses the count.
    for (size_t i = 0; i < walk && o < cap; ++i) {
        if (field[i] == ',') {
            out[o++] = digit_written ? ',' : ' ';
        } else if (next < pn) {
            const char c = padded[next++];
            if (std::isdigit(static_cast<unsigned char>(c))) digit_written = true;
            out[o++] = c;
        }
    }
    return o;
}

}  // namespace vex::console
