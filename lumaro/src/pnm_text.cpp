/*
 * Steps over whitespace and comments in a graymap's bytes, and words the reasons for refusing one.
 * The skippers look at a byte before taking it, so the one that stops them is left for the next
 * read. The refusals fill a ReadStatus and return false, so a reader can return their result
 * directly.
 */
#include "pnm_text.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace lumaro {

bool skip_separators(ByteSource& in) {
  for (;;) {
    int c = in.peek();
    if (c == '#') {
      do {
        in.get();
        c = in.peek();
      } while (c != '\n' && c != '\r' && c != kEnd);
    }
    if (!is_space(c)) return c != kEnd;
    in.get();
  }
}

void skip_blanks(ByteSource& in) {
  while (is_blank(in.peek())) in.get();
}

std::string format(const char* fmt, ...) {
  char text[512];
  va_list args;
  va_start(args, fmt);
  const int length = std::vsnprintf(text, sizeof text, fmt, args);
  va_end(args);
  if (length < 0) return fmt;
  // vsnprintf returns the length the whole text needed, so a text of 600 bytes is cut to the 511
  // that fit.
  return std::string(text, std::min(static_cast<size_t>(length), sizeof text - 1));
}

std::string describe(int c) {
  if (c == kEnd) return "end of file";
  if (c == ' ') return "a space";
  if (c == '\n') return "the end of the line";
  if (is_printable(c)) return format("'%c'", c);
  return format("byte 0x%02x", static_cast<unsigned>(c));
}

std::string printable(std::string text) {
  for (char& c : text) {
    if (!is_printable(static_cast<unsigned char>(c)) && c != ' ') c = '?';
  }
  return text;
}

std::string where(size_t row, size_t col) { return format("row %zu, column %zu", row, col); }

bool refuse(ReadStatus& status, std::string error, Foreign foreign) {
  status.error = std::move(error);
  status.foreign = foreign;
  return false;
}

bool refuse_at_end(ReadStatus& status, const ByteSource& in, const std::string& place) {
  // Asked first, so that a failed read is reported with its errno and not as a short file.
  if (in.failed()) {
    return refuse(status,
                  format("read error %s: %s", place.c_str(), std::strerror(in.read_errno())));
  }
  return refuse(status, "premature end of file " + place);
}

}  // namespace lumaro
