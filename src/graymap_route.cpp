// SPDX-License-Identifier: MIT
#include "graymap_route.h"

namespace graymap_route {

const char* const kCheck[] = {"identify", "-regard-warnings", "-", nullptr};
const char* const kConvert[] = {"convert",     "-",           "-delete", "1--1",   "-auto-orient",
                                "-background", "white",       "-alpha",  "remove", "-alpha",
                                "off",         "-colorspace", "Gray",    "-depth", "8",
                                "pgm:-",       nullptr};

bool needs_final_line_end(std::string_view start, unsigned char last) {
  const bool plain = start.size() >= 2 && start[0] == 'P' && start[1] >= '1' && start[1] <= '3';
  return plain &&
         std::string_view(" \t\n\v\f\r").find(static_cast<char>(last)) == std::string_view::npos;
}

std::string_view output_stem(std::string_view name) {
#ifdef _WIN32
  constexpr const char* kSeparators = "/\\:";
#else
  constexpr const char* kSeparators = "/";
#endif
  const size_t slash = name.find_last_of(kSeparators);
  const size_t dot = name.rfind('.');
  const bool extension = dot != std::string_view::npos && dot > 0 &&
                         (slash == std::string_view::npos || dot > slash + 1);
  return name.substr(0, extension ? dot : name.size());
}

std::string_view placeholder(Slot slot) {
  switch (slot) {
    case Slot::image: return "IMAGE";
    case Slot::output: return "OUTPUT";
    case Slot::program: return "PROGRAM";
    case Slot::graymap: return "GRAYMAP";
  }
  return {};
}

namespace {

// The words of an argument vector from `first` on, up to `end` (or its
// null), between spaces.
void words(Writer& out, const char* const* first, const char* const* end = nullptr) {
  for (const char* const* word = first; *word != nullptr && word != end; ++word) {
    if (word != first) out.text(" ");
    out.text(*word);
  }
}

#ifndef _WIN32
// The picture's bytes on standard input of the step that follows: as a
// redirection after it, or for a plain PNM through a pipe before it, with a
// line end after them.
void before_step(Writer& out, Source source) {
  if (source != Source::plain_text) return;
  out.text("{ cat < ");
  out.slot(Slot::image);
  out.text("; echo; } | ");
}
void after_step(Writer& out, Source source) {
  if (source == Source::plain_text) return;
  out.text(" < ");
  out.slot(Slot::image);
}
#endif

#ifdef _WIN32
// The program's text into the output, which goes again where it fails.
// Each step's exit status is read by "if errorlevel", which cmd reads as
// the step runs.
void to_output(Writer& out) {
  out.text(" > ");
  out.slot(Slot::output);
  out.text(" & if errorlevel 1 del ");
  out.slot(Slot::output);
}
#endif

}  // namespace

void write_command(Writer& out, Source source, std::string_view compressor) {
#ifdef _WIN32
  // For cmd: PowerShell before 7.4 rewrites a program's bytes on their way
  // to a file, and refuses this if (and, before 7, this &&) rather than run
  // it. An output that is there already is left as it is, and said to be;
  // one the command made is removed where the conversion fails.
  out.text("if exist ");
  out.slot(Slot::output);
  out.text(" (echo ");
  out.slot(Slot::output);
  out.text(" is there already) else (");
  if (source == Source::compressed) {
    out.text(compressor);
    out.text(" -dc ");
    out.slot(Slot::image);
    out.text(" | ");
    out.slot(Slot::program);
    to_output(out);
  } else {
    // ImageMagick 7 is magick (convert is the system's disk tool), and a
    // file rather than a pipe keeps the bytes: there the failed step stops
    // the next.
    out.text("magick -regard-warnings ");
    out.slot(Slot::image);
    out.text(" ");
    const size_t last = sizeof kConvert / sizeof kConvert[0] - 2;
    words(out, kConvert + 2, kConvert + last);
    out.text(" ");
    out.slot(Slot::graymap);
    out.text(" & if not errorlevel 1 (");
    out.slot(Slot::program);
    out.text(" ");
    out.slot(Slot::graymap);
    to_output(out);
    out.text(")");
  }
  out.text(")");
#else
  // ImageMagick only warns of a damaged picture, and -regard-warnings makes
  // it fail only after it has written what it read, where no POSIX shell
  // sees a failure before the end of a pipe: so the check runs first.
  const bool imagemagick = source == Source::picture || source == Source::plain_text;
  if (imagemagick) {
    before_step(out, source);
    words(out, kCheck);
    after_step(out, source);
    out.text(" > /dev/null && ");
  }
  out.text("(set -C; : > ");
  out.slot(Slot::output);
  out.text(") && { ");
  if (imagemagick) {
    before_step(out, source);
    words(out, kConvert);
    after_step(out, source);
  } else if (source == Source::pdf) {
    // The first page, gray, 8 bits, at 150 dots an inch.
    out.text("pdftoppm -gray -r 150 -f 1 -l 1 - < ");
    out.slot(Slot::image);
  } else {
    out.text(compressor);
    out.text(" -dc < ");
    out.slot(Slot::image);
  }
  out.text(" | ");
  out.slot(Slot::program);
  out.text(" > ");
  out.slot(Slot::output);
  out.text(" || { rm -f ");
  out.slot(Slot::output);
  out.text("; false; }; }");
#endif
}

}  // namespace graymap_route
