// SPDX-License-Identifier: MIT
// The fast scan of plain (P2) samples, straight from the input window. It
// takes only the common case, numbers of one to five digits between
// whitespace and within maxval, and stops at anything else: a comment, a
// longer number, a bad byte, the window's end. The reader's careful scan
// then takes that sample, with its message if it is wrong.
#ifndef LUMARO_PLAIN_SCAN_H
#define LUMARO_PLAIN_SCAN_H

#include <cstddef>
#include <cstdint>

namespace lumaro {

// Bytes the scan may read past the last sample it starts: eight at a
// sample's first digit, and the one after its digits.
constexpr size_t kPlainSlack = 16;

// How many decimal digits lead the eight bytes at p (0 to 8), and, when there
// are some, their value in `value`.
unsigned leading_digits(const uint8_t* p, uint32_t& value);

// Scans up to n samples into out from p on, starting no sample at or past
// `stop`, which must lie at least kPlainSlack bytes before the data's end.
// Returns how many it took; p is left after the last of them.
size_t scan_plain_samples(const uint8_t*& p, const uint8_t* stop, uint32_t maxval, uint32_t* out,
                          size_t n);

}  // namespace lumaro

#endif
