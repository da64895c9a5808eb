// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "byte_source.h"
#include "pnm_reader.h"

namespace {

using lumaro::ByteSource;
using lumaro::Graymap;
using lumaro::ReadStatus;
using namespace std::string_literals;  // "..."s keeps NUL bytes

// Hands the whole input to the reader from memory. The source is given a pointer into bytes, so
// bytes has to outlive the read.
ReadStatus read_bytes(const std::string& bytes, Graymap& image) {
  ByteSource in(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  return lumaro::read_graymap(in, image);
}

// Reads through a real stream, so the input arrives in buffer-sized pieces.
ReadStatus read_through_file(const std::string& bytes, Graymap& image) {
  FILE* file = std::tmpfile();
  EXPECT_NE(file, nullptr);
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  // After writing, the stream stands at its end. Rewinding brings it back to the first byte and is
  // also what C requires between writing and reading on the same stream.
  std::rewind(file);
  ByteSource in(file);
  ReadStatus status = lumaro::read_graymap(in, image);
  // The stream is closed here by the helper that opened it, after the read has finished. The
  // samples are used later from image, not from the file.
  std::fclose(file);
  return status;
}

// Joins the rows into one list, top row first, so that a whole picture can be compared with a
// literal. Each row is fetched by its own row() call, since rows in different blocks need not lie
// next to each other. A picture without columns or rows gives an empty list.
std::vector<uint32_t> all_samples(const Graymap& image) {
  std::vector<uint32_t> samples;
  for (uint32_t r = 0; r < image.rows; ++r) {
    const uint32_t* row = image.samples.row(r);
    samples.insert(samples.end(), row, row + image.cols);
  }
  return samples;
}

// A one-row raw graymap of exactly `size` bytes, header and samples.
std::string raw_row_of_size(size_t size) {
  // The header's length depends on how many digits cols has, so the width is searched for downward
  // from size instead of computed. For size 100, the search stops at 88 columns: the header "P5 88
  // 1 255\n" takes 12 bytes and the samples the other 88.
  for (size_t cols = size;; --cols) {
    const std::string header = "P5 " + std::to_string(cols) + " 1 255\n";
    if (header.size() + cols == size) return header + std::string(cols, '\x01');
  }
}

// One input that must be read, with the shape and samples expected from it. The name doubles as
// the test's name, so it may hold only letters, digits and underscores and must be unique in the
// suite.
struct Accepted {
  const char* name;
  std::string input;
  uint32_t cols, rows, maxval;
  std::vector<uint32_t> samples;  // top row first
};

// GoogleTest finds this overload by argument lookup and uses it to print the parameter. Without it
// a failure would show the struct as a dump of raw bytes.
void PrintTo(const Accepted& c, std::ostream* os) { *os << c.name; }

class Accepts : public testing::TestWithParam<Accepted> {};

// Runs once for each entry of the table below. The shape is checked before the samples, so a
// misread header shows as a wrong number and not just as a wrong list.
TEST_P(Accepts, ReadsShapeAndSamples) {
  const Accepted& c = GetParam();
  Graymap image;
  const ReadStatus status = read_bytes(c.input, image);
  // A fatal check, because shape and samples mean nothing once the input has been refused. The
  // reader's own message is printed as the reason.
  ASSERT_TRUE(status.ok()) << status.error.view();
  EXPECT_EQ(image.cols, c.cols);
  EXPECT_EQ(image.rows, c.rows);
  EXPECT_EQ(image.maxval, c.maxval);
  EXPECT_EQ(all_samples(image), c.samples);
}

// The start of a PAM header for a 2 x 1 picture with maxval 9, left open on purpose: each case
// adds its own lines and then ENDHDR and the samples. A case that adds a line already present here
// tests repetition.
const std::string kPam = "P7\nWIDTH 2\nHEIGHT 1\nDEPTH 1\nMAXVAL 9\n";

INSTANTIATE_TEST_SUITE_P(
    Reader, Accepts,
    testing::Values(
        Accepted{"plain_gray", "P2\n3 2\n9\n1 2 3\n4 5 6\n", 3, 2, 9, {1, 2, 3, 4, 5, 6}},
        Accepted{"every_separator_and_comments",
                 "P2#c\n 2\t#w\r\n1\v\f9# maxval\r3\n# between samples\n4",
                 2,
                 1,
                 9,
                 {3, 4}},
        Accepted{"leading_zeros", "P2 002 1 0009 07 0", 2, 1, 9, {7, 0}},
        Accepted{"plain_maxval_65535", "P2 1 1 65535 65535", 1, 1, 65535, {65535}},
        Accepted{"raw_gray", "P5\n3 1\n255\n\x00\x7f\xff"s, 3, 1, 255, {0, 127, 255}},
        // The raster starts right after one whitespace byte, even one that
        // looks like more whitespace.
        Accepted{"raw_single_separator", "P5 2 1 255\n \n", 2, 1, 255, {32, 10}},
        Accepted{"raw_two_byte_samples", "P5 2 1 300\n\x01\x2c\x00\x05"s, 2, 1, 300, {300, 5}},
        // Two bytes a sample from maxval 256 up; 255 and 65535 widen without the compare.
        Accepted{"raw_maxval_256", "P5 2 1 256\n\x01\x00\x00\xff"s, 2, 1, 256, {256, 255}},
        Accepted{"raw_maxval_255", "P5 2 1 255\n\x00\xff"s, 2, 1, 255, {0, 255}},
        Accepted{"raw_maxval_65535", "P5 2 1 65535\n\xff\xff\x00\x01"s, 2, 1, 65535, {65535, 1}},
        Accepted{
            "raw_bitmap_ignores_pad_bits", "P4\n10 2\n\xc0\xff\x55\x7f", 10, 2, 1, {0, 0, 1, 1, 1,
                                                                                    1, 1, 1, 0, 0,
                                                                                    1, 0, 1, 0, 1,
                                                                                    0, 1, 0, 1, 0}},
        Accepted{"plain_bitmap_without_spaces", "P1 3 2 010\n1 1 0", 3, 2, 1, {1, 0, 1, 0, 0, 1}},
        Accepted{"pam_grayscale", kPam + "TUPLTYPE GRAYSCALE\nENDHDR\n\x03\x09", 2, 1, 9, {3, 9}},
        Accepted{"pam_tuple_type_with_trailing_blanks",
                 kPam + "TUPLTYPE GRAYSCALE" + std::string(300, ' ') + "\t\r\nENDHDR\n\x03\x09",
                 2,
                 1,
                 9,
                 {3, 9}},
        Accepted{"pam_empty_tuple_type_line_adds_nothing",
                 kPam + "TUPLTYPE GRAYSCALE\nTUPLTYPE\nENDHDR\n\x03\x09",
                 2,
                 1,
                 9,
                 {3, 9}},
        Accepted{"pam_without_tuple_type", kPam + "ENDHDR\n\x03\x09", 2, 1, 9, {3, 9}},
        Accepted{"pam_blackandwhite_comments_any_order",
                 "P7\n# made by hand\nMAXVAL 1\nTUPLTYPE BLACKANDWHITE\nDEPTH 1\nHEIGHT 1\n"
                 "WIDTH 2\nENDHDR\n\x01\x00"s,
                 2,
                 1,
                 1,
                 {1, 0}},
        // A PAM comment line runs to its LF, whatever it holds.
        Accepted{"pam_comments_holding_cr_and_nul",
                 "P7\nWIDTH 4\nHEIGHT 4\n# made by a scanner\rversion 2\nDEPTH 1\n"
                 "#\r?foo\n# a NUL \0 and # again\nMAXVAL 1\nTUPLTYPE BLACKANDWHITE\n"
                 "ENDHDR\n\x01\x00\x01\x00\x00\x01\x00\x01\x01\x01\x00\x00\x00\x00\x01\x01"s,
                 4,
                 4,
                 1,
                 {1, 0, 1, 0, 0, 1, 0, 1, 1, 1, 0, 0, 0, 0, 1, 1}},
        Accepted{"pam_two_byte_samples",
                 "P7\nWIDTH 1\nHEIGHT 1\nDEPTH 1\nMAXVAL 1000\nENDHDR\n\x03\xe8",
                 1,
                 1,
                 1000,
                 {1000}},
        Accepted{"zero_width", "P5 0 3 255\n", 0, 3, 255, {}},
        Accepted{"zero_height", "P2 4 0 255", 4, 0, 255, {}},
        Accepted{"bytes_after_image_ignored", "P5 1 1 255\n\x05P5 1 1 255\n\x06", 1, 1, 255, {5}}),
    [](const testing::TestParamInfo<Accepted>& test) { return test.param.name; });

// One input that must be refused, with the full text of the refusal. The whole message is
// compared, so rewording one in the reader means changing it here as well.
struct Refused {
  const char* name;
  std::string input;
  std::string message;
  // For a picture of another kind, in color or compressed, that status;
  // otherwise the refusal is of a graymap's fault, no such kind.
  lumaro_status kind = LUMARO_OK;
};

// Prints the case's name in failures, for the same reason as the overload for Accepted.
void PrintTo(const Refused& c, std::ostream* os) { *os << c.name; }

class Refuses : public testing::TestWithParam<Refused> {};

// Each input is read twice, first in one piece and then byte by byte. The first read is checked
// for message, status code and an untouched image, the second for its message alone, which must
// not depend on how the bytes arrive.
TEST_P(Refuses, WithMessage) {
  const Refused& c = GetParam();
  Graymap image;
  const ReadStatus status = read_bytes(c.input, image);
  EXPECT_EQ(status.error.view(), c.message);
  // Cases that name a kind need exactly that code. The others may have any failing code except the
  // four that tell a caller the input is some other kind of file, since these inputs are broken
  // graymaps or have no content to judge by.
  if (c.kind != LUMARO_OK) {
    EXPECT_EQ(status.code, c.kind);
  } else {
    EXPECT_NE(status.code, LUMARO_OK);
    for (const lumaro_status kind :
         {LUMARO_ENOTPNM, LUMARO_EOTHERKIND, LUMARO_ECOLOR, LUMARO_ECOMPRESSED}) {
      EXPECT_NE(status.code, kind);
    }
  }
  // One sum stands for four checks. Width and height are limited to 268435455 each, so adding them
  // and a maxval cannot wrap a 32-bit number round to zero.
  EXPECT_EQ(image.cols + image.rows + image.maxval + image.samples.filled(), 0u)
      << "a refused input left an image behind";
  // The same bytes a byte at a time, as a slow pipe brings them.
  ByteSource trickle(reinterpret_cast<const uint8_t*>(c.input.data()), c.input.size(), 1);
  Graymap trickled;
  EXPECT_EQ(lumaro::read_graymap(trickle, trickled).error.view(), c.message) << "trickled";
}

// The cases add up to four of the input's first bytes in hex, followed by the same bytes in quotes
// when all of them are printable. An input of one or two bytes lists just those.
const std::string kBadMagic =
    "not a PBM, PGM or PAM image (magic number P1, P2, P4, P5 or P7): it starts with ";
const std::string kConvertFirst = ", not a PBM, PGM or PAM graymap";

INSTANTIATE_TEST_SUITE_P(
    Reader, Refuses,
    testing::Values(
        Refused{"empty", "", "empty input: no image in it"},
        Refused{"unknown_magic", "P9 1 1 1\n", kBadMagic + "0x50 0x39 0x20 0x31 ('P9 1')",
                LUMARO_ENOTPNM},
        Refused{"binary_magic", "\x89PNG", kBadMagic + "0x89 0x50 0x4e 0x47", LUMARO_ENOTPNM},
        Refused{"one_byte", "P", "premature end of file in the magic number"},
        Refused{"plain_color", "P3 1 1 255 1 2 3", "a color image (plain PPM, P3)", LUMARO_ECOLOR},
        Refused{"raw_color", "P6 1 1 255\nabc", "a color image (raw PPM, P6)", LUMARO_ECOLOR},
        Refused{"pam_color", "P7\nWIDTH 1\nHEIGHT 1\nDEPTH 3\nMAXVAL 255\nENDHDR\nabc",
                "a color image or one with alpha (PAM with DEPTH 3; ImageMagick's pam: writes "
                "even gray pictures so)",
                LUMARO_ECOLOR},
        // A broken header is a broken header, whatever its magic number: a
        // color one too is called so, not a color image.
        Refused{"color_magic_alone", "P6", "premature end of file in the header"},
        Refused{"color_header_cut_after_maxval", "P6\n3 1 0",
                "premature end of file in the header"},
        Refused{"color_maxval_0", "P6\n3 1 0\n", "maxval 0 is out of range (1 to 65535)"},
        Refused{"color_signed_width", "P3 +1 1 1", "width: expected a decimal number, found '+'"},
        Refused{"pam_color_maxval_65536", "P7\nWIDTH 1\nHEIGHT 1\nDEPTH 4\nMAXVAL 65536\nENDHDR\n",
                "maxval 65536 is out of range (1 to 65535)"},
        Refused{"xv_thumbnail", "P7 332\n#XVVERSION:Version 2.28\n#END_OF_COMMENTS\n1 1 255\n\x07"s,
                "an XV thumbnail (P7 332)" + kConvertFirst, LUMARO_EOTHERKIND},
        Refused{"png", "\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR"s, "a PNG image" + kConvertFirst,
                LUMARO_EOTHERKIND},
        Refused{"jpeg", "\xff\xd8\xff\xe0\0\x10JFIF"s, "a JPEG image" + kConvertFirst,
                LUMARO_EOTHERKIND},
        Refused{"gif", "GIF89a\x01\0"s, "a GIF image" + kConvertFirst, LUMARO_EOTHERKIND},
        Refused{"gif87a", "GIF87a\x01\0"s, "a GIF image" + kConvertFirst, LUMARO_EOTHERKIND},
        Refused{"tiff_little_endian", "II*\0\x08\0\0\0"s, "a TIFF image" + kConvertFirst,
                LUMARO_EOTHERKIND},
        Refused{"tiff_big_endian", "MM\0*\0\0\0\x08"s, "a TIFF image" + kConvertFirst,
                LUMARO_EOTHERKIND},
        Refused{"bmp", "BM\x36\x10\0\0"s, "a BMP image" + kConvertFirst, LUMARO_EOTHERKIND},
        Refused{"webp", "RIFF\x24\0\0\0WEBPVP8 "s, "a WebP image" + kConvertFirst,
                LUMARO_EOTHERKIND},
        Refused{"riff_but_not_webp", "RIFF\x24\0\0\0WAVEfmt "s,
                kBadMagic + "0x52 0x49 0x46 0x46 ('RIFF')", LUMARO_ENOTPNM},
        Refused{"heic",
                "\0\0\0\x18"
                "ftypheic\0\0\0\0"s,
                "a HEIC image" + kConvertFirst, LUMARO_EOTHERKIND},
        Refused{"heix",
                "\0\0\0\x18"
                "ftypheix\0\0\0\0"s,
                "a HEIC image" + kConvertFirst, LUMARO_EOTHERKIND},
        Refused{"avif",
                "\0\0\0\x1c"
                "ftypavif\0\0\0\0"s,
                "an AVIF image" + kConvertFirst, LUMARO_EOTHERKIND},
        Refused{"jpeg_2000", "\0\0\0\x0cjP  \r\n\x87\n"s, "a JPEG 2000 image" + kConvertFirst,
                LUMARO_EOTHERKIND},
        Refused{"ico", "\0\0\x01\0\x01\0"s, "a Windows icon (ICO)" + kConvertFirst,
                LUMARO_EOTHERKIND},
        Refused{"pcx", "\x0a\x05\x01\x08"s, "a PCX image" + kConvertFirst, LUMARO_EOTHERKIND},
        Refused{"pcx_version_6_is_none", "\x0a\x06\x01\x08"s, kBadMagic + "0x0a 0x06 0x01 0x08",
                LUMARO_ENOTPNM},
        Refused{"openexr", "v/1\x01\x02\0\0\0"s, "an OpenEXR image" + kConvertFirst,
                LUMARO_EOTHERKIND},
        Refused{"gzip", "\x1f\x8b\x08\0"s, "gzip-compressed data, not a PBM, PGM or PAM image",
                LUMARO_ECOMPRESSED},
        Refused{"one_other_byte", "x", kBadMagic + "0x78 ('x')", LUMARO_ENOTPNM},
        Refused{"two_other_bytes", "xy", kBadMagic + "0x78 0x79 ('xy')", LUMARO_ENOTPNM},
        // Kinds the reader does not know are its callers' to recognise, by
        // the first bytes it keeps.
        Refused{"facesaver_text", "FirstName: \nLastName: \n",
                kBadMagic + "0x46 0x69 0x72 0x73 ('Firs')", LUMARO_ENOTPNM},
        Refused{"magic_run_on", "P53 2 255\n",
                "expected whitespace after the magic number, found '3'"},
        Refused{"maxval_zero", "P5 3 2 0\n", "maxval 0 is out of range (1 to 65535)"},
        Refused{"maxval_65536", "P2 3 2 65536 ", "maxval 65536 is out of range (1 to 65535)"},
        Refused{"negative_width", "P2 -3 2 255", "width: expected a decimal number, found '-'"},
        Refused{"signed_height", "P2 3 +2 255", "height: expected a decimal number, found '+'"},
        Refused{"width_of_32_bits", "P5 4294967295 1 255\n",
                "width 4294967295 is above the limit of 268435455"},
        Refused{"raw_maxval_run_on", "P5 1 1 9x",
                "expected one whitespace byte after the maxval, found 'x'"},
        Refused{"raw_above_maxval_then_cut_short", "P5 2 2 9\n\x0a\x01",
                "sample 10 at row 0, column 0 is above maxval 9"},
        Refused{"twenty_digits", "P2 99999999999999999999 1 1", "width: the number is too large"},
        Refused{"two_to_the_32", "P2 1 4294967296 1", "height: the number is too large"},
        Refused{"two_to_the_31", "P5 2147483648 1 255\n",
                "width 2147483648 is above the limit of 268435455"},
        Refused{"dimension_limit", "P5 1 268435456 255\n",
                "height 268435456 is above the limit of 268435455"},
        Refused{"letter_in_number", "P2 3x 2 255", "width: unexpected 'x' after the digits"},
        Refused{"nul_in_header", "P5 3\0 2 255\n"s, "width: unexpected byte 0x00 after the digits"},
        Refused{"comment_after_raw_maxval", "P5 1 1 255#c\nx",
                "expected one whitespace byte after the maxval, found '#'"},
        Refused{"end_in_comment", "P2 3 2 # no end", "premature end of file in the header"},
        Refused{"end_in_number", "P5 3 2 25", "premature end of file in the header"},
        Refused{"raw_raster_short", "P5 3 2 255\n12345",
                "premature end of file at row 1, column 2"},
        Refused{"raw_two_byte_sample_cut", "P5 1 1 300\n\x01",
                "premature end of file at row 0, column 0"},
        Refused{"raw_bitmap_short", "P4 9 2\n\xff\xff\xff",
                "premature end of file at row 1, column 8"},
        Refused{"plain_raster_short", "P2 2 2 9 1 2 3", "premature end of file at row 1, column 1"},
        Refused{"letter_in_plain_raster", "P2 3 1 9 1 a 3",
                "expected a decimal number at row 0, column 1, found 'a'"},
        Refused{"letter_after_plain_sample", "P2 3 1 9 1 2x 3",
                "unexpected 'x' after the sample at row 0, column 1"},
        Refused{"plain_bitmap_digit_2", "P1 2 1 02",
                "expected '0' or '1' at row 0, column 1, found '2'"},
        Refused{"plain_sample_above_maxval", "P2 2 1 9 1 10",
                "sample 10 at row 0, column 1 is above maxval 9"},
        Refused{"plain_sample_huge", "P2 1 1 9 99999999999999",
                "sample at row 0, column 0 is above maxval 9"},
        Refused{"raw_sample_above_maxval", "P5 3 1 100\n\x05\x64\x65",
                "sample 101 at row 0, column 2 is above maxval 100"},
        Refused{"raw_two_byte_sample_above_maxval", "P5 1 1 300\n\x01\x2d",
                "sample 301 at row 0, column 0 is above maxval 300"},
        // One below full scale: the compare is skipped only at 255 and 65535.
        Refused{"raw_sample_above_maxval_254", "P5 2 1 254\n\xfe\xff",
                "sample 255 at row 0, column 1 is above maxval 254"},
        Refused{"raw_two_byte_sample_above_maxval_65534", "P5 1 1 65534\n\xff\xff",
                "sample 65535 at row 0, column 0 is above maxval 65534"},
        Refused{"pam_sample_above_maxval", kPam + "ENDHDR\n\x03\x0a",
                "sample 10 at row 0, column 1 is above maxval 9"},
        Refused{"pam_missing_line", "P7\nWIDTH 1\nDEPTH 1\nMAXVAL 9\nENDHDR\n\x01",
                "PAM header: no HEIGHT line"},
        Refused{"pam_repeated_line", kPam + "WIDTH 2\nENDHDR\n\x01\x02",
                "PAM header: WIDTH given twice"},
        Refused{"pam_unknown_keyword", kPam + "COLOR\x01 1\nENDHDR\n",
                "PAM header: unknown keyword 'COLOR?'"},
        Refused{"pam_value_on_next_line", "P7\nWIDTH\n2\n",
                "WIDTH: expected a decimal number, found the end of the line"},
        Refused{"pam_rgb_tuple", kPam + "TUPLTYPE RGB\nENDHDR\n\x01\x02",
                "PAM header: tuple type 'RGB' is not gray (GRAYSCALE or BLACKANDWHITE)"},
        // The tuple type is decided from the whole line, wherever it is cut.
        Refused{"pam_tuple_type_with_inner_spaces",
                kPam + "TUPLTYPE GRAYSCALE" + std::string(20, ' ') + "_ALPHA \nENDHDR\n\x01\x02",
                "PAM header: tuple type 'GRAYSCALE" + std::string(20, ' ') +
                    "_ALPHA' is not gray (GRAYSCALE or BLACKANDWHITE)"},
        Refused{"pam_tuple_type_past_the_limit",
                kPam + "TUPLTYPE GRAYSCALE" + std::string(250, ' ') + "_ALPHA\nENDHDR\n\x01\x02",
                "PAM header: tuple type longer than 255 bytes"},
        Refused{"pam_tuple_types_joined_up_to_the_limit",
                kPam + "TUPLTYPE \nTUPLTYPE " + std::string(200, 'G') + "\nTUPLTYPE " +
                    std::string(54, 'G') + "\nENDHDR\n\x01\x02",
                "PAM header: tuple type '" + std::string(200, 'G') + " " + std::string(54, 'G') +
                    "' is not gray (GRAYSCALE or BLACKANDWHITE)"},
        Refused{"pam_tuple_types_joined_past_the_limit",
                kPam + "TUPLTYPE " + std::string(200, 'G') + "\nTUPLTYPE " + std::string(55, 'G') +
                    "\nENDHDR\n\x01\x02",
                "PAM header: tuple type longer than 255 bytes"},
        Refused{"starts_with_a_space", " P5 1 1 255\n\x01",
                kBadMagic + "0x20 0x50 0x35 0x20 (' P5 ')", LUMARO_ENOTPNM},
        Refused{"delete_after_magic", "P5\x7f",
                "expected whitespace after the magic number, found byte 0x7f"},
        Refused{"pam_cut_after_a_value", "P7\nWIDTH 2", "premature end of file in the header"},
        Refused{"pam_cut_before_a_value", "P7\nWIDTH ", "premature end of file in the header"},
        Refused{"pam_more_after_a_value", "P7\nWIDTH 2 x\n",
                "PAM header: unexpected 'x' after WIDTH"},
        Refused{"magic_alone", "P5", "premature end of file in the header"},
        Refused{"pam_more_after_p7", "P7 x\nWIDTH 2\n", "PAM header: unexpected 'x' after P7"},
        Refused{"pam_tuple_type_of_two_lines", kPam + "TUPLTYPE GRAY\nTUPLTYPE S\nENDHDR\n\x01\x02",
                "PAM header: tuple type 'GRAY S' is not gray (GRAYSCALE or BLACKANDWHITE)"},
        Refused{"plain_letter_on_the_first_of_two_rows", "P2 1 2 9\nx\n5\n",
                "expected a decimal number at row 0, column 0, found 'x'"},
        // The first fault is the one reported, though rows follow it.
        Refused{"plain_bitmap_cut_short", "P1 3 2\n1", "premature end of file at row 0, column 1"},
        Refused{"plain_bitmap_letter", "P1 2 2\n1x",
                "expected '0' or '1' at row 0, column 1, found 'x'"},
        Refused{"plain_cut_short", "P2 3 2 9\n1", "premature end of file at row 0, column 1"},
        Refused{"raw_cut_short", "P5 2 2 255\n\x01", "premature end of file at row 0, column 1"},
        Refused{"raw_bitmap_cut_short", "P4 16 2\n\xff",
                "premature end of file at row 0, column 8"},
        Refused{"pam_cut_in_a_keyword", "P7\nWIDTH 2\nHEI", "premature end of file in the header"},
        Refused{"pam_depth_zero", "P7\nWIDTH 1\nHEIGHT 1\nDEPTH 0\nMAXVAL 9\nENDHDR\n",
                "PAM header: DEPTH 0"},
        Refused{"pam_without_endhdr", kPam, "premature end of file in the header"}),
    [](const testing::TestParamInfo<Refused>& test) { return test.param.name; });

// The header promises 10^10 samples and 80 bytes follow. Column 80 in the expected message is the
// first sample missing, so the reader has to take in what is there and stop at the end of the
// data, without first needing room for the whole promise.
TEST(Reader, HugePromiseWithLittleDataIsRefusedAtOnce) {
  Graymap image;
  const ReadStatus status = read_bytes("P5 100000 100000 255\n" + std::string(80, 'x'), image);
  // A 32-bit machine cannot address 4 x 10^10 bytes: it says so first.
  EXPECT_EQ(status.error.view(),
            sizeof(void*) >= 8 ? "premature end of file at row 0, column 80"
                               : "100000 x 100000 samples are more than this machine can address");
}

TEST(Reader, ZeroWidthWithTheMostRowsHasNothingToRead) {
  // Once found by fuzzing: a loop over 2^28 empty rows.
  Graymap image;
  // Width 0 and the greatest height allowed, written with a leading zero, then maxval 56. The
  // image needs no bytes at all, so everything after that line lies behind the image and must not
  // turn the read into a refusal.
  const ReadStatus status = read_bytes("P5 0 0268435455 56\nP2%255\nP6", image);
  ASSERT_TRUE(status.ok()) << status.error.view();
  EXPECT_EQ(image.rows, 268435455u);
  EXPECT_EQ(image.samples.filled(), 0u);
}

// What follows the image: only whitespace passes unremarked, however long.
TEST(Reader, WarnsOfWhatFollowsTheImage) {
  const std::string image = "P5 2 1 255\n\x01\x02";
  const std::string kAnother = "another image follows";
  const std::string kData = "data after the image is ignored";
  const std::pair<std::string, std::string> cases[] = {
      {image, ""},
      {image + "\n\r\t ", ""},
      {image + std::string(5000, ' ') + "x", kData},
      {image + std::string(5000, '\n'), ""},
      {image + "\n" + image, kAnother},
      {image + "P", kData},
      {image + "P8", kData},
      {image + "\nP1 1 1 1\n", kAnother},
      {image + "\nP5", kAnother},
      {image + "\n# a comment is data after a raw image\n", kData},
      {"P1 1 1 1 x", kData},
      {"P2 1 1 9\n5\n# the end\n", ""},
      {"P2 1 1 9\n5 6\n", kData},
      {"P5 1 1 255\r\n\x05",
       "the header seems to end with CR LF, as a text-mode writer makes it: "
       "the picture is likely shifted by a byte"},
      {"P5 1 1 255\r\x05", ""},
      // A picture of no samples has no raster for a CR LF to shift: the LF
      // is what follows it, whether the header's read brought it or not.
      {"P4\r0\r418691\r\n\n", ""},
      {"P5 2 0 255\r\n##", kData},
  };
  for (const auto& [input, warning] : cases) {
    SCOPED_TRACE(testing::PrintToString(input.substr(0, 40)));
    Graymap image_read;
    const ReadStatus status = read_bytes(input, image_read);
    ASSERT_TRUE(status.ok()) << status.error.view();
    EXPECT_EQ(std::string_view(lumaro::note_text(status.note)), warning);
  }
  // Through a stream whose read buffer the image fills exactly: what follows
  // is read anew before it is looked at, past whitespace longer than the
  // buffer too.
  std::string whole = raw_row_of_size(lumaro::kReadBufferBytes);
  ASSERT_EQ(whole.size(), lumaro::kReadBufferBytes);
  for (const size_t spaces : {size_t{1}, lumaro::kReadBufferBytes + 5}) {
    std::string input = whole;
    input.append(spaces, '\n').append(image);
    Graymap image_read;
    const ReadStatus status = read_through_file(input, image_read);
    ASSERT_TRUE(status.ok()) << status.error.view();
    EXPECT_EQ(std::string_view(lumaro::note_text(status.note)), kAnother) << spaces;
  }
}

// The tests' trickled memory source gives every byte once, in steps of at
// most the step it was given.
TEST(Reader, TrickledSourceGivesEveryByteOnce) {
  const std::string bytes = "0123456789";
  // Ten bytes in steps of at most 7 must arrive as 7 and then 3, which covers both a full step and
  // a shorter last one.
  ByteSource in(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), 7);
  std::vector<size_t> steps;
  size_t before = 0;
  while (in.refill()) {
    // Nothing is consumed in this loop, so available() keeps growing, and its growth since the
    // last round is the size of one step.
    steps.push_back(in.available() - before);
    before = in.available();
  }
  EXPECT_EQ(steps, (std::vector<size_t>{7, 3}));
  // As no byte was consumed, data() still points at the first one and the source must now hold the
  // entire input in order.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(in.data()), in.available()), bytes);
}

TEST(Reader, ReportsReadErrors) {
  // On Linux a directory opens for reading, but the first read fails with EISDIR, an easy way to
  // get a real read error. Where fopen itself fails the test is skipped.
  FILE* directory = std::fopen(".", "rb");
  if (directory == nullptr) GTEST_SKIP() << "this system does not open directories as streams";
  ByteSource in(directory);
  Graymap image;
  const ReadStatus status = lumaro::read_graymap(in, image);
  std::fclose(directory);
  // The error struck before any byte arrived, so the message says "at the start" and must not call
  // the input empty.
  EXPECT_EQ(status.error.view(), "read error at the start: Is a directory");
}

#if defined(__GLIBC__)
// A stream that gives its bytes and then fails, as a disk or network share
// can in the middle of a file: the failure is reported where it struck, and
// no byte read before it is read again.
ssize_t read_then_fail(void* cookie, char* buffer, size_t size) {
  // The cookie is the string of bytes still to be delivered. Each call removes what it hands out,
  // so the string's length is the only state and the caller's string is empty in the end.
  auto* left = static_cast<std::string*>(cookie);
  if (left->empty()) {
    // Returning 0 would mean an ordinary end of file. It takes -1 for stdio to mark the stream as
    // failed, and errno supplies the reason that the reader's message ends with.
    errno = EIO;
    return -1;
  }
  const size_t n = std::min(size, left->size());
  // A copy of at most size bytes, as buffer has no room for more. The erase has to come after it,
  // since it shifts the remaining bytes to the front.
  left->copy(buffer, n);
  left->erase(0, n);
  return static_cast<ssize_t>(n);
}

// Four samples are promised and two arrive before the failure, so the position is column 2. The
// expected text also separates this from a short file, which would be reported as a premature end
// of file.
TEST(Reader, ReportsReadErrorsWhereTheyStrike) {
  std::string bytes = "P5 4 1 255\n\x01\x02";
  // The callbacks are given in the order read, write, seek, close, and only reading is provided.
  // The stream works directly on bytes, which therefore must stay alive until fclose.
  FILE* stream =
      fopencookie(&bytes, "r", cookie_io_functions_t{read_then_fail, nullptr, nullptr, nullptr});
  ASSERT_NE(stream, nullptr);
  ByteSource in(stream);
  Graymap image;
  const ReadStatus status = lumaro::read_graymap(in, image);
  std::fclose(stream);
  EXPECT_EQ(status.error.view(), "read error at row 0, column 2: Input/output error");
}
#endif

// Rows are stored in blocks of whole rows, and long rows arrive in pieces:
// every sample must still land in its own row and column.
TEST(Reader, SamplesSurviveBlockAndBufferBoundaries) {
  struct Shape {
    uint32_t cols, rows, maxval;
  };
  constexpr auto kBlock = static_cast<uint32_t>(lumaro::kBlockSamples);
  constexpr auto kChunk = static_cast<uint32_t>(lumaro::kChunkSamples);
  const std::string longest = raw_row_of_size(lumaro::kReadBufferBytes + 1);
  // The bytes after the header's LF, which is also the column count because each sample takes one
  // byte. In a 100-byte file the LF is at index 11, so 100 - 11 - 1 = 88 columns.
  const auto one_byte_past_buffer = static_cast<uint32_t>(longest.size() - longest.find('\n') - 1);
  // The widths are taken from the reader's own constants, so the cases stay just past its limits
  // if those change: a row three samples longer than a block, and a row of two-byte samples five
  // longer than a chunk.
  for (const Shape shape :
       // The last: a file one byte longer than the reader's buffer, whose
       // last read brings a single byte.
       {Shape{3, 400000, 255}, Shape{kBlock + 3, 2, 255}, Shape{kChunk + 5, 3, 65535},
        Shape{one_byte_past_buffer, 1, 255}}) {
    SCOPED_TRACE(testing::Message() << shape.cols << " x " << shape.rows);
    const bool two_bytes = shape.maxval > 255;
    // For the last shape this header equals the one raw_row_of_size wrote, which is what brings
    // the file to exactly kReadBufferBytes + 1 bytes.
    std::string input = "P5 " + std::to_string(shape.cols) + " " + std::to_string(shape.rows) +
                        " " + std::to_string(shape.maxval) + "\n";
    // A value computed from the position, so a sample in the wrong place shows without keeping a
    // second copy of the picture. At maxval 255, row 1, column 2 gives (7919 + 62) % 256 = 45. The
    // modulus keeps each value within maxval, and the 64-bit parameters keep the products from
    // wrapping.
    auto sample_at = [&](uint64_t r, uint64_t c) {
      return static_cast<uint32_t>((r * 7919 + c * 31) % (shape.maxval + 1));
    };
    for (uint32_t r = 0; r < shape.rows; ++r) {
      for (uint32_t c = 0; c < shape.cols; ++c) {
        const uint32_t s = sample_at(r, c);
        // Above maxval 255 a raw sample takes two bytes, high byte first. Swapping these two lines
        // would make most samples wrong.
        if (two_bytes) input += static_cast<char>(s >> 8);
        input += static_cast<char>(s & 0xff);
      }
    }
    Graymap image;
    const ReadStatus status = read_through_file(input, image);
    ASSERT_TRUE(status.ok()) << status.error.view();
    // Mismatches are counted and checked once, because a check per sample could print over a
    // million failures for a single shift.
    uint64_t wrong = 0;
    for (uint32_t r = 0; r < shape.rows; ++r) {
      const uint32_t* row = image.samples.row(r);
      for (uint32_t c = 0; c < shape.cols; ++c) wrong += row[c] != sample_at(r, c);
    }
    EXPECT_EQ(wrong, 0u);
  }
}

TEST(Reader, PlainNumbersSplitAcrossReads) {
  // Enough samples that many numbers straddle the stream buffer's refills.
  std::string input = "P2 50000 1 65535\n";
  std::vector<uint32_t> expected;
  for (uint32_t c = 0; c < 50000; ++c) {
    // The values climb in steps of 13 and wrap, from 65533 at c = 5041 to 10 at c = 5042, so
    // numbers of one to five digits alternate and the refills cut them at varying digits.
    expected.push_back(c * 13 % 65536);
    // Every sample gets a separator, the last one too. Mixing LF and space shows that line ends
    // carry no meaning between plain samples.
    input += std::to_string(expected.back()) + (c % 7 == 0 ? "\n" : " ");
  }
  Graymap image;
  const ReadStatus status = read_through_file(input, image);
  ASSERT_TRUE(status.ok()) << status.error.view();
  EXPECT_EQ(all_samples(image), expected);
}

}  // namespace
