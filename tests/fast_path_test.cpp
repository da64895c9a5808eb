// SPDX-License-Identifier: MIT
// Every fast path of the reader against its careful twin. The same bytes are
// read whole from memory (every fast path open), through a stream (the
// window refilled in buffer-sized pieces), and trickled in one or seven
// bytes a refill, which keeps the plain scan, the raw widening and the bitmap
// unpacking to their slowest steps. All must agree with each other and with
// what the file is known to hold. The inputs are long enough to reach every
// path: past the plain scan's slack, past one chunk of a row, past one
// storage block, bitmaps whose width is no multiple of 8.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "byte_source.h"
#include "facesaver_conversion.h"
#include "facesaver_reader.h"
#include "graymap_maker.h"
#include "lumaro_cli.h"
#include "pnm_reader.h"

namespace {

using lumaro::ByteSource;
using lumaro::Graymap;
using lumaro::ReadStatus;

// Sizes that reach past the reader's steps, whatever their size: a row past
// one chunk, and a picture of rows kWide long past one storage block.
constexpr uint32_t kPastAChunk = lumaro::kChunkSamples + 5;
constexpr uint32_t kWide = 1100;
constexpr uint32_t kTwoBlocksOfRows = lumaro::kBlockSamples / kWide + 50;

struct Reading {
  ReadStatus status;
  uint32_t cols = 0, rows = 0, maxval = 0;
  std::vector<uint32_t> samples;
};

FILE* file_holding(const std::string& bytes) {
  FILE* file = std::tmpfile();
  if (file == nullptr) return nullptr;
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::rewind(file);
  return file;
}

// A pipe's reads go no further than the image needs, so its windows end
// where a file's do not.
enum class Source { whole, stream, pipe, trickle, sevens };
const char* const kSourceNames[] = {"whole", "stream", "pipe", "one byte a refill",
                                    "seven bytes a refill"};

// The bytes through a pipe, written by a thread while they are read.
ReadStatus read_through_pipe(const std::string& bytes, Graymap& image) {
  int ends[2];
  if (pipe(ends) != 0) return ReadStatus{};
  std::thread writer([&bytes, end = ends[1]] {
    for (size_t at = 0; at < bytes.size();) {
      const ssize_t put = write(end, bytes.data() + at, bytes.size() - at);
      if (put <= 0) break;
      at += static_cast<size_t>(put);
    }
    close(end);
  });
  FILE* stream = fdopen(ends[0], "rb");
  ReadStatus status;
  if (stream != nullptr) {
    {
      ByteSource in(stream);
      status = lumaro::read_graymap(in, image);
    }
    // What a refusal left unread is drained, so the writer ends.
    char rest[4096];
    while (read(ends[0], rest, sizeof rest) > 0) {
    }
    std::fclose(stream);
  } else {
    close(ends[0]);
  }
  writer.join();
  return status;
}

Reading read_from(const std::string& bytes, Source source) {
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  Graymap image;
  Reading reading;
  if (source == Source::stream) {
    FILE* file = file_holding(bytes);
    EXPECT_NE(file, nullptr);
    ByteSource in(file);
    reading.status = lumaro::read_graymap(in, image);
    std::fclose(file);
  } else if (source == Source::pipe) {
    reading.status = read_through_pipe(bytes, image);
  } else {
    const size_t step = source == Source::whole ? 0 : source == Source::trickle ? 1 : 7;
    ByteSource in(data, bytes.size(), step);
    reading.status = lumaro::read_graymap(in, image);
  }
  if (!reading.status.ok()) return reading;
  reading.cols = image.cols;
  reading.rows = image.rows;
  reading.maxval = image.maxval;
  for (uint32_t r = 0; r < image.rows && image.cols > 0; ++r) {
    const uint32_t* row = image.samples.row(r);
    reading.samples.insert(reading.samples.end(), row, row + image.cols);
  }
  return reading;
}

struct Case {
  std::string name;
  std::string input;
  std::optional<Picture> holds;  // what an accepted file holds
  std::string message;           // a refusal's exact words, or a pattern of them
  bool pattern = false;
};

std::string at(uint32_t row, uint32_t col) {
  return "row " + std::to_string(row) + ", column " + std::to_string(col);
}

std::vector<Case> cases() {
  GraymapMaker make(1214);
  std::vector<Case> list;
  auto accepted = [&](const char* name, uint32_t cols, uint32_t rows, uint32_t maxval, Form form) {
    const Picture p = make.picture(cols, rows, maxval);
    list.push_back(Case{name, make.encode(p, form), p, "", false});
  };
  // One sample above maxval where only the whole, fast read reaches it.
  auto above_maxval = [&](const char* name, uint32_t cols, uint32_t rows, uint32_t maxval,
                          Form form, uint32_t row, uint32_t col, uint32_t value) {
    Picture p = make.picture(cols, rows, maxval);
    p.samples[size_t{row} * cols + col] = value;
    list.push_back(Case{name, make.encode(p, form), std::nullopt,
                        "sample " + std::to_string(value) + " at " + at(row, col) +
                            " is above maxval " + std::to_string(maxval),
                        false});
  };

  accepted("plain_gray_8_bit", 300, 300, 255, Form::plain_gray);
  accepted("plain_gray_16_bit", 700, 100, 65535, Form::plain_gray);
  accepted("plain_gray_one_digit", 400, 200, 9, Form::plain_gray);
  above_maxval("plain_above_maxval_late", 300, 300, 9, Form::plain_gray, 250, 123, 99);
  above_maxval("plain_five_digits_above_maxval", 300, 300, 65534, Form::plain_gray, 299, 299,
               65535);
  accepted("plain_bits", 1000, 90, 1, Form::plain_bits);
  accepted("raw_gray_two_storage_blocks", kWide, kTwoBlocksOfRows, 255, Form::raw_gray);
  above_maxval("raw_above_maxval_last", kWide, kTwoBlocksOfRows, 200, Form::raw_gray,
               kTwoBlocksOfRows - 1, kWide - 1, 201);
  accepted("raw_gray_16_bit_past_a_chunk", kPastAChunk, 3, 65535, Form::raw_gray);
  above_maxval("raw_16_bit_above_maxval", kPastAChunk, 3, 1000, Form::raw_gray, 2, kPastAChunk - 2,
               1001);
  accepted("raw_bits_past_a_chunk", kPastAChunk, 3, 1, Form::raw_bits);
  accepted("raw_bits_narrow", 13, 50, 1, Form::raw_bits);
  accepted("pam_16_bit", 500, 300, 300, Form::pam);

  // Damage: cut short, and a letter in a plain raster.
  const Picture p = make.picture(kWide, kTwoBlocksOfRows, 255);
  const std::string raw = make.encode(p, Form::raw_gray);
  const size_t raster_start = raw.size() - p.samples.size();
  const uint32_t kept = kWide * kTwoBlocksOfRows - 5000;
  list.push_back(Case{"raw_cut_short", raw.substr(0, raster_start + kept), std::nullopt,
                      "premature end of file at " + at(kept / kWide, kept % kWide), false});
  // Where a plain sample breaks depends on the random picture: the words
  // and the form of the place are known.
  std::string plain = list[0].input;
  plain[plain.size() - 1000] = 'x';
  list.push_back(Case{"plain_letter_late", plain, std::nullopt,
                      "(expected a decimal number at row [0-9]+, column [0-9]+, found 'x'|"
                      "unexpected 'x' after the sample at row [0-9]+, column [0-9]+)",
                      true});
  list.push_back(Case{"plain_cut_short", list[1].input.substr(0, list[1].input.size() - 3000),
                      std::nullopt, "premature end of file at row [0-9]+, column [0-9]+", true});
  return list;
}

TEST(FastPaths, ReadAsTheCarefulTwinReads) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    std::optional<Reading> first;
    for (const Source source :
         {Source::whole, Source::stream, Source::pipe, Source::trickle, Source::sevens}) {
      SCOPED_TRACE(kSourceNames[static_cast<int>(source)]);
      const Reading reading = read_from(c.input, source);
      if (c.holds) {
        ASSERT_TRUE(reading.status.ok()) << reading.status.error.view();
        EXPECT_EQ(reading.cols, c.holds->cols);
        EXPECT_EQ(reading.rows, c.holds->rows);
        EXPECT_EQ(reading.maxval, c.holds->maxval);
        EXPECT_TRUE(reading.samples == c.holds->samples) << "samples differ";
      } else {
        EXPECT_FALSE(reading.status.ok());
        if (c.pattern) {
          EXPECT_TRUE(
              std::regex_match(std::string(reading.status.error.view()), std::regex(c.message)))
              << reading.status.error.view();
        } else {
          EXPECT_EQ(reading.status.error.view(), c.message);
        }
      }
      if (!first) {
        first = reading;
        continue;
      }
      EXPECT_EQ(reading.status.error.view(), first->status.error.view());
      EXPECT_TRUE(reading.samples == first->samples) << "samples differ from the whole read's";
    }
  }
}

// Through the library's own entry point, which hands the rows over as an
// array of row pointers, and the program's conversion: the text must hold
// exactly the picture.
TEST(FastPaths, WholeConversionThroughTheLibrary) {
  GraymapMaker make(2026);
  struct Shape {
    uint32_t cols, rows, maxval;
    Form form;
  };
  for (const Shape s :
       {Shape{kWide, kTwoBlocksOfRows, 200, Form::raw_gray}, Shape{3, 400000, 255, Form::raw_gray},
        Shape{kPastAChunk, 3, 1, Form::raw_bits}, Shape{300, 300, 100, Form::plain_gray},
        Shape{1001, 7, 5, Form::plain_gray}}) {
    SCOPED_TRACE(testing::Message() << s.cols << " x " << s.rows << " maxval " << s.maxval);
    const Picture p = make.picture(s.cols, s.rows, s.maxval);
    FILE* file = file_holding(make.encode(p, s.form));
    ASSERT_NE(file, nullptr);
    int cols = 0, rows = 0;
    uint32_t maxval = 0;
    uint32_t** image = pgm_readpgm(file, &cols, &rows, &maxval);
    std::fclose(file);
    testing::internal::CaptureStdout();
    write_facesaver(image, cols, rows, maxval);
    const std::string text = testing::internal::GetCapturedStdout();
    EXPECT_EQ(check_facesaver(text, p.cols, p.rows, p.maxval, p.samples), "");
    // The samples are rescaled in place, where the rows are.
    const uint32_t out_maxval = maxval == 1 ? 1 : maxval <= 3 ? 3 : maxval <= 15 ? 15 : 255;
    uint64_t wrong = 0;
    for (int r = 0; r < rows; ++r) {
      for (int c = 0; c < cols; ++c) {
        const uint32_t sample = p.samples[static_cast<size_t>(r) * p.cols + static_cast<size_t>(c)];
        wrong += image[r][c] != sample * out_maxval / maxval;
      }
    }
    EXPECT_EQ(wrong, 0u) << "rows not rescaled in place";
    pgm_freearray(image);
  }
}

// Once found by fuzzing: 2^28 rows of nothing walked one by one. The driver
// must not so much as look up a row of a zero-width picture.
TEST(FastPaths, ZeroWidthPictureLooksUpNoRow) {
  testing::internal::CaptureStdout();
  write_facesaver(nullptr, 0, static_cast<int>(lumaro::kMaxDimension), 255);
  const std::string text = testing::internal::GetCapturedStdout();
  EXPECT_EQ(check_facesaver(text, 0, lumaro::kMaxDimension, 255, {}), "");
}

}  // namespace
