// SPDX-License-Identifier: MIT
#include "pnm_text.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace lumaro {

namespace {

template <bool kLineFeedOnly>
bool skip_whitespace_and_comments(ByteSource& in) {
  for (;;) {
    int c = in.peek();
    if (c == '#') {
      do {
        in.get();
        c = in.peek();
      } while (c != '\n' && (kLineFeedOnly || c != '\r') && c != kEnd);
    }
    if (!is_space(c)) return c != kEnd;
    in.get();
  }
}

}  // namespace

bool skip_separators(ByteSource& in) { return skip_whitespace_and_comments<false>(in); }

bool skip_pam_separators(ByteSource& in) { return skip_whitespace_and_comments<true>(in); }

void skip_blanks(ByteSource& in) {
  while (is_blank(in.peek())) in.get();
}

FixedText<32> describe(int c) {
  FixedText<32> word;
  if (c == kEnd) {
    word.assign("end of file");
  } else if (c == ' ') {
    word.assign("a space");
  } else if (c == '\n') {
    word.assign("the end of the line");
  } else {
    char text[16];
    if (is_printable(c)) {
      std::snprintf(text, sizeof text, "'%c'", c);
    } else {
      std::snprintf(text, sizeof text, "byte 0x%02x", static_cast<unsigned>(c));
    }
    word.assign(text);
  }
  return word;
}

// Both count from 0, as the raster walk does: the very first sample is "row 0, column 0".
FixedText<64> where(size_t row, size_t col) {
  char text[64];
  std::snprintf(text, sizeof text, "row %zu, column %zu", row, col);
  FixedText<64> place;
  place.assign(text);
  return place;
}

FixedText<kMaxPamText + 1> printable(std::string_view text) {
  FixedText<kMaxPamText + 1> shown;
  for (const char c : text) {
    shown.append(is_printable(static_cast<unsigned char>(c)) || c == ' ' ? c : '?');
  }
  return shown;
}

// Sets only the code and the error; a status used before keeps its other fields, so read_into
// resets it first.
bool refuse(ReadStatus& status, lumaro_status code, std::string_view error) {
  status.code = code;
  status.error.assign(error);
  return false;
}

bool refusef(ReadStatus& status, lumaro_status code, const char* fmt, ...) {
  char text[Message::kCapacity + 1];
  va_list args;
  va_start(args, fmt);
  const int length = std::vsnprintf(text, sizeof text, fmt, args);
  va_end(args);
  // A message too long for the buffer arrives cut short; if formatting fails, the bare format
  // string stands in.
  return refuse(status, code, length < 0 ? std::string_view(fmt) : std::string_view(text));
}

namespace {

// The system's words for an errno value, in the caller's buffer: strerror
// need not be safe to call from several threads. GNU's strerror_r returns
// its text, which may not be in the buffer; POSIX's fills the buffer.
[[maybe_unused]] const char* chosen(int, const char* buffer) { return buffer; }
[[maybe_unused]] const char* chosen(const char* text, const char*) { return text; }
const char* system_error(int error, char* buffer, size_t size) {
  buffer[0] = '\0';
#ifdef _WIN32
  strerror_s(buffer, size, error);
  return buffer;
#else
  return chosen(strerror_r(error, buffer, size), buffer);
#endif
}

}  // namespace

bool refuse_at_end(ReadStatus& status, const ByteSource& in, const char* place) {
  if (in.failed()) {
    char reason[128];
    return refusef(status, LUMARO_EREAD, "read error %s: %s", place,
                   system_error(in.read_errno(), reason, sizeof reason));
  }
  return refusef(status, LUMARO_ETRUNCATED, "premature end of file %s", place);
}

bool refuse_at_end(ReadStatus& status, const ByteSource& in, size_t row, size_t col) {
  char place[80];
  std::snprintf(place, sizeof place, "at %s", where(row, col).c_str());
  return refuse_at_end(status, in, place);
}

}  // namespace lumaro
