// What grayface says of itself: its name, version, synopsis and help text.
// The graymap library prints them in its reports, --help and --version; this
// is their one home. The version comes from the build (project() in
// CMakeLists.txt).
#include "lumaro.h"

#ifndef GRAYFACE_VERSION
#error "the build defines GRAYFACE_VERSION"
#endif

const lumaro_program_identity lumaro_program = {
    "grayface",
    GRAYFACE_VERSION,
    "[pgmfile]",
    "Convert a portable graymap (PGM, PBM or gray PAM) to FaceSaver text on standard\n"
    "output: twelve header lines, then the samples as lowercase hex, 30 bytes a line,\n"
    "bottom row first, at the smallest depth of 1, 2, 4 or 8 bits that holds the\n"
    "maxval. Without pgmfile, or with '-', the graymap is read from standard input.",
#ifdef _WIN32
    "The manual, grayface.html beside grayface.exe, describes the output, the inputs\n"
    "and every message.",
#else
    "The manual page grayface(1) describes the output, the inputs and every message.",
#endif
    "Copyright (C) 2026 The grayface developers",
    "License MIT: <https://opensource.org/licenses/MIT>",
};
