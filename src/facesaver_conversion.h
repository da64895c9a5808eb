// SPDX-License-Identifier: MIT
// The conversion of a graymap that has been read, apart from the entry
// point, so the tests and fuzzers run it in-process.
#ifndef GRAYFACE_FACESAVER_CONVERSION_H
#define GRAYFACE_FACESAVER_CONVERSION_H

#include <cstdint>

// FaceSaver's depth for a maxval: the smallest of 1, 2, 4 and 8 bits a
// sample that holds it; 0 for a maxval above 255, which none holds.
int facesaver_depth(uint32_t maxval);

// The report of a maxval that no depth holds, a format with the maxval as
// its one int (a literal, so that the compiler checks each use).
#define FACESAVER_MAXVAL_TOO_LARGE "maxval of %d is too large for FaceSaver(tm)"

// Memory for the whole text of a picture at a depth facesaver_depth gave.
uint64_t facesaver_text_memory(int cols, int rows, int bits);

// Chooses the depth, rescales the samples in place and writes the FaceSaver
// text to standard output, bottom row first. A maxval above 255 is reported
// and ends the process.
void write_facesaver(uint32_t** image, int cols, int rows, uint32_t maxval);

#endif
