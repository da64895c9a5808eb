// SPDX-License-Identifier: MIT
// What a caller read through stdio before handing the reader a stream (a
// peek with getc and ungetc, a header read with fscanf): the reader reads
// the descriptor, behind stdio's buffer, and must start where the stream
// stands.
#ifndef LUMARO_STDIO_AHEAD_H
#define LUMARO_STDIO_AHEAD_H

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace lumaro {

// Leaves the stream's descriptor where the stream stands. A file that can
// seek is moved back over what stdio read ahead, which stdio then drops;
// from a pipe the bytes stdio holds are taken, at most `room` of them, into
// `into`, where the C library shows how many it holds (glibc, and Windows'
// msvcrt). Returns how many bytes were taken.
size_t take_stdio_ahead(FILE* stream, uint8_t* into, size_t room);

}  // namespace lumaro

#endif
