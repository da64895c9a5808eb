// SPDX-License-Identifier: MIT
// The reader's public face, called as callers call it: each input is read
// from memory, from a file that can seek and from a pipe, and all three
// must give the same status, message, note and image, but that the pipe
// reads as memory does the input past its leading whitespace; the
// header-only query must agree with the read. An input that starts with 'L' carries
// caller limits in its next 7 bytes (width and height 16 bits each,
// samples 24 bits), and the image after them.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "lumaro.h"

namespace {

struct Read {
  lumaro_status status;
  lumaro_result result;
  lumaro_image* image = nullptr;
};

bool same(const Read& a, const Read& b) {
  if (a.status != b.status || a.result.note != b.result.note ||
      std::strcmp(a.result.message, b.result.message) != 0) {
    return false;
  }
  if (a.status != LUMARO_OK) return a.image == nullptr && b.image == nullptr;
  const lumaro_image& x = *a.image;
  const lumaro_image& y = *b.image;
  if (x.width != y.width || x.height != y.height || x.maxval != y.maxval) return false;
  if (x.width == 0 || x.height == 0) return x.rows == nullptr && y.rows == nullptr;
  for (uint32_t r = 0; r < x.height; ++r) {
    if (std::memcmp(x.rows[r], y.rows[r], x.width * sizeof(uint32_t)) != 0) return false;
  }
  return true;
}

// The formats' whitespace.
bool is_space(uint8_t c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

void read_stream(FILE* stream, const lumaro_limits* limits, Read& read) {
  LUMARO_INIT(read.result);
  read.status = lumaro_read_file(stream, limits, &read.image, &read.result);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  lumaro_limits limits;
  LUMARO_INIT(limits);
  const lumaro_limits* given = nullptr;
  if (size >= 8 && data[0] == 'L') {
    limits.max_width = data[1] | uint32_t{data[2]} << 8;
    limits.max_height = data[3] | uint32_t{data[4]} << 8;
    limits.max_samples = data[5] | uint64_t{data[6]} << 8 | uint64_t{data[7]} << 16;
    given = &limits;
    data += 8;
    size -= 8;
  }

  Read memory;
  LUMARO_INIT(memory.result);
  memory.status = lumaro_read_memory(data, size, given, &memory.image, &memory.result);
  if (memory.status != memory.result.status) std::abort();

  Read file;
  FILE* seekable = std::tmpfile();
  if (seekable == nullptr) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, seekable) != size) std::abort();
  std::rewind(seekable);
  read_stream(seekable, given, file);
  std::fclose(seekable);

  // The whole input waits in the pipe before it is read.
  Read piped;
  int ends[2];
  if (pipe(ends) != 0) std::abort();
#ifdef F_SETPIPE_SZ
  fcntl(ends[1], F_SETPIPE_SZ, 1 << 20);
#endif
  if (size > 0 && write(ends[1], data, size) != static_cast<ssize_t>(size)) std::abort();
  close(ends[1]);
  FILE* pipe_stream = fdopen(ends[0], "rb");
  if (pipe_stream == nullptr) std::abort();
  read_stream(pipe_stream, given, piped);
  std::fclose(pipe_stream);

  // A stream that cannot seek takes whitespace before its image, which may
  // be what arrived after an image read before: the pipe reads as the
  // input past its leading whitespace does from memory.
  size_t blank = 0;
  while (blank < size && is_space(data[blank])) ++blank;
  Read unspaced;
  if (blank > 0) {
    LUMARO_INIT(unspaced.result);
    unspaced.status =
        lumaro_read_memory(data + blank, size - blank, given, &unspaced.image, &unspaced.result);
  }
  if (!same(memory, file) || !same(blank > 0 ? unspaced : memory, piped)) std::abort();

  // The header alone: the same size, or a refusal the read gave too.
  lumaro_info info;
  LUMARO_INIT(info);
  lumaro_result result;
  LUMARO_INIT(result);
  const lumaro_status header = lumaro_info_memory(data, size, given, &info, &result);
  if (header != LUMARO_OK) {
    if (header != memory.status || std::strcmp(result.message, memory.result.message) != 0) {
      std::abort();
    }
  } else if (memory.status == LUMARO_OK &&
             (info.width != memory.image->width || info.height != memory.image->height ||
              info.maxval != memory.image->maxval || info.form == LUMARO_FORM_NONE)) {
    std::abort();
  }
  // A header refused for its colour or its size is described, as one read
  // is; one refused for anything else is not.
  const bool described = header == LUMARO_OK || header == LUMARO_ECOLOR || header == LUMARO_ELIMIT;
  if (described != (info.form != LUMARO_FORM_NONE) || (described && info.depth == 0) ||
      (header == LUMARO_OK && info.depth != 1) || info.header_size > size ||
      (described != (info.header_size > 0)) ||
      std::memchr(info.tuple_type, 0, sizeof info.tuple_type) == nullptr) {
    std::abort();
  }
  lumaro_image_free(memory.image);
  lumaro_image_free(file.image);
  lumaro_image_free(piped.image);
  lumaro_image_free(unspaced.image);
  return 0;
}
