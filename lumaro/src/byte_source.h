// Buffered input bytes, from a stream or from memory. The parsers take bytes
// through the inline peek/get or straight from the window data()..available(),
// so no library call is made per byte.
#ifndef LUMARO_BYTE_SOURCE_H
#define LUMARO_BYTE_SOURCE_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace lumaro {

class ByteSource {
 public:
  static constexpr int kEnd = -1;  // peek/get at end of input or after a read error

  explicit ByteSource(FILE* file);
  ByteSource(const uint8_t* data, size_t size);
  ByteSource(const ByteSource&) = delete;
  ByteSource& operator=(const ByteSource&) = delete;

  int peek() { return (cur_ < end_ || refill()) ? *cur_ : kEnd; }
  int get() { return (cur_ < end_ || refill()) ? *cur_++ : kEnd; }

  // The window of bytes read but not yet taken.
  const uint8_t* data() const { return cur_; }
  size_t available() const { return static_cast<size_t>(end_ - cur_); }
  void skip(size_t n) { cur_ += n; }

  // Reads more input after the bytes not yet taken, which stay in the window.
  // False at the end of the input or on a read error.
  bool refill();

  // Whether the input ended through a read error, and its errno.
  bool failed() const { return read_errno_ != 0; }
  int read_errno() const { return read_errno_; }

 private:
  FILE* file_ = nullptr;
  std::vector<uint8_t> buffer_;
  const uint8_t* cur_ = nullptr;
  const uint8_t* end_ = nullptr;
  int read_errno_ = 0;
};

}  // namespace lumaro

#endif
