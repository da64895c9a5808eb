// SPDX-License-Identifier: MIT
// The conversion with its text written into memory, as the page builds it:
// each fixture's text exactly, in memory sized by facesaver_text_memory to
// the byte, and memory a byte short overrun without a write past its end.
#include "memory_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "facesaver_conversion.h"
#include "lumaro.h"

namespace {

namespace fs = std::filesystem;

const fs::path kData = GRAYFACE_TEST_DATA;

std::string contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Text {
  bool overrun;
  std::string text;
  size_t memory;  // what facesaver_text_memory asked for
};

// Converts the graymap into memory of the size asked for, less `short_by`.
Text convert(const fs::path& graymap, size_t short_by) {
  lumaro_image* image = nullptr;
  lumaro_result result;
  LUMARO_INIT(result);
  const std::string bytes = contents(graymap);
  EXPECT_EQ(lumaro_read_memory(bytes.data(), bytes.size(), nullptr, &image, &result), LUMARO_OK)
      << result.message;
  if (image == nullptr) return {};
  const int cols = static_cast<int>(image->width);
  const int rows = static_cast<int>(image->height);
  const auto memory =
      static_cast<size_t>(facesaver_text_memory(cols, rows, facesaver_depth(image->maxval)));
  // Memory of its own, so that AddressSanitizer sees a write past it.
  std::vector<char> buffer(memory - short_by);
  memory_text = MemoryText{buffer.data(), buffer.data() + buffer.size(), false};
  write_facesaver(image->rows, cols, rows, image->maxval);
  lumaro_image_free(image);
  return {memory_text.overrun, std::string(buffer.data(), memory_text.next), memory};
}

TEST(MemoryText, EveryFixtureExactlyInTheMemoryAskedFor) {
  int checked = 0;
  for (const auto& entry : fs::directory_iterator(kData)) {
    if (entry.path().extension() != ".fs") continue;
    for (const char* kind : {".pgm", ".pbm", ".pam"}) {
      fs::path graymap = entry.path();
      graymap.replace_extension(kind);
      if (!fs::exists(graymap)) continue;
      SCOPED_TRACE(graymap.string());
      const Text converted = convert(graymap, 0);
      EXPECT_FALSE(converted.overrun);
      EXPECT_EQ(converted.text, contents(entry.path()));
      // The text and the NUL after its last formatted line, to the byte.
      EXPECT_EQ(converted.memory, converted.text.size() + 1);
      ++checked;
    }
  }
  EXPECT_GE(checked, 10);
}

TEST(MemoryText, MemoryTooShortIsOverrunNotOverwritten) {
  for (const char* name : {"width0.pgm", "maxval255-31x1.pgm", "bitmap-raw.pbm"}) {
    SCOPED_TRACE(name);
    const std::string expected =
        contents(kData / (std::string(name, std::string(name).rfind('.')) + ".fs"));
    for (size_t short_by : {size_t{1}, size_t{2}, size_t{40}}) {
      const Text converted = convert(kData / name, short_by);
      EXPECT_TRUE(converted.overrun) << short_by;
      // What was written is the text's beginning.
      EXPECT_EQ(expected.compare(0, converted.text.size(), converted.text), 0) << short_by;
    }
  }
}

// Every width up to two lines' worth at each depth, every row padded to a
// whole byte: the memory asked for is the text and its NUL, to the byte.
TEST(MemoryText, MemoryAskedForFitsEveryShape) {
  for (const uint32_t maxval : {1u, 3u, 15u, 255u}) {
    for (int cols = 0; cols <= 70; ++cols) {
      for (int rows = 0; rows <= 2; ++rows) {
        std::vector<std::vector<uint32_t>> samples(
            static_cast<size_t>(rows), std::vector<uint32_t>(static_cast<size_t>(cols), maxval));
        std::vector<uint32_t*> image;
        image.reserve(samples.size());
        for (auto& row : samples) image.push_back(row.data());
        const auto memory =
            static_cast<size_t>(facesaver_text_memory(cols, rows, facesaver_depth(maxval)));
        std::vector<char> buffer(memory);
        memory_text = MemoryText{buffer.data(), buffer.data() + buffer.size(), false};
        write_facesaver(image.data(), cols, rows, maxval);
        EXPECT_FALSE(memory_text.overrun) << maxval << ": " << cols << " x " << rows;
        EXPECT_EQ(static_cast<size_t>(memory_text.next - buffer.data()) + 1, memory)
            << maxval << ": " << cols << " x " << rows;
      }
    }
  }
}

TEST(MemoryText, DepthAndItsRefusal) {
  const struct {
    uint32_t maxval;
    int bits;
  } cases[] = {{1, 1}, {2, 2}, {3, 2}, {4, 4}, {15, 4}, {16, 8}, {255, 8}, {256, 0}, {65535, 0}};
  for (const auto& c : cases) EXPECT_EQ(facesaver_depth(c.maxval), c.bits) << c.maxval;
}

}  // namespace
