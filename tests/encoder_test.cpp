// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "facesaver_encoder.h"

namespace {

// Checks the encoder's text output byte for byte by capturing standard output around a whole
// picture: header, samples, then flush. The expected text is built separately from the header
// fields and hex data, so the two sides share no encoder code. The encoder keeps state between
// calls, so the last test runs pictures back to back to show that a new header clears it.
const char kNineFields[] =
    "FirstName: \nLastName: \nE-mail: \nTelephone: \nCompany: \n"
    "Address1: \nAddress2: \nCityStateZip: \nDate: \n";

// The whole text the encoder writes for one picture.
std::string encode(int cols, int rows, int bits, const std::vector<uint32_t>& samples) {
  testing::internal::CaptureStdout();
  write_header(cols, rows, bits);
  for (uint32_t sample : samples) pack_sample(sample);
  flush_samples();
  return testing::internal::GetCapturedStdout();
}

std::string header(int cols, int rows, int bits) {
  const std::string numbers =
      std::to_string(cols) + " " + std::to_string(rows) + " " + std::to_string(bits) + "\n";
  // The last newline makes the blank line that ends the header, so even a picture without samples
  // has it.
  return kNineFields + ("PicData: " + numbers) + ("Image: " + numbers) + "\n";
}

std::vector<uint32_t> counting(uint32_t count) {
  std::vector<uint32_t> samples(count);
  for (uint32_t i = 0; i < count; ++i) samples[i] = i;
  return samples;
}

std::string hex_counting(uint32_t from, uint32_t to) {
  static const char digits[] = "0123456789abcdef";
  std::string text;
  for (uint32_t i = from; i < to; ++i) {
    // High digit first, so 30 gives "1e"; only the low eight bits of a value are shown.
    text += digits[i >> 4 & 0xF];
    text += digits[i & 0xF];
  }
  return text;
}

struct PackCase {
  const char* name;
  int bits;
  std::vector<uint32_t> samples;
  std::string data;  // what follows the header
};

// GoogleTest finds this by argument lookup and prints the case's name in place of its raw bytes.
void PrintTo(const PackCase& c, std::ostream* os) { *os << c.name; }

class Packing : public testing::TestWithParam<PackCase> {};

TEST_P(Packing, WritesDataSection) {
  const PackCase& c = GetParam();
  const int cols = static_cast<int>(c.samples.size());
  EXPECT_EQ(encode(cols, 1, c.bits, c.samples), header(cols, 1, c.bits) + c.data);
}

// Samples fill a byte from its top bit: 3, 0, 1, 2 at two bits are 11 00 01 10, or c6, and the
// leftover 3 is padded to c0. A line holds 30 bytes, 60 digits, whatever the sample size.
INSTANTIATE_TEST_SUITE_P(
    Encoder, Packing,
    testing::Values(
        PackCase{"eight_bits_one_sample_a_byte", 8, {255, 10}, "ff0a\n"},
        PackCase{"one_bit_msb_first", 1, {1, 0, 1, 1, 0, 0, 1, 0}, "b2\n"},
        PackCase{"two_bits_partial_byte_zero_filled", 2, {3, 0, 1, 2, 3}, "c6c0\n"},
        PackCase{"four_bits", 4, {1, 2, 3}, "1230\n"},
        PackCase{"four_bits_single_sample", 4, {7}, "70\n"},
        PackCase{"one_bit_ninth_sample_starts_a_byte", 1, {1, 1, 1, 1, 1, 1, 1, 1, 1}, "ff80\n"},
        PackCase{"full_line_gets_only_closing_end", 8, counting(30), hex_counting(0, 30) + "\n"},
        PackCase{"byte_31_starts_a_new_line", 8, counting(31),
                 hex_counting(0, 30) + "\n" + hex_counting(30, 31) + "\n"},
        PackCase{"two_full_lines", 8, counting(60),
                 hex_counting(0, 30) + "\n" + hex_counting(30, 60) + "\n"},
        PackCase{"one_bit_line_breaks_by_bytes", 1, std::vector<uint32_t>(size_t{31} * 8, 1),
                 std::string(60, 'f') + "\nff\n"},
        PackCase{"no_samples", 8, {}, "\n"}),
    [](const testing::TestParamInfo<PackCase>& test) { return test.param.name; });

TEST(Encoder, HeaderCarriesWidthHeightAndBits) {
  const std::string text = encode(31, 1, 8, counting(31));
  EXPECT_EQ(text.substr(0, text.find("\n\n") + 2),
            std::string(kNineFields) + "PicData: 31 1 8\nImage: 31 1 8\n\n");
}

TEST(Encoder, StartsAfreshAfterHeader) {
  // A full line left by one picture must not break the next one's first line.
  encode(30, 1, 8, counting(30));
  EXPECT_EQ(encode(1, 1, 1, {1}), header(1, 1, 1) + "80\n");
  // Nor a byte left pending, unflushed: write_header sets every field.
  testing::internal::CaptureStdout();
  write_header(1, 1, 4);
  pack_sample(15);
  pack_sample(15);
  // Ends this capture, discarding its text, because GoogleTest allows one standard output capture
  // at a time and encode starts its own.
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(encode(2, 1, 4, {1, 2}), header(2, 1, 4) + "12\n");
}

}  // namespace
