// SPDX-License-Identifier: MIT
// The reader's sizes and limits, each with its reason, in one place: the
// tests aim at their edges through these names.
#ifndef LUMARO_READER_LIMITS_H
#define LUMARO_READER_LIMITS_H

#include <cstddef>
#include <cstdint>

#include "lumaro.h"

namespace lumaro {

// The library's own limit on width and height (lumaro.h says why).
constexpr uint32_t kMaxDimension = LUMARO_MAX_DIMENSION;
static_assert(uint64_t{kMaxDimension} * 8 <= INT32_MAX, "bit counts of a row must fit an int");

// What a caller allows: never more than the library's own limits.
struct Limits {
  uint32_t max_width = kMaxDimension;
  uint32_t max_height = kMaxDimension;
  uint64_t max_samples = UINT64_MAX;
};
// The formats' limit: a raw sample is at most two bytes.
constexpr uint32_t kMaxMaxval = 65535;
// Longest PAM keyword kept, and longest tuple type taken (all its TUPLTYPE
// lines joined by spaces): the types in use are a dozen bytes, and the
// caller's lumaro_info holds it whole.
constexpr size_t kMaxPamText = LUMARO_TUPLE_TYPE_SIZE - 1;

// The input window: big enough that a raw raster arrives in few reads,
// small enough to stay in cache.
constexpr size_t kReadBufferBytes = size_t{1} << 17;
// Samples moved into the store per step; a multiple of 8, so a bitmap's
// steps start on whole bytes.
constexpr size_t kChunkSamples = size_t{1} << 16;
static_assert(kChunkSamples % 8 == 0, "a bitmap's chunk must start on a whole byte");
// Samples in a storage block (4 MiB): the most memory a block may take
// before its data arrives.
constexpr size_t kBlockSamples = size_t{1} << 20;

}  // namespace lumaro

#endif
