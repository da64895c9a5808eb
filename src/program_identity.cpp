// SPDX-License-Identifier: MIT
// What grayface says of itself: its name, version, synopsis and help text.
// The graymap library prints them in its reports, --help and --version; this
// is their one home, handed to the library before main runs. The version
// comes from the build (project() in CMakeLists.txt).
#include "program_identity.h"

#ifndef GRAYFACE_VERSION
#error "the build defines GRAYFACE_VERSION"
#endif

// The command suggested for a picture that is not an 8-bit graymap:
// FaceSaver holds 8 bits a sample at most, so it always asks for 8 bits.
// What photographs bring is taken care of: only the first page or frame
// (-delete 1--1: a multi-page TIFF or an animated GIF would otherwise write
// several graymaps into a pipe grayface stops reading), turned upright as the
// camera says (-auto-orient), transparent areas white. The library puts the
// file's own name for IMAGE and its output name for OUTPUT, quoted.
// On Windows, ImageMagick 7 is magick (convert is the system's disk tool),
// and a file rather than a pipe keeps PowerShell from changing the bytes.
#ifdef _WIN32
#define GRAYFACE_MAKE_GRAYMAP                                                          \
  "magick IMAGE -delete 1--1 -auto-orient -background white -alpha remove -alpha off " \
  "-colorspace Gray -depth 8 face.pgm"
#define GRAYFACE_MANUAL "grayface.html beside grayface.exe"
#else
#define GRAYFACE_MAKE_GRAYMAP                                                           \
  "convert IMAGE -delete 1--1 -auto-orient -background white -alpha remove -alpha off " \
  "-colorspace Gray -depth 8 pgm:- | grayface > OUTPUT"
#define GRAYFACE_MANUAL "grayface(1)"
#endif

const lumaro_program_identity grayface_identity = {
    "grayface",
    GRAYFACE_VERSION,
    "[pgmfile]",
    "Convert a portable graymap (PGM, PBM or gray PAM) to FaceSaver text on standard\n"
    "output: twelve header lines, then the samples as lowercase hex, 30 bytes a line,\n"
    "bottom row first, at the smallest depth of 1, 2, 4 or 8 bits that holds the\n"
    "maxval. Without pgmfile, or with '-', the graymap is read from standard input.\n"
    "\n"
    "Other pictures, and graymaps deeper than 8 bits, are made 8-bit graymaps first:\n"
    "  " GRAYFACE_MAKE_GRAYMAP,
    "The manual, " GRAYFACE_MANUAL
    ", describes the output, the inputs, loops for\n"
    "many files and every message.",
    GRAYFACE_MAKE_GRAYMAP,
    "Reduce it to 8 bits first, e.g. " GRAYFACE_MAKE_GRAYMAP,
    1,
    "One picture a run: the manual, " GRAYFACE_MANUAL ", shows loops for many.",
    "Copyright (C) 2026 The grayface developers",
    "License MIT: <https://opensource.org/licenses/MIT>",
    ".fs",
    "The FaceSaver text goes to standard output:",
};

// Before main, and so before pgm_init: the library speaks for grayface from
// its first report on.
namespace {
[[maybe_unused]] const bool registered = (lumaro_set_program(&grayface_identity), true);
}  // namespace
