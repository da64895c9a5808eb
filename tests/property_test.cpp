// Round trip over generated images: whatever the form, header layout or
// width, the FaceSaver text must read back as exactly the rescaled samples,
// bottom row first, with zero pads.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "byte_source.h"
#include "facesaver_conversion.h"
#include "facesaver_reader.h"
#include "pnm_reader.h"

namespace {

struct Picture {
  uint32_t cols = 0;
  uint32_t rows = 0;
  uint32_t maxval = 0;
  std::vector<uint32_t> samples;  // top row first
};

// Widths on either side of every packing and line boundary, at every depth.
const uint32_t kEdgeWidths[] = {0,  1,  2,  3,  4,  5,  6,  7,   8,   9,   15,  16,  17, 29,
                                30, 31, 32, 59, 60, 61, 64, 119, 120, 121, 239, 240, 241};

class Generator {
 public:
  explicit Generator(uint32_t seed) : rng_(seed) {}

  uint32_t below(uint32_t n) { return static_cast<uint32_t>(rng_() % n); }

  Picture picture(uint32_t maxval) {
    Picture p;
    p.maxval = maxval;
    p.cols = below(2) == 0 ? kEdgeWidths[below(std::size(kEdgeWidths))] : below(300);
    p.rows = below(5);
    p.samples.resize(size_t{p.cols} * p.rows);
    for (uint32_t& s : p.samples) s = below(4) == 0 ? maxval * below(2) : below(maxval + 1);
    return p;
  }

  // Whitespace and comments between header fields.
  std::string separator() {
    static const char* const kSpaces[] = {" ", "\t", "\n", "\r", "\v", "\f", "\r\n"};
    std::string text;
    for (uint32_t pieces = 1 + below(3); pieces > 0; --pieces) {
      if (below(4) == 0) {
        text += "# note " + std::to_string(below(1000)) + (below(2) == 0 ? "\n" : "\r");
      } else {
        text += kSpaces[below(std::size(kSpaces))];
      }
    }
    return text;
  }

  std::string encode(const Picture& p, bool raw) {
    std::string text = raw ? "P5" : "P2";
    for (uint32_t field : {p.cols, p.rows, p.maxval}) text += separator() + std::to_string(field);
    if (raw) {
      text += " \t\n\r\v\f"[below(6)];
      for (uint32_t s : p.samples) text += static_cast<char>(s);
    } else {
      for (uint32_t s : p.samples) text += (below(8) == 0 ? "\n" : " ") + std::to_string(s);
      text += '\n';
    }
    return text;
  }

 private:
  std::mt19937 rng_;
};

std::string convert(const std::string& input) {
  lumaro::ByteSource in(reinterpret_cast<const uint8_t*>(input.data()), input.size());
  lumaro::Graymap image;
  const lumaro::ReadStatus status = lumaro::read_graymap(in, image);
  if (!status.ok()) return "refused: " + status.message;
  std::vector<uint32_t*> rows(image.rows);
  for (uint32_t r = 0; r < image.rows; ++r) rows[r] = image.samples.row(r);
  testing::internal::CaptureStdout();
  write_facesaver(rows.data(), static_cast<int>(image.cols), static_cast<int>(image.rows),
                  image.maxval);
  return testing::internal::GetCapturedStdout();
}

TEST(RoundTrip, EveryMaxvalFormAndBoundaryWidth) {
  Generator generate(20261214);
  int failures = 0;
  for (uint32_t maxval = 1; maxval <= 255; ++maxval) {
    for (int n = 0; n < 12 && failures < 5; ++n) {
      const Picture p = generate.picture(maxval);
      const bool raw = n % 2 == 0;
      const std::string input = generate.encode(p, raw);
      const std::string text = convert(input);
      SCOPED_TRACE(testing::Message() << (raw ? "P5 " : "P2 ") << p.cols << " x " << p.rows
                                      << " maxval " << maxval);
      const std::string problem = check_facesaver(text, p.cols, p.rows, maxval, p.samples);
      EXPECT_EQ(problem, "") << text.substr(0, 400);
      failures += problem.empty() ? 0 : 1;
    }
  }
}

TEST(RoundTrip, CheckerNoticesDamagedText) {
  // The round trip proves something only if the checker refuses bad text.
  std::string raster;
  for (int i = 0; i < 31; ++i) raster += static_cast<char>(i * 8);
  const std::string good = convert("P5 31 1 255\n" + raster);
  FaceSaverPicture picture;
  ASSERT_EQ(read_facesaver(good, picture), "") << good;
  ASSERT_EQ(picture.samples.size(), 31u);

  const size_t data = good.find("\n\n") + 2;
  struct Damage {
    const char* name;
    std::string text;
  };
  const Damage damages[] = {
      {"uppercase digit", std::string(good).replace(data + 2, 2, "0A")},
      {"no closing line end", good.substr(0, good.size() - 1)},
      {"extra text", good + "00\n"},
      {"line of 62 digits", std::string(good).erase(data + 60, 1).insert(data + 62, "\n")},
      {"double space in PicData", std::string(good).replace(good.find("PicData: 31"), 11, "PicData:  31")},
      {"one byte short", std::string(good).erase(good.size() - 3, 2)},
      {"carriage return", std::string(good).insert(data + 60, "\r")},
  };
  for (const Damage& damage : damages) {
    EXPECT_NE(read_facesaver(damage.text, picture), "") << damage.name;
  }
}

}  // namespace
