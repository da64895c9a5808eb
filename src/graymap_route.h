// SPDX-License-Identifier: MIT
// How a picture that is no 8-bit graymap becomes one: the one definition of
// the route, for grayface's hints and its help, and for any other program
// of the project that converts pictures (running the steps itself, or
// printing them as a command).
//
// ImageMagick is given the picture's bytes on standard input, never its
// name: a name is something ImageMagick reads into (a frame list or a size
// in brackets, a wildcard, a format before a colon), and only the shell's
// redirection opens the one file named, whatever it is called.
#ifndef GRAYFACE_GRAYMAP_ROUTE_H
#define GRAYFACE_GRAYMAP_ROUTE_H

#include <cstddef>
#include <string_view>

namespace graymap_route {

// ImageMagick's steps, each an argument vector ending in a null pointer,
// each reading the picture's bytes on standard input. The check reads the
// whole picture and fails where ImageMagick would only warn (a truncated
// JPEG); the conversion writes an 8-bit graymap to standard output: the
// first page or frame only (a multi-page TIFF or an animated GIF would
// write several), turned upright as the camera says, transparent areas
// white. FaceSaver holds 8 bits a sample at most, so it always asks for 8.
extern const char* const kCheck[];
extern const char* const kConvert[];

// Whether a picture that starts with `start` and ends with the byte `last`
// is a plain (text) PNM whose last sample no whitespace follows, which
// Debian's ImageMagick refuses: the steps are then given a line end after
// the picture's bytes.
bool needs_final_line_end(std::string_view start, unsigned char last);

// What a command is written around: the picture's name, the FaceSaver
// file's, the program that converts, and (on Windows, where the route goes
// through a file) the graymap's.
enum class Slot { image, output, program, graymap };

// The placeholder a command shows for a slot it has no name for.
std::string_view placeholder(Slot slot);

// A picture's FaceSaver file is named after it: the picture's name without
// the extension of its last part, where that has one, then this suffix
// (photos.2024/face.jpg gives photos.2024/face.fs; photos.2024/face gives
// photos.2024/face.fs).
constexpr std::string_view kOutputSuffix = ".fs";
std::string_view output_stem(std::string_view name);

// Where a command is written: its own text, and each slot as the writer
// fills it (a name quoted for the shell, or the placeholder).
class Writer {
 public:
  virtual void text(std::string_view piece) = 0;
  virtual void slot(Slot which) = 0;

 protected:
  ~Writer() = default;
};

// The kinds of input a command starts from.
enum class Source {
  picture,     // ImageMagick's route
  plain_text,  // the same, with a line end after the picture's bytes
  pdf,         // poppler's pdftoppm: Debian's ImageMagick refuses PDF
  compressed,  // unpacked on the fly by its own tool
};

// Writes the command that converts the picture into the FaceSaver file, to
// paste into a POSIX shell (on Windows, into cmd or PowerShell). It never
// writes over a file that exists: the output is made first, as a new file
// (the shell's noclobber), and is removed again only if it was made and the
// conversion then failed. `compressor` names the tool for Source::compressed
// ("gzip", say), which takes -dc.
void write_command(Writer& out, Source source, std::string_view compressor = {});

}  // namespace graymap_route

#endif
