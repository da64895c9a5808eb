// SPDX-License-Identifier: MIT
#include "byte_source.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <cerrno>
#include <cstring>

#ifdef _WIN32
#include <io.h>
#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <poll.h>
#include <unistd.h>
#endif

#include "reader_limits.h"
#include "stdio_ahead.h"

namespace lumaro {

namespace {

// One read, again if a signal interrupted it before anything arrived.
long read_some(int descriptor, uint8_t* into, size_t size) {
  for (;;) {
#ifdef _WIN32
    const long got = _read(descriptor, into, static_cast<unsigned>(size));
#else
    const long got = static_cast<long>(read(descriptor, into, size));
#endif
    if (got >= 0 || errno != EINTR) return got;
  }
}

long long offset_of(int descriptor) {
#ifdef _WIN32
  return _lseeki64(descriptor, 0, SEEK_CUR);
#else
  return static_cast<long long>(lseek(descriptor, 0, SEEK_CUR));
#endif
}

// Whether a read of the descriptor would bring something, or its end,
// without waiting. Of Windows' descriptors only a pipe can say so (a pipe
// whose writer has gone fails the peek: its end is there).
bool has_arrived(int descriptor) {
#ifdef _WIN32
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
  DWORD bytes = 0;
  return GetFileType(handle) == FILE_TYPE_PIPE &&
         (PeekNamedPipe(handle, nullptr, 0, nullptr, &bytes, nullptr) == 0 || bytes > 0);
#else
  pollfd ready{descriptor, POLLIN, 0};
  int got = 0;
  do {
    got = poll(&ready, 1, 0);
  } while (got < 0 && errno == EINTR);
  return got > 0;
#endif
}

// What stdio holds of the stream, at most `room` bytes, taken with getc,
// so that ungetc can give them back.
size_t take_from_stdio(FILE* stream, uint8_t* into, size_t room) {
  size_t taken = 0;
  while (taken < room && stdio_holds_bytes(stream)) {
    const int c = std::getc(stream);
    if (c == EOF) break;
    into[taken++] = static_cast<uint8_t>(c);
  }
  return taken;
}

}  // namespace

// The buffer is left uninitialised: every byte is written by a read before
// it is looked at, and clearing it would be most of a small picture's
// start-up.
ByteSource::ByteSource(FILE* file)
    : file_(file),
      descriptor_(fileno(file)),
      buffer_(static_cast<uint8_t*>(std::malloc(kReadBufferBytes))) {
  cur_ = end_ = buffer_.get();
  // No room to read into: the input ends at once, for want of memory.
  if (buffer_ == nullptr) {
    ended_ = true;
    return;
  }
  // A stream without a descriptor is read through stdio, whose buffer
  // keeps what the reader does not ask for.
  if (descriptor_ < 0) {
    bounded_ = true;
    return;
  }
  if (offset_of(descriptor_) < 0) {
    // What stdio holds of a pipe is taken first, by refill.
    bounded_ = true;
    return;
  }
  end_ += leave_descriptor_where_stream_stands(file, buffer_.get(), kReadBufferBytes);
  start_offset_ = offset_of(descriptor_);
}

ByteSource::ByteSource(const uint8_t* data, size_t size, size_t step)
    : memory_start_(data),
      memory_end_(data + size),
      step_(step),
      cur_(data),
      end_(step == 0 ? data + size : data) {}

bool ByteSource::refill() {
  if (file_ == nullptr) {
    const size_t left = static_cast<size_t>(memory_end_ - end_);
    if (left == 0) return false;
    end_ += step_ < left ? step_ : left;
    return true;
  }
  if (ended_) return false;
  const size_t kept = available();
  // The parsers never ask with a full window; saying so bounds the move for
  // the compiler's checks of fortified calls.
  if (kept >= kReadBufferBytes) return true;
  if (kept > 0 && cur_ != buffer_.get()) std::memmove(buffer_.get(), cur_, kept);
  cur_ = buffer_.get();
  end_ = cur_ + kept;
  size_t room = kReadBufferBytes - kept;
  if (bounded_) {
    const uint64_t ahead = expect_until_ > brought_ ? expect_until_ - brought_ : 1;
    if (ahead < room) room = static_cast<size_t>(ahead);
  }
  uint8_t* const into = buffer_.get() + kept;
  long got = 0;
  if (descriptor_ >= 0 && bounded_ && stdio_holds_bytes(file_)) {
    got = static_cast<long>(take_from_stdio(file_, into, room));
  } else if (descriptor_ >= 0) {
    got = read_some(descriptor_, into, room);
  } else {
    errno = 0;
    got = static_cast<long>(std::fread(into, 1, room, file_));
    if (got == 0 && std::ferror(file_)) got = -1;
  }
  if (got <= 0) {
    ended_ = true;
    if (got < 0) read_errno_ = errno != 0 ? errno : EIO;
    return false;
  }
  end_ += got;
  brought_ += static_cast<uint64_t>(got);
  return true;
}

bool ByteSource::refill_at_hand() {
  if (file_ == nullptr || descriptor_ < 0) return refill();
  if (!bounded_) {
    if (regular_ < 0) {
      struct stat info;
      regular_ = fstat(descriptor_, &info) == 0 && S_ISREG(info.st_mode) ? 1 : 0;
    }
    return regular_ == 1 && refill();
  }
  // Through stdio, whose buffer keeps what comes with the byte asked for;
  // where the C library hides that buffer, its bytes would be lost to the
  // next read, so nothing is read. Bytes kept in the window came from that
  // buffer: more are taken only from the same fill of it, so that ungetc
  // puts all of them back in place.
  const size_t kept = available();
  if (!kStdioShowsWhatItHolds || ended_ || kept >= kReadBufferBytes) return false;
  if (!stdio_holds_bytes(file_) && (kept > 0 || !has_arrived(descriptor_))) return false;
  const int c = std::getc(file_);
  if (c == EOF) {
    ended_ = true;
    if (std::ferror(file_)) read_errno_ = errno != 0 ? errno : EIO;
    return false;
  }
  if (kept > 0 && cur_ != buffer_.get()) std::memmove(buffer_.get(), cur_, kept);
  uint8_t* const into = buffer_.get() + kept;
  into[0] = static_cast<uint8_t>(c);
  const size_t more = take_from_stdio(file_, into + 1, kReadBufferBytes - kept - 1);
  cur_ = buffer_.get();
  end_ = into + 1 + more;
  brought_ += 1 + more;
  return true;
}

bool ByteSource::seek(long long offset, int whence) {
#ifdef _WIN32
  const bool moved = _lseeki64(descriptor_, offset, whence) >= 0;
#else
  const bool moved = lseek(descriptor_, static_cast<off_t>(offset), whence) >= 0;
#endif
  if (moved) cur_ = end_;
  return moved;
}

bool ByteSource::give_back() {
  if (file_ == nullptr) return false;
  if (!bounded_) return seek(-static_cast<long long>(available()), SEEK_CUR);
  // Last byte first, as ungetc stacks them: they are the bytes stdio has
  // just given, which it takes back in place.
  bool all = true;
  while (available() > 0 && all) {
    all = std::ungetc(end_[-1], file_) != EOF;
    --end_;
  }
  return all && descriptor_ < 0;
}

bool ByteSource::return_to_start() { return start_offset_ >= 0 && seek(start_offset_, SEEK_SET); }

}  // namespace lumaro
