// SPDX-License-Identifier: MIT
// What a read of a graymap ends with: nothing wrong, or what is.
#ifndef LUMARO_READ_STATUS_H
#define LUMARO_READ_STATUS_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "lumaro.h"

namespace lumaro {

// Text of a bounded size, kept in place: making it never allocates, so a
// reader that has run out of memory can still say so. Text beyond the
// capacity is cut. The reader indexes no string_view: with the C++
// library's assertions on (_GLIBCXX_ASSERTIONS) operator[] calls into the
// C++ runtime, which the reader does without.
template <size_t Capacity>
class FixedText {
 public:
  static constexpr size_t kCapacity = Capacity;
  void assign(std::string_view text) {
    size_ = 0;
    append(text);
  }
  void append(std::string_view text);
  void append(char c) { append(std::string_view(&c, 1)); }
  bool empty() const { return size_ == 0; }
  size_t size() const { return size_; }
  std::string_view view() const { return std::string_view(text_, size_); }
  const char* c_str() const { return text_; }
  void resize(size_t size) {
    if (size < size_) text_[size_ = size] = '\0';
  }

 private:
  char text_[Capacity + 1] = {};
  size_t size_ = 0;
};

template <size_t Capacity>
void FixedText<Capacity>::append(std::string_view text) {
  const size_t n = text.size() < Capacity - size_ ? text.size() : Capacity - size_;
  if (n != 0) std::memcpy(text_ + size_, text.data(), n);
  size_ += n;
  text_[size_] = '\0';
}

// Every message the reader makes fits: the longest quote a tuple type of
// 255 bytes, the rest about 200.
using Message = FixedText<640>;
static_assert(Message::kCapacity < LUMARO_MESSAGE_SIZE, "a message fits the public result");

struct ReadStatus {
  lumaro_status code = LUMARO_OK;
  Message error;  // what is wrong, without naming the input; empty when read
  // LUMARO_ECOMPRESSED: the compression's name, e.g. "gzip".
  const char* compression = nullptr;
  // Of an input refused as no graymap: its first bytes, as far as looked at.
  uint8_t start[LUMARO_START_SIZE] = {};
  size_t start_size = 0;
  lumaro_note note = LUMARO_NOTE_NONE;  // of an image read: what may be wrong with it
  bool ok() const { return code == LUMARO_OK; }
};

}  // namespace lumaro

#endif
