// SPDX-License-Identifier: MIT
// The fast plain scan on its own: the eight-bytes-at-once digit count and
// value against every byte that can end a number, and where the scan of a
// run of samples must stop and leave the rest to the careful scan.
#include "plain_scan.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

using lumaro::kPlainSlack;
using lumaro::leading_digits;
using lumaro::scan_plain_samples;

const uint8_t* bytes(const std::string& text) {
  return reinterpret_cast<const uint8_t*>(text.data());
}

TEST(PlainScan, CountsDigitsUpToEveryOtherByte) {
  for (unsigned k = 0; k < 8; ++k) {
    for (int c = 0; c < 256; ++c) {
      if (c >= '0' && c <= '9') continue;
      std::string text(k, '7');
      text += static_cast<char>(c);
      text += std::string(8, '3');  // digits after the end do not count
      uint32_t value = 0;
      ASSERT_EQ(leading_digits(bytes(text), value), k) << "after " << k << " digits, byte " << c;
      if (k > 0) {
        EXPECT_EQ(value, std::stoul(text.substr(0, k))) << k << " digits";
      }
    }
  }
}

TEST(PlainScan, ValuesOfEightDigits) {
  std::mt19937 rng(8);
  for (int i = 0; i < 10000; ++i) {
    const std::string text = std::to_string(10000000 + rng() % 90000000);
    uint32_t value = 0;
    ASSERT_EQ(leading_digits(bytes(text), value), 8u) << text;
    EXPECT_EQ(value, std::stoul(text)) << text;
  }
}

struct Stop {
  const char* name;
  std::string text;  // samples, then the slack
  uint32_t maxval;
  std::vector<uint32_t> taken;
  size_t left_at;  // where p is left
};

void PrintTo(const Stop& c, std::ostream* os) { *os << c.name; }

class StopsAt : public testing::TestWithParam<Stop> {};

TEST_P(StopsAt, TakesOnlyTheCommonCase) {
  const Stop& c = GetParam();
  const std::string text = c.text + std::string(kPlainSlack, ' ');
  const uint8_t* p = bytes(text);
  std::vector<uint32_t> out(8, 99999);
  const size_t taken =
      scan_plain_samples(p, bytes(text) + c.text.size(), c.maxval, out.data(), out.size());
  out.resize(taken);
  EXPECT_EQ(out, c.taken);
  EXPECT_EQ(static_cast<size_t>(p - bytes(text)), c.left_at);
}

INSTANTIATE_TEST_SUITE_P(
    PlainScan, StopsAt,
    testing::Values(
        Stop{"all_taken", " 1 22\n333\t4444 55555 ", 65535, {1, 22, 333, 4444, 55555}, 20},
        Stop{"at_most_n", " 1 2 3 4 5 6 7 8 9 ", 9, {1, 2, 3, 4, 5, 6, 7, 8}, 16},
        Stop{"six_digits", " 12 000123 ", 255, {12}, 3}, Stop{"above_maxval", " 9 10 ", 9, {9}, 2},
        Stop{"comment", " 5 #x\n6 ", 9, {5}, 2}, Stop{"letter_after_digits", " 5 6x ", 9, {5}, 2},
        Stop{"sign", " 5 -6 ", 9, {5}, 2}, Stop{"whitespace_up_to_stop", " 5     ", 9, {5}, 2}),
    [](const testing::TestParamInfo<Stop>& test) { return test.param.name; });

}  // namespace
