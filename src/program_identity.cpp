// SPDX-License-Identifier: MIT
// What grayface says of itself: its name, version, synopsis and help text.
// The command-line kit prints them in its reports, --help and --version; this
// is their one home, handed to the kit with the program's advice (hints.cpp)
// by main. The version comes from the build (project() in CMakeLists.txt).
#include "program_identity.h"

#include <cstring>
#include <string_view>

#include "graymap_route.h"
#include "hints.h"

#ifndef GRAYFACE_VERSION
#error "the build defines GRAYFACE_VERSION"
#endif

#ifdef _WIN32
#define GRAYFACE_MANUAL "grayface.html beside grayface.exe"
#else
#define GRAYFACE_MANUAL "grayface(1)"
#endif

namespace {

// The help's paragraph ends with the route for other pictures, written by
// its one definition when the program starts.
constexpr std::string_view kAbout =
    "Convert a portable graymap (PGM, PBM or gray PAM) to FaceSaver text on standard\n"
    "output: twelve header lines, then the samples as lowercase hex, 30 bytes a line,\n"
    "bottom row first, at the smallest depth of 1, 2, 4 or 8 bits that holds the\n"
    "maxval. Without pgmfile, or with '-', the graymap is read from standard input.\n"
    "\n"
    "Other pictures, and graymaps deeper than 8 bits, are made 8-bit graymaps first:\n"
    "  ";
char about[1024];

// The route as the help shows it: its placeholders, and the program by name.
class HelpText final : public graymap_route::Writer {
 public:
  void text(std::string_view piece) override {
    const size_t room = sizeof about - 1 - size_;
    const size_t n = piece.size() < room ? piece.size() : room;
    std::memcpy(about + size_, piece.data(), n);
    size_ += n;
  }
  void slot(graymap_route::Slot which) override {
    text(which == graymap_route::Slot::program ? "grayface" : graymap_route::placeholder(which));
  }

 private:
  size_t size_ = 0;
};

const char* write_about() {
  HelpText help;
  help.text(kAbout);
  graymap_route::write_command(help, graymap_route::Source::picture);
  return about;
}

}  // namespace

const lumaro_program_identity grayface_identity = {
    sizeof(lumaro_program_identity),
    "grayface",
    GRAYFACE_VERSION,
    "[pgmfile]",
    about,
    "The manual, " GRAYFACE_MANUAL
    ", describes the output, the inputs and every\n"
    "message; grayface-batch converts many files.",
    "Copyright (C) 2026 The grayface developers\n"
    "License MIT: <https://opensource.org/licenses/MIT>\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.",
    1,
    "One picture a run: grayface-batch converts many.",
};

void grayface_speak_for_itself() {
  write_about();
  lumaro_set_program(&grayface_identity, &grayface_advice);
}
