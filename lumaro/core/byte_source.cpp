// SPDX-License-Identifier: MIT
#include "byte_source.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <cerrno>
#include <cstring>

#ifdef _WIN32
#include <io.h>
#else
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

}  // namespace

// The buffer is left uninitialised: every byte is written by a read before
// it is looked at, and clearing 128 KiB was most of a small picture's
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
  if (descriptor_ < 0) return;
  end_ += take_stdio_ahead(file, buffer_.get(), kReadBufferBytes);
#ifdef _WIN32
  start_offset_ = _lseeki64(descriptor_, 0, SEEK_CUR);
#else
  start_offset_ = static_cast<long long>(lseek(descriptor_, 0, SEEK_CUR));
#endif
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
  long got = 0;
  if (descriptor_ >= 0) {
    got = read_some(descriptor_, buffer_.get() + kept, kReadBufferBytes - kept);
  } else {
    errno = 0;
    got = static_cast<long>(std::fread(buffer_.get() + kept, 1, kReadBufferBytes - kept, file_));
    if (got == 0 && std::ferror(file_)) got = -1;
  }
  if (got <= 0) {
    ended_ = true;
    if (got < 0) read_errno_ = errno != 0 ? errno : EIO;
    return false;
  }
  end_ += got;
  return true;
}

void ByteSource::fill_if_at_hand(size_t n) {
  if (descriptor_ >= 0) {
    struct stat info;
    if (fstat(descriptor_, &info) != 0 || !S_ISREG(info.st_mode)) return;
  }
  fill(n);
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
  return descriptor_ >= 0 && seek(-static_cast<long long>(available()), SEEK_CUR);
}

bool ByteSource::return_to_start() { return start_offset_ >= 0 && seek(start_offset_, SEEK_SET); }

}  // namespace lumaro
