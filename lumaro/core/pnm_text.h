// SPDX-License-Identifier: MIT
// What the header and the plain rasters share: the formats' separators,
// and the words messages use for what was found where.
#ifndef LUMARO_PNM_TEXT_H
#define LUMARO_PNM_TEXT_H

#include <cstddef>
#include <string_view>

#include "byte_classes.h"
#include "byte_source.h"
#include "lumaro.h"
#include "read_status.h"
#include "reader_limits.h"

namespace lumaro {

constexpr int kEnd = ByteSource::kEnd;

// These take a byte or kEnd.
inline bool is_space(int c) { return c != kEnd && kClasses.of[c] == kSpace; }
inline bool is_blank(int c) { return is_space(c) && c != '\n'; }
inline bool is_digit(int c) { return c != kEnd && kClasses.of[c] == kDigit; }
inline bool is_printable(int c) { return c > ' ' && c < 0x7f; }

// Whitespace and '#' comments, which run to the next CR or LF; false at the
// end of the input.
bool skip_separators(ByteSource& in);
// Whitespace but LF.
void skip_blanks(ByteSource& in);

// A byte as a message shows it: 'x', a space, byte 0x01, end of file.
FixedText<32> describe(int c);
// "row R, column C".
FixedText<64> where(size_t row, size_t col);
// Text from the input, safe to print: other than visible ASCII and spaces
// shows as '?'.
FixedText<kMaxPamText + 1> printable(std::string_view text);

// Refusals record what is wrong and return false, for `return refuse(...)`.
// None allocates: a reader out of memory can still refuse.
bool refuse(ReadStatus& status, lumaro_status code, std::string_view error);
bool refusef(ReadStatus& status, lumaro_status code, const char* fmt, ...)
    LUMARO_PRINTF_FORMAT(3, 4);
// At the end of the input: a premature end, or the read error that ended
// it, "in the header" or wherever `place` says (LUMARO_ETRUNCATED or
// LUMARO_EREAD).
bool refuse_at_end(ReadStatus& status, const ByteSource& in, const char* place);
bool refuse_at_end(ReadStatus& status, const ByteSource& in, size_t row, size_t col);

}  // namespace lumaro

#endif
