// SPDX-License-Identifier: MIT
// The conversion of a graymap that has been read, apart from the entry
// point, so the tests and fuzzers run it in-process.
#ifndef GRAYFACE_FACESAVER_CONVERSION_H
#define GRAYFACE_FACESAVER_CONVERSION_H

#include <cstdint>

// Chooses the depth, rescales the samples in place and writes the FaceSaver
// text to standard output, bottom row first. A maxval above 255 is reported
// and ends the process.
void write_facesaver(uint32_t** image, int cols, int rows, uint32_t maxval);

#endif
