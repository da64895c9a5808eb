// SPDX-License-Identifier: MIT
#include "stdio_ahead.h"

#include <sys/types.h>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace lumaro {

namespace {

// Whether stdio holds bytes of the stream not yet taken by the caller, where
// the C library's FILE shows it; false where it cannot tell.
bool holds_bytes(FILE* stream) {
#if defined(__GLIBC__)
  // glibc's FILE is public: the get area, and the flag of the area that
  // holds what ungetc pushed back beyond it (_IO_IN_BACKUP, libio.h).
  constexpr int kInBackup = 0x100;
  return stream->_IO_read_ptr < stream->_IO_read_end || (stream->_flags & kInBackup) != 0;
#elif defined(_WIN32) && !defined(_UCRT)
  // msvcrt's FILE: the count of bytes left in its buffer, ungetc's too.
  return stream->_cnt > 0;
#else
  (void)stream;
  return false;
#endif
}

}  // namespace

size_t take_stdio_ahead(FILE* stream, uint8_t* into, size_t room) {
  const int descriptor = fileno(stream);
#ifdef _WIN32
  const bool seekable = _lseeki64(descriptor, 0, SEEK_CUR) >= 0;
#else
  const bool seekable = lseek(descriptor, 0, SEEK_CUR) >= 0;
#endif
  if (seekable) {
    // The descriptor is moved back over what stdio read ahead, which stdio
    // drops: fflush of an input stream does that (POSIX.1-2008), counting
    // from where the descriptor is, even where stdio's own idea of the
    // offset is stale. msvcrt's fflush drops without moving back; its
    // ftell asks the descriptor each time, and its fseek drops and moves.
#ifdef _WIN32
    _fseeki64(stream, _ftelli64(stream), SEEK_SET);
#else
    std::fflush(stream);
#endif
    return 0;
  }
  // Each of these bytes is in stdio's buffer already: getc does not wait.
  size_t taken = 0;
  while (taken < room && holds_bytes(stream)) {
    const int c = std::getc(stream);
    if (c == EOF) break;
    into[taken++] = static_cast<uint8_t>(c);
  }
  return taken;
}

}  // namespace lumaro
