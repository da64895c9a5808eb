// SPDX-License-Identifier: MIT
// The headers of the gray forms of the portable anymap family.
//
// P1, P2, P4, P5 start with the two-byte magic number, then width, height
// and, for the graymaps P2 and P5, maxval, as unsigned decimal numbers.
// Header fields are separated by whitespace (space, TAB, LF, VT, FF, CR) and
// by '#' comments, which run to the next CR or LF. The raw forms P4 and P5
// end their header with exactly one whitespace byte.
// P7 (PAM): "P7" alone on its line, then lines of "KEYWORD value": WIDTH,
//   HEIGHT, DEPTH and MAXVAL once each, TUPLTYPE any number of times, '#'
//   comment lines (which, as every PAM header line, end at LF only), up to
//   the line "ENDHDR", whose LF the raster follows.
//   Only DEPTH 1 is gray.
// P3 and P6 are color pixmaps, with the header of P2 and P5: it is read and
// checked as theirs before the picture is refused for its color.
// "P7 332" starts an XV thumbnail, not a PAM. maxval lies within 1 ... 65535.
#include "pnm_header.h"

#include <cstddef>
#include <cstring>
#include <string_view>

#include "other_kinds.h"
#include "pnm_text.h"
#include "reader_limits.h"

namespace lumaro {

namespace {

// An XV thumbnail's first line, "P7 332": P7 and its 3-3-2 bits of color.
constexpr std::string_view kXvThumbnail = "P7 332";

class HeaderParser {
 public:
  HeaderParser(ByteSource& in, const Limits& limits, Header& header, ReadStatus& status)
      : in_(in), limits_(limits), header_(header), status_(status) {}

  bool run() { return magic() && (header_.pam ? pam() : pnm()) && check(); }

 private:
  bool fail(std::string_view error) { return refuse(status_, LUMARO_EHEADER, error); }
  bool fail_at_end() { return refuse_at_end(status_, in_, "in the header"); }

  bool magic();
  bool digits(const char* what, uint32_t& value);
  bool number(const char* what, uint32_t& value, bool raw_last);
  bool rest_of_line_blank(const char* after);
  bool pnm();
  bool pam();
  bool tuple_type_line();
  bool check();

  ByteSource& in_;
  const Limits& limits_;
  Header& header_;
  ReadStatus& status_;
  int color_ = 0;  // '3' or '6' for a pixmap
};

bool HeaderParser::magic() {
  // The whitespace after an image, where it arrived only after the image
  // was read, is the next read's to take.
  if (in_.arrives_over_time()) {
    while (is_space(in_.peek())) in_.get();
  }
  if (in_.peek() == kEnd) {
    if (in_.failed()) return refuse_at_end(status_, in_, "at the start");
    return refuse(status_, LUMARO_EEMPTY, "empty input: no image in it");
  }
  in_.fill(2);
  const int second = in_.available() >= 2 ? in_.data()[1] : kEnd;
  if (in_.data()[0] != 'P') return refuse_other_kind(in_, status_);
  switch (second) {
    case '1': header_.raster = Raster::plain_bits; break;
    case '2': header_.raster = Raster::plain_gray; break;
    case '4': header_.raster = Raster::raw_bits; break;
    case '5': header_.raster = Raster::raw_gray; break;
    case '7':
      // A length check and memcmp, not substr, which may throw and so
      // needs the C++ runtime.
      in_.fill(kXvThumbnail.size());
      if (in_.available() >= kXvThumbnail.size() &&
          std::memcmp(in_.data(), kXvThumbnail.data(), kXvThumbnail.size()) == 0) {
        return refuse_other_kind(in_, status_);
      }
      header_.pam = true;
      header_.raster = Raster::raw_gray;
      break;
    case '3':
    case '6':
      color_ = second;
      header_.depth = 3;
      header_.raster = second == '3' ? Raster::plain_gray : Raster::raw_gray;
      break;
    case kEnd: return refuse_at_end(status_, in_, "in the magic number");
    default: return refuse_other_kind(in_, status_);
  }
  in_.skip(2);
  return true;
}

bool HeaderParser::digits(const char* what, uint32_t& value) {
  int c = in_.peek();
  if (!is_digit(c)) {
    if (c == kEnd) return fail_at_end();
    return refusef(status_, LUMARO_EHEADER, "%s: expected a decimal number, found %s", what,
                   describe(c).c_str());
  }
  uint64_t number = 0;
  do {
    number = number * 10 + static_cast<uint64_t>(c - '0');
    if (number > UINT32_MAX)
      return refusef(status_, LUMARO_EHEADER, "%s: the number is too large", what);
    in_.get();
    c = in_.peek();
  } while (is_digit(c));
  value = static_cast<uint32_t>(number);
  return true;
}

// A PNM header number and what may follow it: a separator, or after the
// last field of a raw form exactly one whitespace byte, which is taken.
bool HeaderParser::number(const char* what, uint32_t& value, bool raw_last) {
  if (!skip_separators(in_)) return fail_at_end();
  if (!digits(what, value)) return false;
  const int next = in_.peek();
  if (raw_last) {
    if (next == kEnd) return fail_at_end();
    if (!is_space(next)) {
      return refusef(status_, LUMARO_EHEADER, "expected one whitespace byte after the %s, found %s",
                     what, describe(next).c_str());
    }
    header_.raw_separator = in_.get();
  } else if (next != kEnd && next != '#' && !is_space(next)) {
    return refusef(status_, LUMARO_EHEADER, "%s: unexpected %s after the digits", what,
                   describe(next).c_str());
  }
  return true;
}

// Takes the rest of a PAM header line, which must be blank, and its LF.
bool HeaderParser::rest_of_line_blank(const char* after) {
  skip_blanks(in_);
  const int c = in_.get();
  if (c == '\n') return true;
  if (c == kEnd) return fail_at_end();
  return refusef(status_, LUMARO_EHEADER, "PAM header: unexpected %s after %s", describe(c).c_str(),
                 after);
}

bool HeaderParser::pnm() {
  const int next = in_.peek();
  if (next != '#' && !is_space(next)) {
    if (next == kEnd) return fail_at_end();
    return refusef(status_, LUMARO_EHEADER, "expected whitespace after the magic number, found %s",
                   describe(next).c_str());
  }
  const Raster raster = header_.raster;
  const bool bitmap = raster == Raster::plain_bits || raster == Raster::raw_bits;
  const bool raw = raster == Raster::raw_bits || raster == Raster::raw_gray;
  if (!number("width", header_.cols, false)) return false;
  if (!number("height", header_.rows, raw && bitmap)) return false;
  if (bitmap) {
    header_.maxval = 1;
    return true;
  }
  return number("maxval", header_.maxval, raw);
}

bool HeaderParser::pam() {
  if (!rest_of_line_blank("P7")) return false;
  struct Field {
    const char* keyword;
    uint32_t value;
    bool seen;
  };
  Field fields[] = {
      {"WIDTH", 0, false}, {"HEIGHT", 0, false}, {"DEPTH", 0, false}, {"MAXVAL", 0, false}};
  for (;;) {
    if (!skip_pam_separators(in_)) return fail_at_end();
    FixedText<kMaxPamText> keyword;
    for (int c = in_.peek(); c != kEnd && !is_space(c); c = in_.peek()) {
      keyword.append(static_cast<char>(c));
      in_.get();
    }
    if (in_.peek() == kEnd) return fail_at_end();
    if (keyword.view() == "ENDHDR") {
      if (!rest_of_line_blank("ENDHDR")) return false;
      break;
    }
    if (keyword.view() == "TUPLTYPE") {
      if (!tuple_type_line()) return false;
      continue;
    }
    Field* field = nullptr;
    for (Field& candidate : fields) {
      if (keyword.view() == candidate.keyword) field = &candidate;
    }
    if (field == nullptr) {
      return refusef(status_, LUMARO_EHEADER, "PAM header: unknown keyword '%s'",
                     printable(keyword.view()).c_str());
    }
    if (field->seen)
      return refusef(status_, LUMARO_EHEADER, "PAM header: %s given twice", field->keyword);
    field->seen = true;
    skip_blanks(in_);
    if (!digits(field->keyword, field->value) || !rest_of_line_blank(field->keyword)) return false;
  }
  for (const Field& field : fields) {
    if (!field.seen)
      return refusef(status_, LUMARO_EHEADER, "PAM header: no %s line", field.keyword);
  }
  header_.cols = fields[0].value;
  header_.rows = fields[1].value;
  header_.depth = fields[2].value;
  header_.maxval = fields[3].value;
  return true;
}

// The value is the rest of the line less its trailing blanks, decided whole:
// only its first kMaxPamText + 1 bytes are kept, but where its last
// non-blank byte lies is counted to the end.
bool HeaderParser::tuple_type_line() {
  TupleType& tuple_type = header_.tuple_type;
  skip_blanks(in_);
  FixedText<kMaxPamText + 1> value;
  size_t length = 0;
  for (size_t read = 1; in_.peek() != kEnd && in_.peek() != '\n'; ++read) {
    const int c = in_.get();
    value.append(static_cast<char>(c));
    if (!is_space(c)) length = read;
  }
  const size_t joined = tuple_type.empty() || length == 0 ? 0 : 1;
  if (tuple_type.size() + joined + length > kMaxPamText) {
    return refusef(status_, LUMARO_EHEADER, "PAM header: tuple type longer than %zu bytes",
                   kMaxPamText);
  }
  value.resize(length);
  if (joined != 0) tuple_type.append(' ');
  tuple_type.append(value.view());
  return true;
}

// Every rule a parsed header must keep, in one place: those of every
// header first, then the ones that refuse a picture for its kind.
bool HeaderParser::check() {
  const Header& header = header_;
  if (header.maxval < 1 || header.maxval > kMaxMaxval) {
    return refusef(status_, LUMARO_EHEADER, "maxval %u is out of range (1 to %u)", header.maxval,
                   kMaxMaxval);
  }
  if (color_ != 0) {
    return refusef(status_, LUMARO_ECOLOR, "a color image (%s PPM, P%c)",
                   color_ == '3' ? "plain" : "raw", color_);
  }
  if (header.pam) {
    if (header.depth == 0) return fail("PAM header: DEPTH 0");
    if (header.depth > 1) {
      return refusef(status_, LUMARO_ECOLOR,
                     "a color image or one with alpha (PAM with DEPTH %u; ImageMagick's pam: "
                     "writes even gray pictures so)",
                     header.depth);
    }
    const std::string_view type = header.tuple_type.view();
    if (!type.empty() && type != "GRAYSCALE" && type != "BLACKANDWHITE") {
      return refusef(status_, LUMARO_EHEADER,
                     "PAM header: tuple type '%s' is not gray (GRAYSCALE or BLACKANDWHITE)",
                     printable(type).c_str());
    }
  }
  if (header.cols > limits_.max_width || header.rows > limits_.max_height) {
    const bool wide = header.cols > limits_.max_width;
    return refusef(status_, LUMARO_ELIMIT, "%s %u is above the limit of %u",
                   wide ? "width" : "height", wide ? header.cols : header.rows,
                   wide ? limits_.max_width : limits_.max_height);
  }
  // Within the dimension limit the row pointers always fit; the samples need
  // not on a 32-bit system.
  const uint64_t samples = uint64_t{header.cols} * header.rows;
  if (samples > PTRDIFF_MAX / sizeof(uint32_t)) {
    return refusef(status_, LUMARO_ELIMIT, "%u x %u samples are more than this machine can address",
                   header.cols, header.rows);
  }
  if (samples > limits_.max_samples) {
    return refusef(status_, LUMARO_ELIMIT, "%u x %u samples are above the limit of %llu",
                   header.cols, header.rows, static_cast<unsigned long long>(limits_.max_samples));
  }
  return true;
}

}  // namespace

bool read_header(ByteSource& in, const Limits& limits, Header& header, ReadStatus& status) {
  return HeaderParser(in, limits, header, status).run();
}

}  // namespace lumaro
