// SPDX-License-Identifier: MIT
#include "facesaver_reader.h"

#include <cstdio>

namespace {

// These lines are compared whole and in this order. The space after each colon is part of the
// expected text, so a writer that trims it is refused.
const char* const kEmptyFields[] = {
    "FirstName: ", "LastName: ", "E-mail: ",       "Telephone: ", "Company: ",
    "Address1: ",  "Address2: ", "CityStateZip: ", "Date: "};
constexpr size_t kDigitsPerLine = 60;

// Takes one line (without its LF) off the front of text; false if there is no LF.
bool take_line(std::string_view& text, std::string_view& line) {
  // Both views point into the caller's text and nothing is copied. Without an LF neither is
  // changed, which is how an unfinished last line is noticed.
  const size_t end = text.find('\n');
  if (end == std::string_view::npos) return false;
  line = text.substr(0, end);
  text.remove_prefix(end + 1);
  return true;
}

// "NAME: W H B" with plain decimal numbers and single spaces.
bool read_numbers(std::string_view line, std::string_view name, int (&numbers)[3]) {
  if (line.substr(0, name.size()) != name) return false;
  line.remove_prefix(name.size());
  for (int i = 0; i < 3; ++i) {
    if (line.empty() || line[0] != ' ') return false;
    line.remove_prefix(1);
    // A second space fails here, since a digit must follow the first.
    if (line.empty() || line[0] < '0' || line[0] > '9') return false;
    long long value = 0;
    while (!line.empty() && line[0] >= '0' && line[0] <= '9') {
      value = value * 10 + (line[0] - '0');
      // Checked after every digit, so value cannot outgrow long long however long the number is,
      // and the cast to int below keeps it intact.
      if (value > 0x7fffffff) return false;
      line.remove_prefix(1);
    }
    numbers[i] = static_cast<int>(value);
  }
  // Anything left over, such as a trailing space or a fourth number, makes the line bad.
  return line.empty();
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

// Returns an empty string when the text is well formed, otherwise the first problem found. After a
// failure picture may already hold the new header numbers beside its old samples.
std::string read_facesaver(std::string_view text, FaceSaverPicture& picture) {
  std::string_view line;
  for (const char* field : kEmptyFields) {
    if (!take_line(text, line) || line != field)
      return std::string("expected the line '") + field + "'";
  }
  int pic_data[3];
  int image[3];
  if (!take_line(text, line) || !read_numbers(line, "PicData:", pic_data))
    return "bad PicData line";
  if (!take_line(text, line) || !read_numbers(line, "Image:", image)) return "bad Image line";
  if (pic_data[0] != image[0] || pic_data[1] != image[1] || pic_data[2] != image[2]) {
    return "PicData and Image differ";
  }
  if (!take_line(text, line) || !line.empty()) return "no empty line after the header";
  picture.cols = pic_data[0];
  picture.rows = pic_data[1];
  picture.bits = pic_data[2];
  const int bits = picture.bits;
  // These sizes divide 8, so no sample crosses a byte border; the unpacking below depends on that.
  if (bits != 1 && bits != 2 && bits != 4 && bits != 8) return "bits per sample not 1, 2, 4 or 8";

  const auto bits_wide = static_cast<size_t>(bits);
  // Each row is rounded up to whole bytes: 31 samples of 4 bits are 124 bits and take 16 bytes.
  const size_t bytes_per_row = (static_cast<size_t>(picture.cols) * bits_wide + 7) / 8;
  const size_t bytes = bytes_per_row * static_cast<size_t>(picture.rows);
  std::vector<uint8_t> data;
  // A picture without data still has its closing line end, which shows as one more empty line.
  if (bytes == 0 && (!take_line(text, line) || !line.empty()))
    return "expected only the closing line end";
  // The last data line's LF is the closing line end.
  while (data.size() < bytes) {
    if (!take_line(text, line)) return "the data end early or lack the closing line end";
    if (line.size() > kDigitsPerLine) return "a data line longer than 60 digits";
    if (line.size() % 2 != 0) return "a data line with an odd number of digits";
    if (line.empty()) return "an empty data line";
    for (size_t i = 0; i < line.size(); i += 2) {
      const int high = hex_value(line[i]);
      const int low = hex_value(line[i + 1]);
      if (high < 0 || low < 0) return "not a lowercase hex digit in the data";
      data.push_back(static_cast<uint8_t>(high << 4 | low));
    }
    // Only the last line may be short. 31 bytes must come as 60 digits and then 2.
    if (data.size() < bytes && line.size() != kDigitsPerLine)
      return "a short data line before the last";
  }
  // The last line can overshoot: with 31 bytes due, a second line of four digits makes 32.
  if (data.size() != bytes) return "more data than width, height and bits call for";
  if (!text.empty()) return "text after the closing line end";

  // In the example of 31 samples, 16 * 8 / 4 - 31 leaves one pad.
  picture.pads_per_row = bytes_per_row * 8 / bits_wide - static_cast<size_t>(picture.cols);
  picture.samples.clear();
  const uint32_t mask = (1u << bits) - 1;
  // Rows of no bytes hold no samples, however many the header gives.
  const size_t rows_with_bytes = bytes_per_row > 0 ? static_cast<size_t>(picture.rows) : 0;
  for (size_t row = 0; row < rows_with_bytes; ++row) {
    for (size_t bit = 0; bit < bytes_per_row * 8; bit += bits_wide) {
      const uint8_t byte = data[row * bytes_per_row + bit / 8];
      // The leftmost sample sits in the highest bits. For 4-bit samples, byte a5 gives a with
      // shift 4, then 5 with shift 0. Pads are kept so that the checker can see them.
      picture.samples.push_back((byte >> (8 - bits - static_cast<int>(bit % 8))) & mask);
    }
  }
  return "";
}

std::string check_facesaver(std::string_view text, uint32_t cols, uint32_t rows, uint32_t maxval,
                            const std::vector<uint32_t>& samples) {
  FaceSaverPicture picture;
  std::string problem = read_facesaver(text, picture);
  if (!problem.empty()) return problem;
  // The smallest depth whose greatest value reaches maxval: 9 needs 4 bits, 16 needs 8.
  const int bits = maxval == 1 ? 1 : maxval <= 3 ? 2 : maxval <= 15 ? 4 : 8;
  if (picture.cols != static_cast<int>(cols) || picture.rows != static_cast<int>(rows) ||
      picture.bits != bits) {
    return "header numbers differ from the graymap's";
  }
  const uint32_t full = (1u << bits) - 1;
  std::vector<uint32_t> expected;
  // Counts down because the text has the bottom row first. With no columns it expects nothing, as
  // the reader yields no samples then.
  for (uint32_t row = cols > 0 ? rows : 0; row-- > 0;) {
    for (uint32_t col = 0; col < cols; ++col) {
      // Multiplied before dividing, and rounded down: sample 5 of maxval 9 becomes 5 * 15 / 9 = 8.
      expected.push_back(samples[size_t{row} * cols + col] * full / maxval);
    }
    expected.insert(expected.end(), picture.pads_per_row, 0);
  }
  if (picture.samples != expected) return "samples differ from the rescaled graymap's";
  return "";
}
