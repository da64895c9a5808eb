// SPDX-License-Identifier: MIT
// The commands the program's hints suggest, in its help text and in its
// refusals: IMAGE, OUTPUT, GRAYMAP and PROGRAM in them are filled in by
// hints.cpp.
#ifndef GRAYFACE_HINT_COMMANDS_H
#define GRAYFACE_HINT_COMMANDS_H

// The command suggested for a picture that is not an 8-bit graymap:
// FaceSaver holds 8 bits a sample at most, so it always asks for 8 bits.
// What photographs bring is taken care of: only the first page or frame
// (-delete 1--1: a multi-page TIFF or an animated GIF would otherwise write
// several graymaps into a pipe grayface stops reading), turned upright as the
// camera says (-auto-orient), transparent areas white. In a hint, IMAGE
// becomes the file's own name and OUTPUT its output's name, quoted, and
// PROGRAM the program as it was run.
//
// A damaged picture must make the command fail, not write a half-gray face:
// ImageMagick only warns of a truncated JPEG, and -regard-warnings makes it
// fail, but only after it has written the picture, where no POSIX shell sees
// a failure before the end of a pipe. So identify reads the picture first,
// and a failure on the way leaves no output file behind.
// On Windows, ImageMagick 7 is magick (convert is the system's disk tool),
// and a file rather than a pipe keeps PowerShell from changing the bytes:
// there the failed step stops the next.
#ifdef _WIN32
#define GRAYFACE_MAKE_GRAYMAP_BY(program)                                      \
  "magick -regard-warnings IMAGE -delete 1--1 -auto-orient -background white " \
  "-alpha remove -alpha off -colorspace Gray -depth 8 GRAYMAP && " program " GRAYMAP > OUTPUT"
#define GRAYFACE_MANUAL "grayface.html beside grayface.exe"
#else
#define GRAYFACE_OR_NO_OUTPUT " || { rm -f OUTPUT; false; }"
#define GRAYFACE_MAKE_GRAYMAP_BY(program)                                                   \
  "identify -regard-warnings IMAGE > /dev/null && convert IMAGE -delete 1--1 -auto-orient " \
  "-background white -alpha remove -alpha off -colorspace Gray -depth 8 pgm:- | " program   \
  " > OUTPUT" GRAYFACE_OR_NO_OUTPUT
#define GRAYFACE_MANUAL "grayface(1)"
#endif
#define GRAYFACE_MAKE_GRAYMAP GRAYFACE_MAKE_GRAYMAP_BY("PROGRAM")
#ifndef _WIN32
// A PDF, a scanner's say: Debian's ImageMagick refuses PDF by its security
// policy, so its first page is made a graymap by poppler's pdftoppm, gray,
// 8 bits, at 150 dots an inch.
#define GRAYFACE_PDF_TO_GRAYMAP \
  "pdftoppm -gray -r 150 -f 1 -l 1 IMAGE | PROGRAM > OUTPUT" GRAYFACE_OR_NO_OUTPUT
// Compressed data, unpacked on the fly by its own tool (COMPRESSOR).
#define GRAYFACE_UNPACK "COMPRESSOR -dc IMAGE | PROGRAM > OUTPUT" GRAYFACE_OR_NO_OUTPUT
#else
#define GRAYFACE_UNPACK "COMPRESSOR -dc IMAGE | PROGRAM > OUTPUT"
#endif

#endif
