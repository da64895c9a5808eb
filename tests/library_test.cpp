#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "lumaro.h"
#include "reports.h"

namespace {

TEST(Library, MaxvalToBits) {
  const std::pair<uint32_t, int> cases[] = {
      {1, 1},   {2, 2},   {3, 2},   {4, 3},   {7, 3},      {8, 4},      {15, 4},         {16, 5},
      {127, 7}, {128, 8}, {255, 8}, {256, 9}, {65535, 16}, {65536, 17}, {UINT32_MAX, 32}};
  for (const auto& [maxval, bits] : cases) EXPECT_EQ(pm_maxvaltobits(maxval), bits) << maxval;
}

TEST(Library, BitsToMaxval) {
  const std::pair<int, uint32_t> cases[] = {{1, 1},   {2, 3},      {4, 15},
                                            {8, 255}, {16, 65535}, {32, UINT32_MAX}};
  for (const auto& [bits, maxval] : cases) EXPECT_EQ(pm_bitstomaxval(bits), maxval) << bits;
}

// pgm_init on a copy of the given arguments; what is left of them.
std::vector<std::string> init(std::vector<std::string> args) {
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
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

TEST(Library, QuotesNamesOnOneLineAndHarmless) {
  const std::pair<std::string, std::string> cases[] = {
      {"face.pgm", "'face.pgm'"},
      {"my face.pgm", "'my face.pgm'"},
      {"it's.pgm", "'it'\\''s.pgm'"},
      {"a\nb.pgm", "'a'$'\\n''b.pgm'"},
      {"\t", "$'\\t'"},
      {"\x1b[31mred", "$'\\033''[31mred'"},
      {"del\x7f", "'del'$'\\177'"},
      {"caf\xc3\xa9.pgm", "'caf\xc3\xa9.pgm'"},  // UTF-8 as it is
      {"\xc2\x9b"
       "2J",
       "$'\\302'$'\\233''2J'"},                      // a C1 control (CSI) is not
      {"\xc0\xaf", "$'\\300'$'\\257'"},              // nor an overlong form
      {"\xed\xa0\x80", "$'\\355'$'\\240'$'\\200'"},  // nor a surrogate
      {"\xf0\x9f\x99\x82!", "'\xf0\x9f\x99\x82!'"},
      {"cut\xe2\x82", "'cut'$'\\342'$'\\202'"},
      {"", "''"},
  };
  for (const auto& [text, shown] : cases) EXPECT_EQ(lumaro::quoted(text), shown) << shown;
}

#if defined(__GLIBC__)
// A stream whose first write fails as a full disk does, and whose later
// writes get through, as when space is freed meanwhile.
ssize_t fail_once(void* failed, const char*, size_t size) {
  if (!*static_cast<bool*>(failed)) {
    *static_cast<bool*>(failed) = true;
    errno = ENOSPC;
    return -1;
  }
  return static_cast<ssize_t>(size);
}

TEST(Library, OutputFailureKeepsTheFirstReason) {
  bool failed = false;
  FILE* stream =
      fopencookie(&failed, "w", cookie_io_functions_t{nullptr, fail_once, nullptr, nullptr});
  ASSERT_NE(stream, nullptr);
  static char buffer[64];
  std::setvbuf(stream, buffer, _IOFBF, sizeof buffer);
  FILE* const real_stdout = stdout;
  stdout = stream;
  errno = 0;
  for (int i = 0; i < 1000; ++i) std::fputc('x', stdout);
  const int reason = lumaro::close_standard_output();
  stdout = real_stdout;
  std::fclose(stream);
  EXPECT_TRUE(failed);
  EXPECT_EQ(reason, ENOSPC) << std::strerror(reason);
}
#endif

}  // namespace
