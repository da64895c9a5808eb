// SPDX-License-Identifier: MIT
// FaceSaver text, as written here. Every line end is a single LF.
//
//   FirstName: , LastName: , E-mail: , Telephone: , Company: , Address1: ,
//   Address2: , CityStateZip: , Date:    nine personal-data lines, each the
//                                        field name, ':', one space
//   PicData: W H B                       width, height, bits per sample
//   Image: W H B                         the same three numbers
//   (an empty line)
//   data                                 the samples, B bits each, packed into
//                                        bytes from the most significant bit
//                                        down; a last partial byte is filled
//                                        with zero bits; each byte two
//                                        lowercase hex digits, high nibble
//                                        first, 30 bytes to a line
//   (a line end)                         closes the data; with no data it
//                                        follows the empty line directly
//
// A line end between data lines is written just before the 31st byte, so a
// full last line gets only the closing one.
#include "facesaver_encoder.h"

#include <cassert>
#include <cerrno>
#include <cstdlib>

#include "lumaro_cli.h"

// The command writes standard output; the page's build, memory.
#if defined(GRAYFACE_TEXT_IN_MEMORY)
#include "memory_text.h"
#else
#include "stdout_text.h"
#endif

#if defined(__GLIBC__) && (defined(__GNUC__) || defined(__clang__))
// glibc's putc_unlocked calls this when the stream's buffer is full. It never
// calls back into the program, and saying so (leaf) lets the compiler keep
// the encoder's state in registers across the call, rather than store and
// reload it around every sample.
// NOLINTNEXTLINE(readability-redundant-declaration): the point is the attribute
extern "C" int __overflow(FILE*, int) __attribute__((leaf));
#endif

// The driver's loop calls pack_sample once a sample: it must be inlined there
// across units. GCC's link-time optimiser does so unasked (and warns at the
// attribute on a function not declared inline); Clang's only when told.
#if defined(__clang__)
#define GRAYFACE_INLINE_INTO_CALLERS __attribute__((always_inline))
#else
#define GRAYFACE_INLINE_INTO_CALLERS
#endif

namespace {

constexpr int kBytesPerLine = 30;  // the format's data line: 60 hex digits
constexpr char hex_digits[] = "0123456789abcdef";

// Both digits of every byte, high nibble first: one lookup a byte.
struct HexPairs {
  char of[256][2] = {};
  constexpr HexPairs() {
    for (int byte = 0; byte < 256; ++byte) {
      of[byte][0] = hex_digits[byte >> 4];
      of[byte][1] = hex_digits[byte & 0xF];
    }
  }
};
constexpr HexPairs kHexPairs;

// The nine personal-data lines, each left empty.
constexpr char kPersonalData[] =
    "FirstName: \n"
    "LastName: \n"
    "E-mail: \n"
    "Telephone: \n"
    "Company: \n"
    "Address1: \n"
    "Address2: \n"
    "CityStateZip: \n"
    "Date: \n";

// The output, as write_header found it: read from here, standard output's
// address stays in a register; read from the C library's stdout, it would be
// reloaded after every character.
TextOut out_stream;
int bits_per_sample;
// The byte being filled, below a marker bit: 1 when empty, then each
// sample's bits shifted in from the right, so that the marker reaches bit 8
// (pending >= 0x100) when the byte is full. One value tells both the bits
// and how many there are, and one compare when the byte is done.
uint32_t pending;
int bytes_on_line;  // bytes written on the current data line, 0-30
constexpr uint32_t kEmpty = 1;
constexpr uint32_t kFull = 0x100;

// Ends the process once the output is lost: writing on into a dead stream
// helps no one. The failed write's reason, in errno now, goes to the
// library's exit check, which reports it. Out of line and cold: the loop
// that packs samples never takes it.
[[noreturn]] __attribute__((noinline, cold)) void stop_writing() {
  pm_writeerror(errno);
  std::exit(EXIT_FAILURE);
}

// Writes a byte as two hex digits, after a line end when the line is full;
// returns the bytes now on the line. Each line end is the moment to see
// whether output failed: a line is far shorter than the stream's buffer, so
// no second write can have failed since.
inline int write_byte(int byte, int on_line) {
  const TextOut out = out_stream;
  if (on_line == kBytesPerLine) {
    if (text_lost(out)) stop_writing();
    text_put('\n', out);
    on_line = 0;
  }
  const char* const digits = kHexPairs.of[byte & 0xFF];
  text_put(digits[0], out);
  text_put(digits[1], out);
  return on_line + 1;
}

}  // namespace

void write_header(int cols, int rows, int bits) {
  const TextOut out = text_out_open();
  text_printf(out, "%s", kPersonalData);
  text_printf(out, "PicData: %d %d %d\n", cols, rows, bits);
  text_printf(out, "Image: %d %d %d\n", cols, rows, bits);
  text_printf(out, "\n");
  out_stream = out;
  bits_per_sample = bits;
  pending = kEmpty;
  bytes_on_line = 0;
}

// All of the state is read before the first character is stored and written
// back after the last: a character stored into the stream's buffer might
// alias any int, so state read after it would be read from memory, while
// state read before it passes from one call to the next in registers once
// the call is inlined into the driver's loop.
//
// A full byte waits to be written until the next sample or the flush; the
// caller's samples fit the depth, so none is masked here.
GRAYFACE_INLINE_INTO_CALLERS void pack_sample(uint32_t value) {
  const int bits = bits_per_sample;
  // More bits would run into the marker. Checked in the sanitizers' builds,
  // which the tests and fuzzers run; elsewhere (a packager's build keeps
  // assertions) a check a sample would weigh on the hottest loop.
#if defined(GRAYFACE_CHECK_SAMPLES)
  assert(value < (1u << bits));
#endif
  const int on_line = bytes_on_line;
  uint32_t byte = pending;
  if (byte >= kFull) {
    bytes_on_line = write_byte(static_cast<int>(byte), on_line);
    byte = kEmpty;
  }
  pending = (byte << bits) | value;
}

// A partial byte is filled with zero bits: shifted up until the marker
// reaches bit 8. The state is left as it is: nothing is packed after the
// flush, and the next picture, if any, starts with write_header.
void flush_samples() {
  uint32_t byte = pending;
  if (byte != kEmpty) {
    while (byte < kFull) byte <<= 1;
    write_byte(static_cast<int>(byte), bytes_on_line);
  }
  text_printf(out_stream, "\n");
  // A write since the last line end may have failed: its reason is in
  // errno now, and the exit's check reports it.
  if (text_lost(out_stream)) pm_writeerror(errno);
}

uint64_t facesaver_text_bound(int cols, int rows, int bits, uint64_t data_bytes) {
  // The personal data; then PicData: and Image: with three numbers each,
  // and the empty line.
  constexpr size_t kFixed =
      (sizeof kPersonalData - 1) + (sizeof("PicData:   \n") - 1) + (sizeof("Image:   \n") - 1) + 1;
  const auto digits = [](int number) {
    size_t count = 1;
    for (; number >= 10; number /= 10) ++count;
    return count;
  };
  const size_t numbers = digits(cols) + digits(rows) + digits(bits);
  const uint64_t line_ends = data_bytes == 0 ? 0 : (data_bytes - 1) / kBytesPerLine;
  return kFixed + 2 * numbers + 2 * data_bytes + line_ends + 1 + 1;
}
