// SPDX-License-Identifier: MIT
// Round trip over generated images: whatever the form, header layout or
// width, the FaceSaver text must read back as exactly the rescaled samples,
// bottom row first, with zero pads.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "byte_source.h"
#include "facesaver_conversion.h"
#include "facesaver_reader.h"
#include "graymap_maker.h"
#include "pnm_reader.h"

namespace {

// Widths on either side of every packing and line boundary, at every depth.
const uint32_t kEdgeWidths[] = {0,  1,  2,  3,  4,  5,  6,  7,   8,   9,   15,  16,  17, 29,
                                30, 31, 32, 59, 60, 61, 64, 119, 120, 121, 239, 240, 241};

// About half the draws take a width from kEdgeWidths and the rest any width below 300, so the
// boundary cases recur at many maxvals. Zero is a possible width and a possible height.
Picture random_picture(GraymapMaker& make, uint32_t maxval) {
  const uint32_t cols =
      make.below(2) == 0 ? kEdgeWidths[make.below(std::size(kEdgeWidths))] : make.below(300);
  return make.picture(cols, make.below(5), maxval);
}

// Gives the text that write_facesaver prints. A refused input comes back as "refused: ..."
// instead, which fails the checker's very first header line and so shows up in the failure output.
std::string convert(const std::string& input) {
  lumaro::ByteSource in(reinterpret_cast<const uint8_t*>(input.data()), input.size());
  lumaro::Graymap image;
  const lumaro::ReadStatus status = lumaro::read_graymap(in, image);
  if (!status.ok()) return "refused: " + std::string(status.error.view());
  std::vector<uint32_t*> rows(image.rows);
  for (uint32_t r = 0; r < image.rows; ++r) rows[r] = image.samples.row(r);
  // Capture starts after the early return above, because GoogleTest allows one stdout capture at a
  // time and each must be ended by GetCapturedStdout.
  testing::internal::CaptureStdout();
  write_facesaver(rows.data(), static_cast<int>(image.cols), static_cast<int>(image.rows),
                  image.maxval);
  return testing::internal::GetCapturedStdout();
}

TEST(RoundTrip, EveryMaxvalFormAndBoundaryWidth) {
  GraymapMaker make(20261214);
  int failures = 0;
  for (uint32_t maxval = 1; maxval <= 255; ++maxval) {
    // The failure cap sits in the inner loop, so after five failures the remaining maxvals run
    // through without converting anything. Even n are raw and odd n plain, which gives six of each
    // form per maxval.
    for (int n = 0; n < 12 && failures < 5; ++n) {
      const Picture p = random_picture(make, maxval);
      const bool raw = n % 2 == 0;
      const std::string input = make.encode(p, raw ? Form::raw_gray : Form::plain_gray);
      const std::string text = convert(input);
      SCOPED_TRACE(testing::Message()
                   << (raw ? "P5 " : "P2 ") << p.cols << " x " << p.rows << " maxval " << maxval);
      const std::string problem = check_facesaver(text, p.cols, p.rows, maxval, p.samples);
      EXPECT_EQ(problem, "") << text.substr(0, 400);
      failures += problem.empty() ? 0 : 1;
    }
  }
}

TEST(RoundTrip, CheckerNoticesDamagedText) {
  // The round trip proves something only if the checker refuses bad text.
  std::string raster;
  // 31 samples of 8 bits make 62 digits, a full line of 60 and a short one holding "f0". The
  // damages below rely on this two-line layout.
  for (int i = 0; i < 31; ++i) raster += static_cast<char>(i * 8);
  const std::string good = convert("P5 31 1 255\n" + raster);
  FaceSaverPicture picture;
  ASSERT_EQ(read_facesaver(good, picture), "") << good;
  ASSERT_EQ(picture.samples.size(), 31u);

  // The header lines all hold text, so the first two LFs in a row end the header, and data is the
  // index of the first hex digit.
  const size_t data = good.find("\n\n") + 2;
  struct Damage {
    const char* name;
    std::string text;
  };
  // Each entry edits its own copy of good and breaks one rule. In the 62-digit case the LF at data
  // + 60 moves two places on, joining the second line to the first. In the short case "f0" goes
  // but its LF stays, leaving an empty data line.
  const Damage damages[] = {
      {"uppercase digit", std::string(good).replace(data + 2, 2, "0A")},
      {"no closing line end", good.substr(0, good.size() - 1)},
      {"extra text", good + "00\n"},
      {"line of 62 digits", std::string(good).erase(data + 60, 1).insert(data + 62, "\n")},
      {"double space in PicData",
       std::string(good).replace(good.find("PicData: 31"), 11, "PicData:  31")},
      {"one byte short", std::string(good).erase(good.size() - 3, 2)},
      {"carriage return", std::string(good).insert(data + 60, "\r")},
  };
  for (const Damage& damage : damages) {
    EXPECT_NE(read_facesaver(damage.text, picture), "") << damage.name;
  }
}

}  // namespace
