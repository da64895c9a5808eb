// Buffered input bytes, from a stream or from memory. The parsers take bytes
// through the inline peek/get or straight from the window data()..available(),
// so no library call is made per byte.
#ifndef LUMARO_BYTE_SOURCE_H
#define LUMARO_BYTE_SOURCE_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>

namespace lumaro {

class ByteSource {
 public:
  static constexpr int kEnd = -1;  // peek/get at end of input or after a read error

  explicit ByteSource(FILE* file);
  // Bytes in memory. They all form the window at once, unless `step` is
  // given: then the window starts empty and each refill() adds at most that
  // many bytes, as a slow stream would. A step of 1 keeps every parser off
  // its fast paths, which the tests use as the careful twin of each.
  ByteSource(const uint8_t* data, size_t size, size_t step = 0);
  ByteSource(const ByteSource&) = delete;
  ByteSource& operator=(const ByteSource&) = delete;

  int peek() { return (cur_ < end_ || refill()) ? *cur_ : kEnd; }
  int get() {
    const int c = peek();
    if (c != kEnd) ++cur_;
    return c;
  }

  // The window of bytes read but not yet taken.
  const uint8_t* data() const { return cur_; }
  size_t available() const { return static_cast<size_t>(end_ - cur_); }
  void skip(size_t n) { cur_ += n; }

  // Reads more input after the bytes not yet taken, which stay in the window;
  // the parsers ask only when the window holds a few bytes at most. False at
  // the end of the input or on a read error.
  bool refill();

  // Reads until the window holds at least n bytes (n well below the buffer's
  // size) or the input ends.
  void fill(size_t n) {
    while (available() < n && refill()) {
    }
  }

  // Whether the input ended through a read error, and its errno.
  bool failed() const { return read_errno_ != 0; }
  int read_errno() const { return read_errno_; }

 private:
  FILE* file_ = nullptr;
  std::unique_ptr<uint8_t[]> buffer_;    // streams only
  const uint8_t* memory_end_ = nullptr;  // memory sources: the end of the data
  size_t step_ = 0;
  const uint8_t* cur_ = nullptr;
  const uint8_t* end_ = nullptr;
  int read_errno_ = 0;
};

}  // namespace lumaro

#endif
