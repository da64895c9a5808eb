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
// The same between PAM header lines, where a comment is a line of its own
// and runs to its LF whatever it holds (a CR, a NUL, another '#').
bool skip_pam_separators(ByteSource& in);
// Whitespace but LF.
void skip_blanks(ByteSource& in);

// A byte as a message shows it: 'x', a space, byte 0x01, end of file.
FixedText<32> describe(int c);
// "row R, column C".
FixedText<64> where(size_t row, size_t col);
// Text from the input, safe to print: other than visible ASCII and spaces
// shows as '?'.
FixedText<kMaxPamText + 1> printable(std::string_view text);

// Up to n bytes of text from `at` (none past its end): substr without the
// exception, which the reader, built without exceptions or the C++
// runtime, has no way to throw.
inline std::string_view part_of(std::string_view text, size_t at, size_t n) {
  if (at > text.size()) at = text.size();
  return std::string_view(text.data() + at, n < text.size() - at ? n : text.size() - at);
}

// Refusals record what is wrong and return false, for `return refuse(...)`.
// None allocates: a reader out of memory can still refuse.
bool refuse(ReadStatus& status, lumaro_status code, std::string_view error);
#if defined(__MINGW32__)
// The reader formats with MinGW's C99 printf (__USE_MINGW_ANSI_STDIO).
#define LUMARO_READER_FORMAT(fmt, args) __attribute__((format(gnu_printf, fmt, args)))
#elif defined(__GNUC__) || defined(__clang__)
#define LUMARO_READER_FORMAT(fmt, args) __attribute__((format(printf, fmt, args)))
#else
#define LUMARO_READER_FORMAT(fmt, args)
#endif
bool refusef(ReadStatus& status, lumaro_status code, const char* fmt, ...)
    LUMARO_READER_FORMAT(3, 4);
// At the end of the input: a premature end, or the read error that ended
// it, "in the header" or wherever `place` says (LUMARO_ETRUNCATED or
// LUMARO_EREAD).
bool refuse_at_end(ReadStatus& status, const ByteSource& in, const char* place);
bool refuse_at_end(ReadStatus& status, const ByteSource& in, size_t row, size_t col);

}  // namespace lumaro

#endif
