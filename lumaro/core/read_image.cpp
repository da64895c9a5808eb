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
#include "pnm_header.h"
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

// A struct the caller allocated, as far as its size says it reaches: a
// program built against an older header has a shorter one, whose fields are
// a prefix of this version's. The rest is as LUMARO_INIT leaves it: zero.
template <typename Struct>
bool copy_in(const Struct* given, Struct& full) {
  full = Struct{};
  if (given == nullptr) return true;
  if (given->size < sizeof given->size) return false;
  std::memcpy(&full, given, std::min(given->size, sizeof full));
  return true;
}

// The caller's struct is given what its size holds, its size kept.
template <typename Struct>
void copy_out(Struct& full, Struct* given) {
  if (given == nullptr) return;
  full.size = given->size;
  std::memcpy(given, &full, std::min(given->size, sizeof full));
}

// A result the caller gave, or none: at least its status must fit.
bool result_fits(const lumaro_result* result) {
  return result == nullptr || result->size >= offsetof(lumaro_result, status) + sizeof(int);
}

Limits limits_of(const lumaro_limits& given) {
  Limits limits;
  const auto lower = [](auto& limit, auto asked) {
    if (asked != 0 && asked < limit) limit = asked;
  };
  lower(limits.max_width, given.max_width);
  lower(limits.max_height, given.max_height);
  lower(limits.max_samples, given.max_samples);
  return limits;
}

void set_result(lumaro_result* result, const ReadStatus& status, bool left_after_image,
                size_t consumed) {
  if (result == nullptr) return;
  lumaro_result full{};
  full.status = status.code;
  const std::string_view message = status.error.view();
  const size_t n = std::min(message.size(), sizeof full.message - 1);
  std::memcpy(full.message, message.data(), n);
  full.note = status.note;
  full.compression = status.compression;
  std::memcpy(full.start, status.start, sizeof full.start);
  full.start_size = status.start_size;
  full.left_after_image = left_after_image ? 1 : 0;
  full.consumed = consumed;
  copy_out(full, result);
}

// The image read, handed to the caller; nullptr when memory runs out.
lumaro_image* hand_over(Graymap& read) {
  void* const memory = std::malloc(sizeof(OwnedImage));
  if (memory == nullptr) return nullptr;
  // A picture of width 0 has no rows to look up, however many it has: no
  // row array is made (a header of 0 x 268435455 would otherwise ask for
  // 2 GiB of pointers). Rows of no samples need no storage either.
  uint32_t** rows = nullptr;
  if (read.cols > 0 && read.rows > 0) {
    rows = static_cast<uint32_t**>(std::malloc(read.rows * sizeof(uint32_t*)));
    if (rows == nullptr) {
      std::free(memory);
      return nullptr;
    }
  }
  auto* const owned = new (memory)
      OwnedImage{lumaro_image{read.cols, read.rows, read.maxval, rows}, std::move(read.samples)};
  if (rows != nullptr) owned->samples.row_pointers(rows);
  return &owned->image;
}

// A call refused before any reading: a null argument, or a struct whose
// size is not set.
lumaro_status refuse_call(lumaro_result* result) {
  ReadStatus status;
  refuse(status, LUMARO_EINVAL, lumaro_status_text(LUMARO_EINVAL));
  if (result_fits(result)) set_result(result, status, false, 0);
  return LUMARO_EINVAL;
}

// A stream whose buffer could not be had is refused as memory short.
bool refuse_without_buffer(const ByteSource& in, ReadStatus& status) {
  if (!in.out_of_memory()) return false;
  refuse(status, LUMARO_ENOMEM, "out of memory");
  return true;
}

enum class From { stream, memory };

lumaro_status read_into(ByteSource& in, From from, const lumaro_limits& limits,
                        lumaro_image** image, lumaro_result* result) {
  Graymap read;
  ReadStatus status;
  if (!refuse_without_buffer(in, status)) status = read_graymap(in, read, limits_of(limits));
  bool left = false;
  if (status.ok()) {
    *image = hand_over(read);
    if (*image == nullptr) {
      status = ReadStatus{};
      refuse(status, LUMARO_ENOMEM, "out of memory");
    } else if (from == From::stream) {
      left = in.give_back();
    }
  }
  set_result(result, status, left, from == From::memory && status.ok() ? in.taken() : 0);
  return status.code;
}

lumaro_form form_of(const Header& header) {
  if (header.pam) return LUMARO_FORM_PAM;
  if (header.depth == 3) {
    return header.raster == Raster::plain_gray ? LUMARO_FORM_PPM_PLAIN : LUMARO_FORM_PPM_RAW;
  }
  switch (header.raster) {
    case Raster::plain_bits: return LUMARO_FORM_PBM_PLAIN;
    case Raster::plain_gray: return LUMARO_FORM_PGM_PLAIN;
    case Raster::raw_bits: return LUMARO_FORM_PBM_RAW;
    case Raster::raw_gray: return LUMARO_FORM_PGM_RAW;
  }
  return LUMARO_FORM_NONE;
}

lumaro_status info_of(ByteSource& in, From from, const lumaro_limits& limits, lumaro_info* info,
                      lumaro_result* result) {
  ReadStatus status;
  Header header;
  lumaro_info full{};
  // A header refused for its color or its size was read whole first: it
  // is described.
  if (!refuse_without_buffer(in, status) &&
      (read_header(in, limits_of(limits), header, status) || status.code == LUMARO_ECOLOR ||
       status.code == LUMARO_ELIMIT)) {
    full.width = header.cols;
    full.height = header.rows;
    full.maxval = header.maxval;
    full.form = form_of(header);
    full.depth = header.depth;
    const std::string_view type = header.tuple_type.view();
    std::memcpy(full.tuple_type, type.data(), type.size());
    if (from == From::memory) full.header_size = in.taken();
  }
  if (from == From::stream) in.return_to_start();
  copy_out(full, info);
  set_result(result, status, false, 0);
  return status.code;
}

}  // namespace

}  // namespace lumaro

extern "C" {

lumaro_status lumaro_read_file(FILE* stream, const lumaro_limits* limits, lumaro_image** image,
                               lumaro_result* result) {
  if (image != nullptr) *image = nullptr;
  lumaro_limits asked;
  if (stream == nullptr || image == nullptr || !lumaro::result_fits(result) ||
      !lumaro::copy_in(limits, asked)) {
    return lumaro::refuse_call(result);
  }
  lumaro::ByteSource in(stream);
  return lumaro::read_into(in, lumaro::From::stream, asked, image, result);
}

lumaro_status lumaro_read_memory(const void* data, size_t size, const lumaro_limits* limits,
                                 lumaro_image** image, lumaro_result* result) {
  if (image != nullptr) *image = nullptr;
  lumaro_limits asked;
  if ((data == nullptr && size > 0) || image == nullptr || !lumaro::result_fits(result) ||
      !lumaro::copy_in(limits, asked)) {
    return lumaro::refuse_call(result);
  }
  lumaro::ByteSource in(static_cast<const uint8_t*>(data), size);
  return lumaro::read_into(in, lumaro::From::memory, asked, image, result);
}

lumaro_status lumaro_info_file(FILE* stream, const lumaro_limits* limits, lumaro_info* info,
                               lumaro_result* result) {
  lumaro_limits asked;
  lumaro_info checked;
  if (stream == nullptr || info == nullptr || !lumaro::result_fits(result) ||
      !lumaro::copy_in(limits, asked) || !lumaro::copy_in<lumaro_info>(info, checked)) {
    return lumaro::refuse_call(result);
  }
  lumaro::ByteSource in(stream);
  return lumaro::info_of(in, lumaro::From::stream, asked, info, result);
}

lumaro_status lumaro_info_memory(const void* data, size_t size, const lumaro_limits* limits,
                                 lumaro_info* info, lumaro_result* result) {
  lumaro_limits asked;
  lumaro_info checked;
  if ((data == nullptr && size > 0) || info == nullptr || !lumaro::result_fits(result) ||
      !lumaro::copy_in(limits, asked) || !lumaro::copy_in<lumaro_info>(info, checked)) {
    return lumaro::refuse_call(result);
  }
  lumaro::ByteSource in(static_cast<const uint8_t*>(data), size);
  return lumaro::info_of(in, lumaro::From::memory, asked, info, result);
}

void lumaro_image_free(lumaro_image* image) {
  if (image == nullptr) return;
  auto* const owned = reinterpret_cast<lumaro::OwnedImage*>(image);
  std::free(image->rows);
  owned->~OwnedImage();
  std::free(owned);
}

const char* lumaro_status_text(int status) {
  switch (status) {
    case LUMARO_OK: return "read";
    case LUMARO_EINVAL: return "a null argument, or a struct whose size is not set";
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
    default: return "unknown status";
  }
}

const char* lumaro_note_text(int note) {
  return note > LUMARO_NOTE_NONE && note <= LUMARO_NOTE_CRLF_HEADER
             ? lumaro::note_text(static_cast<lumaro_note>(note))
             : "";
}

int lumaro_version(void) { return LUMARO_VERSION; }

const char* lumaro_version_string(void) { return LUMARO_VERSION_STRING; }

}  // extern "C"
