// SPDX-License-Identifier: MIT
// The reader's public face (lumaro.h): the core's reading, with its status
// and image handed over in C's terms. Nothing here outlives a call but the
// image, which is the caller's.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "byte_source.h"
#include "lumaro.h"
#include "pnm_reader.h"
#include "pnm_text.h"

namespace lumaro {

namespace {

// An image as the caller holds it: lumaro_image first, so the caller's
// pointer is this object's.
struct OwnedImage {
  lumaro_image image;
  RowStore samples;
};

Limits limits_of(const lumaro_limits* given) {
  Limits limits;
  if (given == nullptr) return limits;
  const auto lower = [](auto& limit, auto asked) {
    if (asked != 0 && asked < limit) limit = asked;
  };
  lower(limits.max_width, given->max_width);
  lower(limits.max_height, given->max_height);
  lower(limits.max_samples, given->max_samples);
  return limits;
}

void copy_text(char (&to)[LUMARO_MESSAGE_SIZE], std::string_view text) {
  const size_t n = std::min(text.size(), sizeof to - 1);
  std::memcpy(to, text.data(), n);
  to[n] = '\0';
}

void set_result(lumaro_result* result, const ReadStatus& status, bool left_after_image) {
  if (result == nullptr) return;
  result->status = status.code;
  copy_text(result->message, status.error.view());
  result->note = status.note;
  copy_text(result->note_text, note_text(status.note));
  result->compression = status.compression;
  std::memcpy(result->start, status.start, sizeof result->start);
  result->start_size = status.start_size;
  result->left_after_image = left_after_image ? 1 : 0;
}

// The image read, handed to the caller; nullptr when memory runs out.
lumaro_image* hand_over(Graymap& read) {
  void* const memory = std::malloc(sizeof(OwnedImage));
  if (memory == nullptr) return nullptr;
  // Rows of no samples need no storage; calloc leaves their pointers null
  // without touching the pages.
  auto** const rows =
      static_cast<uint32_t**>(std::calloc(std::max<size_t>(read.rows, 1), sizeof(uint32_t*)));
  if (rows == nullptr) {
    std::free(memory);
    return nullptr;
  }
  auto* const owned = new (memory)
      OwnedImage{lumaro_image{read.cols, read.rows, read.maxval, rows}, std::move(read.samples)};
  owned->samples.row_pointers(rows);
  return &owned->image;
}

lumaro_status read_into(ByteSource& in, const lumaro_limits* limits, lumaro_image** image,
                        lumaro_result* result, bool give_back) {
  Graymap read;
  ReadStatus status = read_graymap(in, read, limits_of(limits));
  bool left = false;
  if (status.ok()) {
    *image = hand_over(read);
    if (*image == nullptr) {
      status = ReadStatus{};
      refuse(status, LUMARO_ENOMEM, "out of memory");
    } else if (give_back) {
      left = in.give_back();
    }
  }
  set_result(result, status, left);
  return status.code;
}

// A call without somewhere to put the image is refused before any reading.
lumaro_status refuse_call(lumaro_result* result) {
  ReadStatus status;
  refuse(status, LUMARO_EINVAL, lumaro_status_text(LUMARO_EINVAL));
  set_result(result, status, false);
  return LUMARO_EINVAL;
}

}  // namespace

}  // namespace lumaro

extern "C" {

lumaro_status lumaro_read_file(FILE* stream, const lumaro_limits* limits, lumaro_image** image,
                               lumaro_result* result) {
  if (image != nullptr) *image = nullptr;
  if (stream == nullptr || image == nullptr) return lumaro::refuse_call(result);
  lumaro::ByteSource in(stream);
  return lumaro::read_into(in, limits, image, result, true);
}

lumaro_status lumaro_read_memory(const void* data, size_t size, const lumaro_limits* limits,
                                 lumaro_image** image, lumaro_result* result) {
  if (image != nullptr) *image = nullptr;
  if ((data == nullptr && size > 0) || image == nullptr) return lumaro::refuse_call(result);
  lumaro::ByteSource in(static_cast<const uint8_t*>(data), size);
  return lumaro::read_into(in, limits, image, result, false);
}

void lumaro_image_free(lumaro_image* image) {
  if (image == nullptr) return;
  auto* const owned = reinterpret_cast<lumaro::OwnedImage*>(image);
  std::free(image->rows);
  owned->~OwnedImage();
  std::free(owned);
}

const char* lumaro_status_text(lumaro_status status) {
  switch (status) {
    case LUMARO_OK: return "read";
    case LUMARO_EINVAL: return "a null argument";
    case LUMARO_ENOMEM: return "out of memory";
    case LUMARO_EREAD: return "read error";
    case LUMARO_EEMPTY: return "empty input";
    case LUMARO_ETRUNCATED: return "premature end of file";
    case LUMARO_ENOTPNM: return "not a PBM, PGM or PAM image";
    case LUMARO_EOTHERKIND: return "a picture of another format";
    case LUMARO_ECOMPRESSED: return "compressed data";
    case LUMARO_ECOLOR: return "a color image";
    case LUMARO_EHEADER: return "a header that breaks the format's rules";
    case LUMARO_ESAMPLE: return "a wrong sample";
    case LUMARO_ELIMIT: return "beyond a size limit";
  }
  return "unknown status";
}

int lumaro_version(void) { return LUMARO_VERSION; }

}  // extern "C"
