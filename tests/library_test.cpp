#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lumaro.h"

namespace {

TEST(Library, MaxvalToBits) {
  const std::pair<uint32_t, int> cases[] = {{1, 1},   {2, 2},     {3, 2},     {4, 3},
                                            {7, 3},   {8, 4},     {15, 4},    {16, 5},
                                            {127, 7}, {128, 8},   {255, 8},   {256, 9},
                                            {65535, 16}, {65536, 17}, {UINT32_MAX, 32}};
  for (const auto& [maxval, bits] : cases) EXPECT_EQ(pm_maxvaltobits(maxval), bits) << maxval;
}

TEST(Library, BitsToMaxval) {
  const std::pair<int, uint32_t> cases[] = {{1, 1}, {2, 3}, {4, 15}, {8, 255}, {16, 65535},
                                            {32, UINT32_MAX}};
  for (const auto& [bits, maxval] : cases) EXPECT_EQ(pm_bitstomaxval(bits), maxval) << bits;
}

// pgm_init on a copy of the given arguments; what is left of them.
std::vector<std::string> init(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  int argc = static_cast<int>(args.size());
  pgm_init(&argc, argv.data());
  EXPECT_EQ(argv[static_cast<size_t>(argc)], nullptr);
  return std::vector<std::string>(argv.begin(), argv.begin() + argc);
}

TEST(Library, InitTakesOnlyItsOwnOptions) {
  using Args = std::vector<std::string>;
  EXPECT_EQ(init({"/usr/bin/grayface", "a.pgm"}), (Args{"/usr/bin/grayface", "a.pgm"}));
  EXPECT_EQ(init({"grayface"}), (Args{"grayface"}));
  EXPECT_EQ(init({"grayface", "-"}), (Args{"grayface", "-"}));
  EXPECT_EQ(init({"grayface", "--", "-x.pgm"}), (Args{"grayface", "-x.pgm"}));
  EXPECT_EQ(init({"grayface", "a.pgm", "--", "--", "-h"}), (Args{"grayface", "a.pgm", "--", "-h"}));
}

}  // namespace
