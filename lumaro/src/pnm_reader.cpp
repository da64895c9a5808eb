// The gray forms of the portable anymap family, as read here.
//
// P1, P2, P4, P5 start with the two-byte magic number, then width, height
// and, for the graymaps P2 and P5, maxval, as unsigned decimal numbers.
// Header fields are separated by whitespace (space, TAB, LF, VT, FF, CR) and
// by '#' comments, which run to the next CR or LF.
//   P5  raw graymap: exactly one whitespace byte after maxval, then the
//       samples, rows top to bottom, one byte each when maxval is below 256,
//       otherwise two, most significant first.
//   P2  plain graymap: the samples as decimal numbers between whitespace.
//   P4  raw bitmap: exactly one whitespace byte after the height, then each
//       row packed 8 pixels a byte, most significant bit first, padded to a
//       whole byte; a set bit is black.
//   P1  plain bitmap: one '0' (white) or '1' (black) a pixel; whitespace
//       between them is optional.
//   Bitmaps read as maxval 1 with black 0 and white 1: samples are
//   intensities. Plain rasters may hold '#' comments between samples too.
// P7 (PAM): "P7" alone on its line, then lines of "KEYWORD value": WIDTH,
//   HEIGHT, DEPTH and MAXVAL once each, TUPLTYPE any number of times, '#'
//   comment lines, up to the line "ENDHDR". The raster follows its LF and is
//   laid out as P5's, DEPTH samples a pixel; only DEPTH 1 is gray.
// P3 and P6 are color pixmaps. Every sample lies within 0 ... maxval, and
// maxval within 1 ... 65535.
#include "pnm_reader.h"

#include <algorithm>
#include <cstdarg>
#include <cstddef>
#include <cstring>
#include <new>
#include <string_view>

#include "byte_classes.h"
#include "lumaro.h"  // the printf format attribute
#include "plain_scan.h"

namespace lumaro {

namespace {

// Samples moved into the store per step; a multiple of 8, so a bitmap's
// steps start on whole bytes.
constexpr size_t kChunkSamples = size_t{1} << 16;
static_assert(kChunkSamples % 8 == 0, "a bitmap's chunk must start on a whole byte");
// Longest PAM keyword kept, and longest tuple type taken (all its TUPLTYPE
// lines joined by spaces): the types in use are a dozen bytes.
constexpr size_t kMaxPamText = 255;

constexpr int kEnd = ByteSource::kEnd;

// How far past the image is looked at for what follows it.
constexpr size_t kLookPastImage = 4096;

enum class Raster { plain_bits, plain_gray, raw_bits, raw_gray };

struct Header {
  Raster raster = Raster::raw_gray;
  bool pam = false;
  uint32_t cols = 0;
  uint32_t rows = 0;
  uint32_t maxval = 0;
  uint32_t depth = 1;      // samples a pixel; only PAM says
  std::string tuple_type;  // PAM's TUPLTYPE lines, joined by spaces
};

// Other kinds of file by how they start, for a message that says what the
// input is rather than only what it is not.
struct Signature {
  std::string_view start;
  const char* kind;
};
constexpr Signature kSignatures[] = {
    {std::string_view("\x89PNG\r\n\x1a\n", 8), "a PNG image"},
    {"\xff\xd8\xff", "a JPEG image"},
    {"GIF87a", "a GIF image"},
    {"GIF89a", "a GIF image"},
    {std::string_view("II*\0", 4), "a TIFF image"},
    {std::string_view("MM\0*", 4), "a TIFF image"},
    {"BM", "a BMP image"},
};
// FaceSaver text: its first header line, or the one a file is known by.
constexpr std::string_view kFaceSaverStarts[] = {"FirstName:", "PicData:"};
// The longest start looked at: WebP's "RIFF", four bytes of size, "WEBP".
constexpr size_t kLongestSignature = 12;

// These take a byte or kEnd.
bool is_space(int c) { return c != kEnd && kClasses.of[c] == kSpace; }
bool is_blank(int c) { return is_space(c) && c != '\n'; }
bool is_digit(int c) { return c != kEnd && kClasses.of[c] == kDigit; }
bool is_printable(int c) { return c > ' ' && c < 0x7f; }

LUMARO_PRINTF_FORMAT(1, 2)
std::string format(const char* fmt, ...) {
  char text[512];
  va_list args;
  va_start(args, fmt);
  const int length = std::vsnprintf(text, sizeof text, fmt, args);
  va_end(args);
  if (length < 0) return fmt;
  return std::string(text, std::min(static_cast<size_t>(length), sizeof text - 1));
}

// A byte as a message shows it.
std::string describe(int c) {
  if (c == kEnd) return "end of file";
  if (c == ' ') return "a space";
  if (c == '\n') return "the end of the line";
  if (is_printable(c)) return format("'%c'", c);
  return format("byte 0x%02x", static_cast<unsigned>(c));
}

// Text from the input, safe to print: other than visible ASCII and spaces
// shows as '?'.
std::string printable(std::string text) {
  for (char& c : text) {
    if (!is_printable(static_cast<unsigned char>(c)) && c != ' ') c = '?';
  }
  return text;
}

std::string where(size_t row, size_t col) { return format("row %zu, column %zu", row, col); }

// Widens raw samples into the store's room; true when one is above maxval.
bool widen_bytes(const uint8_t* in, uint32_t* out, size_t n, uint32_t maxval) {
  uint32_t above = 0;
  for (size_t i = 0; i < n; ++i) {
    out[i] = in[i];
    above |= static_cast<uint32_t>(in[i] > maxval);
  }
  return above != 0;
}

bool widen_pairs(const uint8_t* in, uint32_t* out, size_t n, uint32_t maxval) {
  uint32_t above = 0;
  for (size_t i = 0; i < n; ++i) {
    const uint32_t sample = static_cast<uint32_t>(in[2 * i] << 8 | in[2 * i + 1]);
    out[i] = sample;
    above |= static_cast<uint32_t>(sample > maxval);
  }
  return above != 0;
}

// n bitmap pixels from packed bytes, most significant bit first; a set bit
// (black) becomes 0. Whole bytes go eight pixels at a time, which the
// compiler turns into vector shifts.
void unpack_bits(const uint8_t* in, uint32_t* out, size_t n) {
  const size_t whole = n / 8;
  for (size_t b = 0; b < whole; ++b) {
    const uint32_t white = in[b] ^ 0xFFu;
    for (unsigned k = 0; k < 8; ++k) out[8 * b + k] = (white >> (7 - k)) & 1u;
  }
  for (size_t i = whole * 8; i < n; ++i) {
    out[i] = ((in[i >> 3] >> (7 - (i & 7))) & 1u) ^ 1u;
  }
}

// A refused input leaves no image behind: no shape, no samples.
void clear(Graymap& image) {
  image.cols = image.rows = image.maxval = 0;
  image.samples.reset(0, 0);
}

class Reader {
 public:
  Reader(ByteSource& in, Graymap& image) : in_(in), image_(image) {}
  ReadStatus run();

 private:
  bool fail(ReadError error, std::string message) {
    status_ = ReadStatus{error, std::move(message), Foreign::no, {}};
    return false;
  }
  bool fail_at_end(const std::string& place);
  bool out_of_memory(size_t row);
  bool above_maxval(size_t row, size_t col, uint32_t sample, bool shown = true);

  bool skip_separators();
  void skip_blanks();
  bool rest_of_line_blank(const char* after);
  bool digits(const char* what, uint32_t& value);
  bool header_number(const char* what, uint32_t& value, bool raw_last);

  bool not_a_graymap();
  bool magic(Header& header);
  bool pnm_header(Header& header);
  bool pam_header(Header& header);
  bool check_header(const Header& header);

  template <typename Fill>
  bool fill_raster(Fill fill);
  bool raw_gray();
  bool raw_bits();
  bool plain_gray();
  bool plain_sample(size_t row, size_t col, uint32_t& out);
  bool plain_bits();

  std::string what_follows(const Header& header, int first_raster_byte);

  ByteSource& in_;
  Graymap& image_;
  ReadStatus status_;
  int raw_separator_ = kEnd;  // the whitespace byte that ends a raw header
};

bool Reader::fail_at_end(const std::string& place) {
  if (in_.failed()) {
    return fail(ReadError::read_failed,
                format("read error %s: %s", place.c_str(), std::strerror(in_.read_errno())));
  }
  return fail(ReadError::premature_end, "premature end of file " + place);
}

bool Reader::out_of_memory(size_t row) {
  return fail(ReadError::out_of_memory,
              format("out of memory at row %zu of %u x %u samples", row, image_.cols, image_.rows));
}

// A plain sample too long to hold is shown without its value.
bool Reader::above_maxval(size_t row, size_t col, uint32_t sample, bool shown) {
  const std::string value = shown ? format(" %u", sample) : std::string();
  return fail(ReadError::sample_above_maxval,
              format("sample%s at %s is above maxval %u", value.c_str(), where(row, col).c_str(),
                     image_.maxval));
}

// Whitespace and comments; false at the end of the input.
bool Reader::skip_separators() {
  for (;;) {
    int c = in_.peek();
    if (c == '#') {
      do {
        in_.get();
        c = in_.peek();
      } while (c != '\n' && c != '\r' && c != kEnd);
    }
    if (!is_space(c)) return c != kEnd;
    in_.get();
  }
}

void Reader::skip_blanks() {
  while (is_blank(in_.peek())) in_.get();
}

// Takes the rest of a PAM header line, which must be blank, and its LF.
bool Reader::rest_of_line_blank(const char* after) {
  skip_blanks();
  const int c = in_.get();
  if (c == '\n') return true;
  if (c == kEnd) return fail_at_end("in the header");
  return fail(ReadError::bad_header,
              format("PAM header: unexpected %s after %s", describe(c).c_str(), after));
}

bool Reader::digits(const char* what, uint32_t& value) {
  int c = in_.peek();
  if (!is_digit(c)) {
    if (c == kEnd) return fail_at_end("in the header");
    return fail(ReadError::bad_header,
                format("%s: expected a decimal number, found %s", what, describe(c).c_str()));
  }
  uint64_t number = 0;
  do {
    number = number * 10 + static_cast<uint64_t>(c - '0');
    if (number > UINT32_MAX) {
      return fail(ReadError::bad_header, format("%s: the number is too large", what));
    }
    in_.get();
    c = in_.peek();
  } while (is_digit(c));
  value = static_cast<uint32_t>(number);
  return true;
}

// A header number and what may follow it: a separator, or after the last
// field of a raw form exactly one whitespace byte, which is taken.
bool Reader::header_number(const char* what, uint32_t& value, bool raw_last) {
  if (!skip_separators()) return fail_at_end("in the header");
  if (!digits(what, value)) return false;
  const int next = in_.peek();
  if (raw_last) {
    if (next == kEnd) return fail_at_end("in the header");
    if (!is_space(next)) {
      return fail(ReadError::bad_header,
                  format("expected one whitespace byte after the %s, found %s", what,
                         describe(next).c_str()));
    }
    raw_separator_ = in_.get();
  } else if (next != kEnd && next != '#' && !is_space(next)) {
    return fail(ReadError::bad_header,
                format("%s: unexpected %s after the digits", what, describe(next).c_str()));
  }
  return true;
}

// Says what an input that is no graymap is, where its first bytes tell.
bool Reader::not_a_graymap() {
  in_.fill(kLongestSignature);
  const std::string_view start(reinterpret_cast<const char*>(in_.data()),
                               std::min(in_.available(), kLongestSignature));
  const auto starts_with = [&](std::string_view s) { return start.substr(0, s.size()) == s; };
  for (const std::string_view face : kFaceSaverStarts) {
    if (starts_with(face)) {
      return fail(ReadError::bad_magic, "FaceSaver text, not a graymap: it is converted already");
    }
  }
  const char* kind = nullptr;
  for (const Signature& signature : kSignatures) {
    if (starts_with(signature.start)) kind = signature.kind;
  }
  if (start.size() == kLongestSignature && starts_with("RIFF") && start.substr(8) == "WEBP") {
    kind = "a WebP image";
  }
  if (kind != nullptr) {
    fail(ReadError::bad_magic, format("%s, not a PBM, PGM or PAM graymap", kind));
    status_.foreign = Foreign::other_kind;
    return false;
  }
  std::string bytes = describe(static_cast<uint8_t>(start[0]));
  if (start.size() > 1) bytes += " " + describe(static_cast<uint8_t>(start[1]));
  return fail(
      ReadError::bad_magic,
      "not a PBM, PGM or PAM image (magic number P1, P2, P4, P5 or P7): it starts with " + bytes);
}

bool Reader::magic(Header& header) {
  if (in_.peek() == kEnd) {
    if (in_.failed()) return fail_at_end("at the start");
    return fail(ReadError::empty_input, "empty input: no image in it");
  }
  in_.fill(2);
  const int second = in_.available() >= 2 ? in_.data()[1] : kEnd;
  if (in_.data()[0] != 'P') return not_a_graymap();
  switch (second) {
    case '1': header.raster = Raster::plain_bits; break;
    case '2': header.raster = Raster::plain_gray; break;
    case '4': header.raster = Raster::raw_bits; break;
    case '5': header.raster = Raster::raw_gray; break;
    case '7':
      header.pam = true;
      header.raster = Raster::raw_gray;
      break;
    case '3':
    case '6':
      fail(ReadError::color_image,
           format("a color image (%s PPM, P%c)", second == '3' ? "plain" : "raw", second));
      status_.foreign = Foreign::color;
      return false;
    case kEnd: return fail_at_end("in the magic number");
    default: return not_a_graymap();
  }
  in_.skip(2);
  return true;
}

bool Reader::pnm_header(Header& header) {
  const int next = in_.peek();
  if (next != '#' && !is_space(next)) {
    if (next == kEnd) return fail_at_end("in the header");
    return fail(
        ReadError::bad_header,
        format("expected whitespace after the magic number, found %s", describe(next).c_str()));
  }
  const bool bitmap = header.raster == Raster::plain_bits || header.raster == Raster::raw_bits;
  const bool raw = header.raster == Raster::raw_bits || header.raster == Raster::raw_gray;
  if (!header_number("width", header.cols, false)) return false;
  if (!header_number("height", header.rows, raw && bitmap)) return false;
  if (bitmap) {
    header.maxval = 1;
    return true;
  }
  return header_number("maxval", header.maxval, raw);
}

bool Reader::pam_header(Header& header) {
  if (!rest_of_line_blank("P7")) return false;
  struct Field {
    const char* keyword;
    uint32_t value;
    bool seen;
  };
  Field fields[] = {
      {"WIDTH", 0, false}, {"HEIGHT", 0, false}, {"DEPTH", 0, false}, {"MAXVAL", 0, false}};
  std::string& tuple_type = header.tuple_type;
  for (;;) {
    if (!skip_separators()) return fail_at_end("in the header");
    std::string keyword;
    for (int c = in_.peek(); c != kEnd && !is_space(c); c = in_.peek()) {
      if (keyword.size() < kMaxPamText) keyword += static_cast<char>(c);
      in_.get();
    }
    if (in_.peek() == kEnd) return fail_at_end("in the header");
    if (keyword == "ENDHDR") {
      if (!rest_of_line_blank("ENDHDR")) return false;
      break;
    }
    if (keyword == "TUPLTYPE") {
      // The value is the rest of the line less its trailing blanks, decided
      // whole: only its first kMaxPamText + 1 bytes are kept, but where its
      // last non-blank byte lies is counted to the end.
      skip_blanks();
      std::string value;
      size_t length = 0;
      for (size_t read = 1; in_.peek() != kEnd && in_.peek() != '\n'; ++read) {
        const int c = in_.get();
        if (value.size() <= kMaxPamText) value += static_cast<char>(c);
        if (!is_space(c)) length = read;
      }
      const size_t joined = tuple_type.empty() || length == 0 ? 0 : 1;
      if (tuple_type.size() + joined + length > kMaxPamText) {
        return fail(ReadError::bad_header,
                    format("PAM header: tuple type longer than %zu bytes", kMaxPamText));
      }
      value.resize(length);
      if (joined != 0) tuple_type += ' ';
      tuple_type += value;
      continue;
    }
    Field* field = nullptr;
    for (Field& candidate : fields) {
      if (keyword == candidate.keyword) field = &candidate;
    }
    if (field == nullptr) {
      return fail(ReadError::bad_header,
                  "PAM header: unknown keyword '" + printable(keyword) + "'");
    }
    if (field->seen) {
      return fail(ReadError::bad_header, format("PAM header: %s given twice", field->keyword));
    }
    field->seen = true;
    skip_blanks();
    if (!digits(field->keyword, field->value) || !rest_of_line_blank(field->keyword)) return false;
  }
  for (const Field& field : fields) {
    if (!field.seen) {
      return fail(ReadError::bad_header, format("PAM header: no %s line", field.keyword));
    }
  }
  header.cols = fields[0].value;
  header.rows = fields[1].value;
  header.depth = fields[2].value;
  header.maxval = fields[3].value;
  return true;
}

// Every rule a parsed header must keep, in one place.
bool Reader::check_header(const Header& header) {
  if (header.pam) {
    if (header.depth == 0) return fail(ReadError::bad_header, "PAM header: DEPTH 0");
    if (header.depth > 1) {
      fail(ReadError::color_image,
           format("a color image or one with alpha (PAM with DEPTH %u; ImageMagick's "
                  "pam: writes even gray pictures so)",
                  header.depth));
      status_.foreign = Foreign::color;
      return false;
    }
    const std::string& type = header.tuple_type;
    if (!type.empty() && type != "GRAYSCALE" && type != "BLACKANDWHITE") {
      return fail(ReadError::bad_header, "PAM header: tuple type '" + printable(type) +
                                             "' is not gray (GRAYSCALE or BLACKANDWHITE)");
    }
  }
  if (header.maxval < 1 || header.maxval > kMaxMaxval) {
    return fail(ReadError::bad_maxval,
                format("maxval %u is out of range (1 to %u)", header.maxval, kMaxMaxval));
  }
  if (header.cols > kMaxDimension || header.rows > kMaxDimension) {
    const bool wide = header.cols > kMaxDimension;
    return fail(ReadError::too_large,
                format("%s %u is above the limit of %u", wide ? "width" : "height",
                       wide ? header.cols : header.rows, kMaxDimension));
  }
  // Within the dimension limit the row pointers always fit; the samples need
  // not on a 32-bit system.
  const uint64_t samples = uint64_t{header.cols} * header.rows;
  if (samples > PTRDIFF_MAX / sizeof(uint32_t)) {
    return fail(
        ReadError::too_large,
        format("%u x %u samples are more than this machine can address", header.cols, header.rows));
  }
  return true;
}

// Walks the raster in pieces of at most kChunkSamples within a row, top row
// first, handing fill(out, row, col, n) room for the n samples from (row, col).
// The walk is counted in samples, not rows: a zero-width picture has none to
// walk, however many rows it claims.
template <typename Fill>
bool Reader::fill_raster(Fill fill) {
  const size_t cols = image_.cols;
  size_t row = 0;
  size_t col = 0;
  for (uint64_t left = uint64_t{cols} * image_.rows; left > 0;) {
    const size_t n = std::min(kChunkSamples, cols - col);
    uint32_t* out = image_.samples.room(n);
    if (out == nullptr) return out_of_memory(row);
    if (!fill(out, row, col, n)) return false;
    image_.samples.advance(n);
    left -= n;
    col += n;
    if (col == cols) {
      col = 0;
      ++row;
    }
  }
  return true;
}

bool Reader::raw_gray() {
  const uint32_t maxval = image_.maxval;
  const size_t width = maxval > 255 ? 2 : 1;  // bytes a sample
  return fill_raster([&](uint32_t* out, size_t row, size_t col, size_t n) {
    for (size_t done = 0; done < n;) {
      const size_t ready = in_.available() / width;
      if (ready == 0) {
        if (!in_.refill()) return fail_at_end("at " + where(row, col + done));
        continue;
      }
      const size_t take = std::min(ready, n - done);
      const bool above = width == 1 ? widen_bytes(in_.data(), out + done, take, maxval)
                                    : widen_pairs(in_.data(), out + done, take, maxval);
      if (above) {
        const uint32_t* first = std::find_if(out + done, out + done + take,
                                             [maxval](uint32_t s) { return s > maxval; });
        return above_maxval(row, col + static_cast<size_t>(first - out), *first);
      }
      in_.skip(take * width);
      done += take;
    }
    return true;
  });
}

bool Reader::raw_bits() {
  return fill_raster([&](uint32_t* out, size_t row, size_t col, size_t n) {
    for (size_t done = 0; done < n;) {
      if (in_.available() == 0 && !in_.refill()) {
        return fail_at_end("at " + where(row, col + done));
      }
      const size_t bytes = std::min(in_.available(), (n - done + 7) / 8);
      const size_t pixels = std::min(n - done, bytes * 8);
      unpack_bits(in_.data(), out + done, pixels);
      in_.skip(bytes);
      done += pixels;
    }
    return true;
  });
}

// Plain samples are scanned straight from the input window (plain_scan.h)
// as far as the fast scan goes; what it stops at, and the window's last
// kPlainSlack bytes, take the careful path one sample at a time.
bool Reader::plain_gray() {
  const uint32_t maxval = image_.maxval;
  return fill_raster([&](uint32_t* out, size_t row, size_t col, size_t n) {
    for (size_t k = 0; k < n; ++k) {
      const uint8_t* p = in_.data();
      const uint8_t* const stop =
          in_.available() > kPlainSlack ? p + in_.available() - kPlainSlack : p;
      k += scan_plain_samples(p, stop, maxval, out + k, n - k);
      in_.skip(static_cast<size_t>(p - in_.data()));
      if (k == n) break;
      if (!plain_sample(row, col + k, out[k])) return false;
    }
    return true;
  });
}

bool Reader::plain_sample(size_t row, size_t col, uint32_t& out) {
  if (!skip_separators()) return fail_at_end("at " + where(row, col));
  int c = in_.peek();
  if (!is_digit(c)) {
    return fail(ReadError::bad_sample, format("expected a decimal number at %s, found %s",
                                              where(row, col).c_str(), describe(c).c_str()));
  }
  // Growth stops past the largest maxval: the sample is refused anyway.
  uint32_t sample = 0;
  bool whole = true;
  do {
    if (sample <= kMaxMaxval) {
      sample = sample * 10 + static_cast<uint32_t>(c - '0');
    } else {
      whole = false;
    }
    in_.get();
    c = in_.peek();
  } while (is_digit(c));
  if (c != kEnd && c != '#' && !is_space(c)) {
    return fail(ReadError::bad_sample, format("unexpected %s after the sample at %s",
                                              describe(c).c_str(), where(row, col).c_str()));
  }
  if (sample > image_.maxval) return above_maxval(row, col, sample, whole);
  out = sample;
  return true;
}

bool Reader::plain_bits() {
  return fill_raster([&](uint32_t* out, size_t row, size_t col, size_t n) {
    for (size_t k = 0; k < n; ++k) {
      if (!skip_separators()) return fail_at_end("at " + where(row, col + k));
      const int c = in_.get();
      if (c != '0' && c != '1') {
        return fail(ReadError::bad_sample,
                    format("expected '0' or '1' at %s, found %s", where(row, col + k).c_str(),
                           describe(c).c_str()));
      }
      out[k] = c == '0' ? 1u : 0u;
    }
    return true;
  });
}

// Looks a bounded way past the image (an input may go on for ever): what
// follows may show that the input is not what it seems. A raw header that
// ends with CR LF, as a text-mode writer makes it, is taken to end at the CR:
// the LF becomes the first sample and the last byte is left over.
std::string Reader::what_follows(const Header& header, int first_raster_byte) {
  in_.fill(kLookPastImage);
  const uint8_t* const after = in_.data();
  const size_t n = std::min(in_.available(), kLookPastImage);
  if (n == 0) return {};
  if (raw_separator_ == '\r' && first_raster_byte == '\n') {
    return "the header seems to end with CR LF, as a text-mode writer makes it: the picture is "
           "likely shifted by a byte";
  }
  const bool plain = header.raster == Raster::plain_gray || header.raster == Raster::plain_bits;
  size_t i = 0;
  while (i < n && (is_space(after[i]) || (plain && after[i] == '#'))) {
    if (after[i] == '#') {
      while (i < n && after[i] != '\n' && after[i] != '\r') ++i;
    } else {
      ++i;
    }
  }
  if (i == n) return {};
  if (after[i] == 'P' && i + 1 < n && after[i + 1] >= '1' && after[i + 1] <= '7') {
    return "another image follows, and only the first is used";
  }
  return "data after the image is ignored";
}

ReadStatus Reader::run() {
  Header header;
  const bool ok = magic(header) && (header.pam ? pam_header(header) : pnm_header(header)) &&
                  check_header(header);
  if (ok) {
    image_.cols = header.cols;
    image_.rows = header.rows;
    image_.maxval = header.maxval;
    image_.samples.reset(header.cols, header.rows);
    const int first_raster_byte = in_.peek();
    bool read = false;
    switch (header.raster) {
      case Raster::raw_gray: read = raw_gray(); break;
      case Raster::raw_bits: read = raw_bits(); break;
      case Raster::plain_gray: read = plain_gray(); break;
      case Raster::plain_bits: read = plain_bits(); break;
    }
    if (read) status_.warning = what_follows(header, first_raster_byte);
  }
  if (!status_.ok()) clear(image_);
  return status_;
}

}  // namespace

ReadStatus read_graymap(ByteSource& in, Graymap& image) {
  try {
    return Reader(in, image).run();
  } catch (const std::bad_alloc&) {
    clear(image);
    return ReadStatus{ReadError::out_of_memory, "out of memory", Foreign::no, {}};
  }
}

}  // namespace lumaro
