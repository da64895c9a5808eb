// SPDX-License-Identifier: MIT
// FaceSaver text, on standard output (on the page, in memory): the header,
// then samples packed into bytes and written as hex. One picture per process: write_header once,
// pack_sample for every sample in the order it is to appear, flush_samples
// once.
#ifndef GRAYFACE_FACESAVER_ENCODER_H
#define GRAYFACE_FACESAVER_ENCODER_H

#include <cstdint>

// Writes the twelve header lines; bits is 1, 2, 4 or 8.
void write_header(int cols, int rows, int bits);

// Packs one sample, which must fit in the header's bits: the caller's
// samples are at most the depth's full scale.
void pack_sample(uint32_t value);

// Writes the last, possibly partial, byte and the closing line end.
void flush_samples();

// The length of the text of a picture of cols x rows samples of bits each,
// whose samples pack into data_bytes bytes, and one byte more for the C
// library's terminating NUL after the last formatted line: what memory for
// the whole text needs.
uint64_t facesaver_text_bound(int cols, int rows, int bits, uint64_t data_bytes);

#endif
