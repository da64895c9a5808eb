// SPDX-License-Identifier: MIT
// What a caller read through stdio before handing the reader a stream (a
// peek with getc and ungetc, a header read with fscanf): the reader reads
// the descriptor, behind stdio's buffer, and must start where the stream
// stands. From a stream that cannot seek, stdio's buffer is also where the
// reader leaves what it read past an image, for the next read.
#ifndef LUMARO_STDIO_AHEAD_H
#define LUMARO_STDIO_AHEAD_H

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace lumaro {

// Whether the C library's FILE shows whether it holds bytes not yet taken
// (glibc, and Windows' msvcrt); elsewhere stdio_holds_bytes says false.
#if defined(__GLIBC__) || (defined(_WIN32) && !defined(_UCRT))
constexpr bool kStdioShowsWhatItHolds = true;
#else
constexpr bool kStdioShowsWhatItHolds = false;
#endif

// Whether stdio holds bytes of the stream not yet taken: read ahead into
// its buffer, or pushed back with ungetc. getc takes them without waiting.
bool stdio_holds_bytes(FILE* stream);

// Leaves a seekable file's descriptor where the stream stands: stdio drops
// what it read ahead, and the descriptor is moved back over it. Bytes that
// ungetc pushed back in place of others, which the file does not hold, are
// taken first, at most `room` of them, into `into`; returns how many.
size_t leave_descriptor_where_stream_stands(FILE* stream, uint8_t* into, size_t room);

}  // namespace lumaro

#endif
