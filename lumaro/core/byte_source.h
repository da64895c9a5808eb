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
  // The same, but only from a regular file or memory, whose bytes are all
  // there already: a pipe or terminal is not waited on for bytes no one needs.
  void fill_if_at_hand(size_t n);

  // Gives the bytes read but not taken back to a seekable input, so the next
  // reader of the descriptor starts where this one stopped. False where the
  // input cannot seek (or is memory).
  bool give_back();
  // Leaves a seekable input where it stood when this source was made, as
  // if nothing had been read. False where it cannot seek (or is memory).
  bool return_to_start();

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
