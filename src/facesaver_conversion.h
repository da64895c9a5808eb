// SPDX-License-Identifier: MIT
// The conversion of a graymap that has been read, for the tests and fuzzers,
// which build the entry point with its main renamed.
#ifndef GRAYFACE_FACESAVER_CONVERSION_H
#define GRAYFACE_FACESAVER_CONVERSION_H

#include <cstdint>

// Chooses the depth, rescales the samples in place and writes the FaceSaver
// text to standard output, bottom row first. A maxval above 255 is reported
// and ends the process.
void write_facesaver(uint32_t** image, int cols, int rows, uint32_t maxval);

#endif
