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

#include <cstdio>

namespace {

constexpr int kBytesPerLine = 30;  // the format's data line: 60 hex digits
constexpr char hex_digits[] = "0123456789abcdef";

int bits_per_sample;
int pending_byte;   // the byte being filled, 0-255
int pending_bits;   // bits placed in pending_byte, 0-8
int next_shift;     // where the next sample goes: 8 - bits_per_sample - pending_bits
int bytes_on_line;  // bytes written on the current data line, 0-30

// The data go out a character at a time through the runtime's buffer; the
// unlocked form skips a lock per character that a single thread never needs.
inline void put_char(char c, FILE* out) {
#if defined(GRAYFACE_HAVE_PUTC_UNLOCKED)
  putc_unlocked(c, out);
#elif defined(_WIN32)
  _putc_nolock(c, out);
#else
  std::putc(c, out);
#endif
}

// Works on copies of the state: a character stored into the stream's buffer
// might alias any int, so the compiler would otherwise reload the state after
// every character.
inline void write_pending_byte() {
  FILE* const out = stdout;
  const int byte = pending_byte;
  int on_line = bytes_on_line;
  if (on_line == kBytesPerLine) {
    put_char('\n', out);
    on_line = 0;
  }
  put_char(hex_digits[(byte >> 4) & 0xF], out);
  put_char(hex_digits[byte & 0xF], out);
  bytes_on_line = on_line + 1;
  pending_byte = 0;
  pending_bits = 0;
  next_shift = 8 - bits_per_sample;
}

}  // namespace

void write_header(int cols, int rows, int bits) {
  std::printf(
      "FirstName: \n"
      "LastName: \n"
      "E-mail: \n"
      "Telephone: \n"
      "Company: \n"
      "Address1: \n"
      "Address2: \n"
      "CityStateZip: \n"
      "Date: \n");
  std::printf("PicData: %d %d %d\n", cols, rows, bits);
  std::printf("Image: %d %d %d\n", cols, rows, bits);
  std::printf("\n");
  bits_per_sample = bits;
  pending_byte = 0;
  pending_bits = 0;
  next_shift = 8 - bits;
  bytes_on_line = 0;
}

void pack_sample(uint32_t value) {
  if (pending_bits == 8) write_pending_byte();
  const uint32_t low_bits = value & ((1u << bits_per_sample) - 1);
  pending_byte += static_cast<int>(low_bits << next_shift);
  pending_bits += bits_per_sample;
  next_shift -= bits_per_sample;
}

void flush_samples() {
  if (pending_bits > 0) write_pending_byte();
  std::printf("\n");
}
