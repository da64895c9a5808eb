// SPDX-License-Identifier: MIT
// The rasters of the gray portable anymap forms, rows top to bottom:
//   P5  raw graymap (and P7 of DEPTH 1): one byte a sample when maxval is
//       below 256, otherwise two, most significant first.
//   P2  plain graymap: the samples as decimal numbers between whitespace.
//   P4  raw bitmap: each row packed 8 pixels a byte, most significant bit
//       first, padded to a whole byte; a set bit is black.
//   P1  plain bitmap: one '0' (white) or '1' (black) a pixel; whitespace
//       between them is optional.
// Bitmaps read as maxval 1 with black 0 and white 1: samples are
// intensities. Plain rasters may hold '#' comments between samples too.
// Every sample lies within 0 ... maxval.
//
// The loops here are the reader's hot ones: they widen, unpack or scan
// samples straight from the input window into the store, a chunk at a time.
#include "pnm_raster.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "plain_scan.h"
#include "pnm_text.h"
#include "reader_limits.h"

namespace lumaro {

namespace {

// Widens raw samples into the store's room; true when one is above maxval.
// At a full-scale maxval (255 for one byte, 65535 for two) none can be, and
// the samples are widened without the compare.
// The check keeps the largest sample and compares it once: a running
// maximum is what vectorises best. GCC vectorises such loops at -O2 only
// where its cheapest model allows, and a packager's plain -O2 build would
// widen a sample at a time: these loops ask for the vectoriser themselves.
#if defined(__GNUC__) && !defined(__clang__)
#define LUMARO_VECTORISED \
  __attribute__((optimize("tree-loop-vectorize", "vect-cost-model=dynamic")))
#else
#define LUMARO_VECTORISED
#endif
template <bool kCheck>
LUMARO_VECTORISED bool widen_bytes(const uint8_t* in, uint32_t* out, size_t n, uint32_t maxval) {
  uint8_t largest = 0;
  for (size_t i = 0; i < n; ++i) {
    out[i] = in[i];
    if constexpr (kCheck) largest = std::max(largest, in[i]);
  }
  return largest > maxval;
}

template <bool kCheck>
LUMARO_VECTORISED bool widen_pairs(const uint8_t* in, uint32_t* out, size_t n, uint32_t maxval) {
  uint32_t largest = 0;
  for (size_t i = 0; i < n; ++i) {
    const uint32_t sample = static_cast<uint32_t>(in[2 * i] << 8 | in[2 * i + 1]);
    out[i] = sample;
    if constexpr (kCheck) largest = std::max(largest, sample);
  }
  return largest > maxval;
}

// The eight pixels of every bitmap byte, most significant bit first; a set
// bit (black) is 0: 8 KiB, which stays in the first-level cache while a
// bitmap is read.
struct BitmapPixels {
  uint32_t of[256][8] = {};
  constexpr BitmapPixels() {
    for (unsigned byte = 0; byte < 256; ++byte) {
      for (unsigned k = 0; k < 8; ++k) of[byte][k] = ((byte >> (7 - k)) & 1u) ^ 1u;
    }
  }
};
constexpr BitmapPixels kBitmapPixels;

// n bitmap pixels from packed bytes: whole bytes eight pixels at a time,
// copied from the table, then the pixels of a last partial byte.
void unpack_bits(const uint8_t* in, uint32_t* out, size_t n) {
  const size_t whole = n / 8;
  for (size_t b = 0; b < whole; ++b) {
    std::memcpy(out + 8 * b, kBitmapPixels.of[in[b]], sizeof kBitmapPixels.of[0]);
  }
  for (size_t i = whole * 8; i < n; ++i) out[i] = kBitmapPixels.of[in[i >> 3]][i & 7];
}

class RasterReader {
 public:
  RasterReader(ByteSource& in, const Header& header, RowStore& samples, ReadStatus& status)
      : in_(in), header_(header), samples_(samples), status_(status) {}

  bool run() {
    switch (header_.raster) {
      case Raster::raw_gray: return raw_gray();
      case Raster::raw_bits: return raw_bits();
      case Raster::plain_gray: return plain_gray();
      case Raster::plain_bits: return plain_bits();
    }
    return false;
  }

 private:
  bool fail_at_end(size_t row, size_t col) { return refuse_at_end(status_, in_, row, col); }
  // Samples from (row, col) to the raster's end, that one included.
  uint64_t samples_from(size_t row, size_t col) const {
    return uint64_t{header_.cols} * header_.rows - (uint64_t{row} * header_.cols + col);
  }
  bool above_maxval(size_t row, size_t col, uint32_t sample, bool shown = true);

  template <typename Fill>
  bool fill_raster(Fill fill);
  bool raw_gray();
  bool raw_bits();
  bool plain_gray();
  bool plain_sample(size_t row, size_t col, uint32_t& out);
  bool plain_bits();

  ByteSource& in_;
  const Header& header_;
  RowStore& samples_;
  ReadStatus& status_;
};

// A plain sample too long to hold is shown without its value.
bool RasterReader::above_maxval(size_t row, size_t col, uint32_t sample, bool shown) {
  char value[16] = "";
  if (shown) std::snprintf(value, sizeof value, " %u", sample);
  return refusef(status_, LUMARO_ESAMPLE, "sample%s at %s is above maxval %u", value,
                 where(row, col).c_str(), header_.maxval);
}

// Walks the raster in pieces of at most kChunkSamples within a row, top row
// first, handing fill(out, row, col, n) room for the n samples from (row, col).
// The walk is counted in samples, not rows: a zero-width picture has none to
// walk, however many rows it claims.
template <typename Fill>
bool RasterReader::fill_raster(Fill fill) {
  const size_t cols = header_.cols;
  size_t row = 0;
  size_t col = 0;
  for (uint64_t left = uint64_t{cols} * header_.rows; left > 0;) {
    const size_t n = std::min(kChunkSamples, cols - col);
    uint32_t* out = samples_.room(n);
    if (out == nullptr) {
      return refusef(status_, LUMARO_ENOMEM, "out of memory at row %zu of %u x %u samples", row,
                     header_.cols, header_.rows);
    }
    if (!fill(out, row, col, n)) return false;
    samples_.advance(n);
    left -= n;
    col += n;
    if (col == cols) {
      col = 0;
      ++row;
    }
  }
  return true;
}

bool RasterReader::raw_gray() {
  const uint32_t maxval = header_.maxval;
  const size_t width = maxval > 255 ? 2 : 1;  // bytes a sample
  const bool full_scale = maxval == (width == 1 ? 0xFFu : 0xFFFFu);
  using Widen = bool (*)(const uint8_t*, uint32_t*, size_t, uint32_t);
  const Widen widen = width == 1 ? (full_scale ? widen_bytes<false> : widen_bytes<true>)
                                 : (full_scale ? widen_pairs<false> : widen_pairs<true>);
  in_.expect(samples_from(0, 0) * width);
  return fill_raster([&](uint32_t* out, size_t row, size_t col, size_t n) {
    for (size_t done = 0; done < n;) {
      const size_t ready = in_.available() / width;
      if (ready == 0) {
        if (!in_.refill()) return fail_at_end(row, col + done);
        continue;
      }
      const size_t take = std::min(ready, n - done);
      if (widen(in_.data(), out + done, take, maxval)) {
        // A loop, not std::find_if: the C++ library's debug mode
        // (_GLIBCXX_DEBUG) checks its range in the C++ runtime.
        const uint32_t* first = out + done;
        while (*first <= maxval) ++first;
        return above_maxval(row, col + static_cast<size_t>(first - out), *first);
      }
      in_.skip(take * width);
      done += take;
    }
    return true;
  });
}

bool RasterReader::raw_bits() {
  in_.expect(uint64_t{header_.rows} * ((uint64_t{header_.cols} + 7) / 8));
  return fill_raster([&](uint32_t* out, size_t row, size_t col, size_t n) {
    for (size_t done = 0; done < n;) {
      if (in_.available() == 0 && !in_.refill()) return fail_at_end(row, col + done);
      const size_t bytes = std::min(in_.available(), (n - done + 7) / 8);
      const size_t pixels = std::min(n - done, bytes * 8);
      unpack_bits(in_.data(), out + done, pixels);
      in_.skip(bytes);
      done += pixels;
    }
    return true;
  });
}

// Plain samples are scanned straight from the input window (plain_scan.h)
// as far as the fast scan goes; what it stops at, and the window's last
// kPlainSlack bytes, take the careful path one sample at a time.
bool RasterReader::plain_gray() {
  const uint32_t maxval = header_.maxval;
  return fill_raster([&](uint32_t* out, size_t row, size_t col, size_t n) {
    for (size_t k = 0; k < n; ++k) {
      const uint8_t* p = in_.data();
      const uint8_t* const stop =
          in_.available() > kPlainSlack ? p + in_.available() - kPlainSlack : p;
      k += scan_plain_samples(p, stop, maxval, out + k, n - k);
      in_.skip(static_cast<size_t>(p - in_.data()));
      if (k == n) break;
      if (!plain_sample(row, col + k, out[k])) return false;
    }
    return true;
  });
}

// Each sample still to come takes a digit at least, and each after this one
// a separator before it.
bool RasterReader::plain_sample(size_t row, size_t col, uint32_t& out) {
  in_.expect(2 * samples_from(row, col) - 1);
  if (!skip_separators(in_)) return fail_at_end(row, col);
  int c = in_.peek();
  if (!is_digit(c)) {
    return refusef(status_, LUMARO_ESAMPLE, "expected a decimal number at %s, found %s",
                   where(row, col).c_str(), describe(c).c_str());
  }
  // Growth stops past the largest maxval: the sample is refused anyway.
  uint32_t sample = 0;
  bool whole = true;
  do {
    if (sample <= kMaxMaxval) {
      sample = sample * 10 + static_cast<uint32_t>(c - '0');
    } else {
      whole = false;
    }
    in_.get();
    c = in_.peek();
  } while (is_digit(c));
  if (c != kEnd && c != '#' && !is_space(c)) {
    return refusef(status_, LUMARO_ESAMPLE, "unexpected %s after the sample at %s",
                   describe(c).c_str(), where(row, col).c_str());
  }
  if (sample > header_.maxval) return above_maxval(row, col, sample, whole);
  out = sample;
  return true;
}

// Pixels and the whitespace between them are taken straight from the
// window; a comment, a wrong byte and the window's end take the careful
// path, one pixel at a time.
bool RasterReader::plain_bits() {
  return fill_raster([&](uint32_t* out, size_t row, size_t col, size_t n) {
    for (size_t k = 0; k < n; ++k) {
      const uint8_t* p = in_.data();
      const uint8_t* const end = p + in_.available();
      for (; k < n && p < end; ++p) {
        if (*p == '0' || *p == '1') {
          out[k++] = *p == '0' ? 1u : 0u;
        } else if (!is_space(*p)) {
          break;
        }
      }
      in_.skip(static_cast<size_t>(p - in_.data()));
      if (k == n) break;
      // Each pixel still to come takes a byte at least.
      in_.expect(samples_from(row, col + k));
      if (!skip_separators(in_)) return fail_at_end(row, col + k);
      const int c = in_.get();
      if (c != '0' && c != '1') {
        return refusef(status_, LUMARO_ESAMPLE, "expected '0' or '1' at %s, found %s",
                       where(row, col + k).c_str(), describe(c).c_str());
      }
      out[k] = c == '0' ? 1u : 0u;
    }
    return true;
  });
}

}  // namespace

bool read_raster(ByteSource& in, const Header& header, RowStore& samples, ReadStatus& status) {
  return RasterReader(in, header, samples, status).run();
}

}  // namespace lumaro
