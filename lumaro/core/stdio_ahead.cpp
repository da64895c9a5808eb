// SPDX-License-Identifier: MIT
#include "stdio_ahead.h"

namespace lumaro {

namespace {

#if defined(__GLIBC__)
// The flag of the area that holds what ungetc pushed back beyond the get
// area (_IO_IN_BACKUP, libio.h). While it is set, the get area's pointers
// are that area's, and fflush counts from them, not from the file's bytes.
constexpr int kInBackup = 0x100;
bool in_backup(const FILE* stream) { return (stream->_flags & kInBackup) != 0; }
#endif

}  // namespace

bool stdio_holds_bytes(FILE* stream) {
#if defined(__GLIBC__)
  // glibc's FILE is public: the get area, and the pushed-back area.
  return stream->_IO_read_ptr < stream->_IO_read_end || in_backup(stream);
#elif defined(_WIN32) && !defined(_UCRT)
  // msvcrt's FILE: the count of bytes left in its buffer, ungetc's too.
  return stream->_cnt > 0;
#else
  (void)stream;
  return false;
#endif
}

size_t leave_descriptor_where_stream_stands(FILE* stream, uint8_t* into, size_t room) {
  size_t taken = 0;
#if defined(__GLIBC__)
  // ungetc of a byte other than the one read puts it in the pushed-back
  // area: those bytes come first. Once they are taken, a seek to where the
  // stream stands leaves that area for the get area, for fflush to count
  // from.
  if (in_backup(stream)) {
    while (taken < room && stream->_IO_read_ptr < stream->_IO_read_end) {
      into[taken++] = static_cast<uint8_t>(std::getc(stream));
    }
    std::fseek(stream, 0, SEEK_CUR);
  }
#else
  (void)into;
  (void)room;
#endif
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
  return taken;
}

}  // namespace lumaro
