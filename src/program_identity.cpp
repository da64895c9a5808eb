// SPDX-License-Identifier: MIT
// What grayface says of itself: its name, version, synopsis and help text.
// The graymap library prints them in its reports, --help and --version; this
// is their one home, handed to the library with the program's advice
// (hints.cpp) before main runs. The version comes from the build (project()
// in CMakeLists.txt).
#include "program_identity.h"

#include "hint_commands.h"
#include "hints.h"

#ifndef GRAYFACE_VERSION
#error "the build defines GRAYFACE_VERSION"
#endif

const lumaro_program_identity grayface_identity = {
    sizeof(lumaro_program_identity),
    "grayface",
    GRAYFACE_VERSION,
    "[pgmfile]",
    "Convert a portable graymap (PGM, PBM or gray PAM) to FaceSaver text on standard\n"
    "output: twelve header lines, then the samples as lowercase hex, 30 bytes a line,\n"
    "bottom row first, at the smallest depth of 1, 2, 4 or 8 bits that holds the\n"
    "maxval. Without pgmfile, or with '-', the graymap is read from standard input.\n"
    "\n"
    "Other pictures, and graymaps deeper than 8 bits, are made 8-bit graymaps first:\n"
    "  " GRAYFACE_MAKE_GRAYMAP_BY("grayface"),
    "The manual, " GRAYFACE_MANUAL
    ", describes the output, the inputs, loops for\n"
    "many files and every message.",
    "Copyright (C) 2026 The grayface developers\n"
    "License MIT: <https://opensource.org/licenses/MIT>\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.",
    1,
    "One picture a run: the manual, " GRAYFACE_MANUAL ", shows loops for many.",
};

// Before main, and so before pgm_init: the library speaks for grayface from
// its first report on.
namespace {
[[maybe_unused]] const bool registered =
    (lumaro_set_program(&grayface_identity, &grayface_advice), true);
}  // namespace
