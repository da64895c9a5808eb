#include "byte_source.h"

#include <cerrno>
#include <cstring>

#include "reader_limits.h"

namespace lumaro {

// The buffer is left uninitialised: every byte is written by fread before it
// is read, and clearing 128 KiB was most of a small picture's start-up.
ByteSource::ByteSource(FILE* file) : file_(file), buffer_(new uint8_t[kReadBufferBytes]) {
  cur_ = end_ = buffer_.get();
}

ByteSource::ByteSource(const uint8_t* data, size_t size, size_t step)
    : memory_end_(data + size), step_(step), cur_(data), end_(step == 0 ? data + size : data) {}

bool ByteSource::refill() {
  if (file_ == nullptr) {
    const size_t left = static_cast<size_t>(memory_end_ - end_);
    if (left == 0) return false;
    end_ += step_ < left ? step_ : left;
    return true;
  }
  const size_t kept = available();
  // The parsers never ask with a full window; saying so bounds the move for
  // the compiler's checks of fortified calls.
  if (kept >= kReadBufferBytes) return true;
  if (kept > 0 && cur_ != buffer_.get()) std::memmove(buffer_.get(), cur_, kept);
  errno = 0;
  const size_t got = std::fread(buffer_.get() + kept, 1, kReadBufferBytes - kept, file_);
  if (got == 0 && std::ferror(file_)) read_errno_ = errno != 0 ? errno : EIO;
  cur_ = buffer_.get();
  end_ = cur_ + kept + got;
  return got > 0;
}

}  // namespace lumaro
