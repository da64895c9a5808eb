// SPDX-License-Identifier: MIT
// Buffered input bytes, from a file descriptor or from memory. The parsers
// take bytes through the inline peek/get or straight from the window
// data()..available(), so no library call is made per byte.
//
// A refill makes one read, which may bring fewer bytes than there is room
// for (a pipe, a socket, a terminal line): the reader asks for more only when
// it needs them, so an input whose writer keeps it open is answered as soon
// as its image is complete. Once the end of the input has been seen, nothing
// more is read.
//
// A stream that cannot seek cannot be given back what was read past its
// image, so it is read no further than the parsers say the image surely
// reaches (expect), and a byte at a time beyond that. What is read past the
// image then (refill_at_hand) comes through stdio, and give_back returns it
// there with ungetc, for the next read of the same stream.
#ifndef LUMARO_BYTE_SOURCE_H
#define LUMARO_BYTE_SOURCE_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace lumaro {

class ByteSource {
 public:
  static constexpr int kEnd = -1;  // peek/get at end of input or after a read error

  // The stream's descriptor is read directly, from where the stream stands:
  // what the caller read ahead through stdio is given back to a seekable
  // file, and taken first from a pipe where the C library shows it
  // (stdio_ahead.cpp). A stream with no descriptor (fopencookie, fmemopen)
  // is read through stdio.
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
  // Says that the input surely holds n more bytes from the first byte not
  // yet taken: a stream that cannot seek is read that far in large reads.
  void expect(uint64_t n) {
    if (!bounded_) return;
    const uint64_t until = brought_ - available() + n;
    if (until > expect_until_) expect_until_ = until;
  }
  // Reads more only where it is there already, and false where it is not:
  // memory, a regular file or a stream without a descriptor; from a
  // descriptor that cannot seek, what has arrived, through stdio, where the
  // C library shows its buffer. A pipe or terminal is not waited on for
  // bytes no one needs.
  bool refill_at_hand();

  // Gives the bytes read but not taken back: to a seekable file's
  // descriptor, so the next reader of it starts where this one stopped,
  // or, with ungetc, to a stream that cannot seek, for the next read of the
  // stream. True where the descriptor was left so, or a stream without one.
  bool give_back();
  // Leaves a seekable input where it stood when this source was made, as
  // if nothing had been read. False where it cannot seek (or is memory).
  bool return_to_start();

  // A descriptor that cannot seek (a pipe, a socket, a terminal): what
  // follows an image may arrive only after the image was read.
  bool arrives_over_time() const { return bounded_ && descriptor_ >= 0; }

  // Whether the input ended through a read error, and its errno.
  bool failed() const { return read_errno_ != 0; }
  int read_errno() const { return read_errno_; }
  // Whether a stream's buffer could not be had: nothing can be read.
  bool out_of_memory() const { return file_ != nullptr && buffer_ == nullptr; }
  // Memory sources: the bytes taken so far from the start of the data.
  size_t taken() const { return static_cast<size_t>(cur_ - memory_start_); }

 private:
  // Moves a stream's descriptor; the bytes read but not taken are then gone.
  bool seek(long long offset, int whence);

  FILE* file_ = nullptr;
  int descriptor_ = -1;
  long long start_offset_ = -1;  // a seekable descriptor's offset at the start
  // A stream that cannot seek, or has no descriptor: read no further than
  // expected, then a byte at a time.
  bool bounded_ = false;
  int regular_ = -1;           // whether the descriptor is a regular file; -1 until asked
  uint64_t brought_ = 0;       // bytes brought into the window, in all
  uint64_t expect_until_ = 0;  // of those, how far the input surely reaches
  // Held with malloc: even the nothrow form of new throws inside, which
  // ends the process where no memory is left to throw with.
  struct Free {
    void operator()(uint8_t* p) const { std::free(p); }
  };
  std::unique_ptr<uint8_t[], Free> buffer_;  // streams only
  const uint8_t* memory_start_ = nullptr;    // memory sources: the data
  const uint8_t* memory_end_ = nullptr;
  size_t step_ = 0;
  const uint8_t* cur_ = nullptr;
  const uint8_t* end_ = nullptr;
  bool ended_ = false;
  int read_errno_ = 0;
};

}  // namespace lumaro

#endif
