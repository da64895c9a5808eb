// SPDX-License-Identifier: MIT
#include "plain_scan.h"

#include <cstring>

#include "byte_classes.h"

namespace lumaro {

#if defined(__GNUC__)
// The trailing zero bits of a word that is not 0. A 32-bit machine counts
// them a half at a time: __builtin_ctzll there calls libgcc's __ctzdi2,
// which the reader, needing only the C library, does without.
inline unsigned trailing_zeros(uint64_t word) {
#if UINTPTR_MAX > 0xffffffffu
  return static_cast<unsigned>(__builtin_ctzll(word));
#else
  const auto low = static_cast<uint32_t>(word);
  return low != 0 ? static_cast<unsigned>(__builtin_ctz(low))
                  : 32 + static_cast<unsigned>(__builtin_ctz(static_cast<uint32_t>(word >> 32)));
#endif
}
#endif

static_assert(kPlainSlack > 8, "the digit scan reads past the window");

// Where the compiler allows, the eight bytes are worked on at once, so the
// digit count costs no unpredictable branch; elsewhere (big-endian machines,
// other compilers) a byte at a time.
unsigned leading_digits(const uint8_t* p, uint32_t& value) {
#if defined(__GNUC__) && defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  uint64_t chunk;
  std::memcpy(&chunk, p, sizeof chunk);
  const uint64_t digits = chunk ^ 0x3030303030303030u;  // '0'...'9' become 0...9
  // A byte's top bit set where it is not a digit; a carry can only start at
  // such a byte, so it never hides the first one.
  const uint64_t others = ((digits + 0x7676767676767676u) | digits) & 0x8080808080808080u;
  const unsigned n = others == 0 ? 8 : trailing_zeros(others) / 8;
  if (n == 0) return 0;
  // The n digits to the top bytes, zeros below them as leading zeros, then
  // pairs, quads and octets combined.
  uint64_t v = digits << (8 * (8 - n));
  v = (v * 2561) >> 8 & 0x00FF00FF00FF00FFu;
  v = (v * 6553601) >> 16 & 0x0000FFFF0000FFFFu;
  value = static_cast<uint32_t>((v * 42949672960001u) >> 32);
  return n;
#else
  unsigned n = 0;
  value = 0;
  while (n < 8 && p[n] >= '0' && p[n] <= '9') value = value * 10 + (p[n++] - '0');
  return n;
#endif
}

size_t scan_plain_samples(const uint8_t*& p, const uint8_t* stop, uint32_t maxval, uint32_t* out,
                          size_t n) {
  size_t k = 0;
  for (; k < n; ++k) {
    const uint8_t* q = p;
    while (q < stop && kClasses.of[*q] == kSpace) ++q;
    if (q >= stop) break;
    uint32_t sample = 0;
    const unsigned digits = leading_digits(q, sample);
    if (digits == 0 || digits > 5) break;
    q += digits;
    if (kClasses.of[*q] != kSpace || sample > maxval) break;
    out[k] = sample;
    p = q;
  }
  return k;
}

}  // namespace lumaro
