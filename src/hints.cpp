// SPDX-License-Identifier: MIT
// The program's advice where the kit refuses an input or reports an error:
// the command that makes a graymap of the picture (graymap_route.h), with
// the file's own name and its output's quoted for the shell it is pasted
// into. Advice is made while a report is, when memory may be short: it
// takes none, writing its pieces straight into the report, with names
// built in fixed buffers.
#include "hints.h"

#include <fcntl.h>
#include <sys/stat.h>
#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include <cstdio>
#include <cstring>
#include <string_view>

#include "graymap_route.h"

namespace {

using graymap_route::Slot;
using graymap_route::Source;

// argv[0], as the program was run.
const char* invocation = "";

using graymap_route::kOutputSuffix;
using graymap_route::output_stem;
// A longer name is left for the user to fill in: a command shows a name up
// to six times, at up to four bytes for each of its bytes, and must still
// fit the report it ends, whole.
constexpr size_t kLongestPastedName = 512;

// Where advice is written: the kit's report being made.
struct Out {
  lumaro_append* add;
  void* to;
  Out& operator<<(std::string_view text) {
    add(to, text.data(), text.size());
    return *this;
  }
  Out& quoted(const char* text) {
    lumaro_quote(text, add, to);
    return *this;
  }
};

// Whether the kit's reports show `text` with an escape ($'\t', say): a
// form bash and zsh take, but sh (dash) does not.
bool kit_escapes(const char* text) {
  struct Seen {
    char last = '\0';
    bool escape = false;
  } seen;
  lumaro_quote(
      text,
      [](void* to, const char* piece, size_t size) {
        auto& s = *static_cast<Seen*>(to);
        for (size_t i = 0; i < size; ++i) {
          if (s.last == '$' && piece[i] == '\'') s.escape = true;
          s.last = piece[i];
        }
      },
      &seen);
  return seen.escape;
}

#ifndef _WIN32
// A name as printf writes it, for a name that the kit would show with an
// escape: every POSIX printf takes octal escapes in its format, so bytes
// outside printable ASCII are written so, and the format's own specials
// (\ and %) doubled. Command substitution drops a name's final line ends,
// so such a name is never written this way.
void by_printf(Out& out, const char* name) {
  out << "\"$(printf '";
  for (const char* c = name; *c != '\0'; ++c) {
    const auto byte = static_cast<unsigned char>(*c);
    char piece[8] = {*c, *c, '\0'};
    if (*c == '\'') {
      out << "'\\''";
    } else if (*c == '\\' || *c == '%') {
      out << std::string_view(piece, 2);
    } else if (byte >= 0x20 && byte < 0x7F) {
      out << std::string_view(piece, 1);
    } else {
      std::snprintf(piece, sizeof piece, "\\%03o", static_cast<unsigned>(byte));
      out << piece;
    }
  }
  out << "')\"";
}
#endif

// A name as a shell takes it pasted: on Windows in double quotes, for cmd
// and PowerShell; elsewhere quoted for any POSIX shell (sh, bash, zsh).
void for_the_shell(Out& out, const char* name) {
#ifdef _WIN32
  out << "\"" << name << "\"";
#else
  if (kit_escapes(name)) {
    by_printf(out, name);
  } else {
    out.quoted(name);
  }
#endif
}

#ifndef _WIN32
// Whether a program's name needs no quotes: a command word of letters,
// digits and . _ + - alone, as "grayface".
bool bare_name(std::string_view name) {
  return !name.empty() &&
         name.find_first_not_of(
             "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789._+-") ==
             std::string_view::npos;
}
#endif

// The program as a hint runs it, as it was run: by the path it was run by
// (build/grayface, say, not yet installed), or by the name it was found by
// on PATH, quoted as any other name. A name no command can hold is the
// program's own name; on Windows it is that name, as cmd always finds it.
void program(Out& out) {
#ifndef _WIN32
  const std::string_view run_as = invocation;
  if (bare_name(run_as)) {
    out << run_as;
    return;
  }
  if (!run_as.empty() && run_as.size() <= kLongestPastedName && run_as.back() != '\n') {
    for_the_shell(out, invocation);
    return;
  }
#endif
  out << lumaro_program_name();
}

// The program's name alone, as a command to paste gives it: the name the
// kit's reports give, quoted where a shell would read more into it.
void program_name(Out& out) {
  const char* const name = lumaro_program_name();
#ifndef _WIN32
  const char* const slash = std::strrchr(invocation, '/');
  const std::string_view base = slash != nullptr ? slash + 1 : invocation;
  if (!bare_name(name) && !base.empty() && base.size() <= kLongestPastedName &&
      base.back() != '\n') {
    for_the_shell(out, base.data());
    return;
  }
#endif
  out << name;
}

#ifdef _WIN32
// Whether cmd and PowerShell take `name` in double quotes as it is: it
// holds nothing either shell expands (% ! $ `) nor a quote, and nothing a
// message would escape.
bool shell_plain(const char* name) {
  return std::strpbrk(name, "\"%!$`'") == nullptr && !kit_escapes(name);
}

// Whether, besides, ImageMagick reads it as a name alone: it holds none of
// ImageMagick's own signs (a frame list in brackets, a wildcard, a list of
// names after @).
bool plain_name(const char* name) {
  return std::strpbrk(name, "[]*?{}@") == nullptr && shell_plain(name);
}

// A graymap to write beside the picture, named after it: NAME.pgm, or
// NAME-1.pgm and on where a file of that name exists already.
const char* new_graymap(std::string_view picture) {
  static char name[kLongestPastedName + 32];
  const std::string_view base = output_stem(picture);
  const int size = static_cast<int>(base.size());
  std::snprintf(name, sizeof name, "%.*s.pgm", size, base.data());
  struct stat info;
  for (int n = 1; stat(name, &info) == 0 && n < 1000000; ++n)
    std::snprintf(name, sizeof name, "%.*s-%d.pgm", size, base.data(), n);
  return name;
}
#endif

// The names a command is given, or none: the placeholders then stay.
struct Names {
  const char* image;
  const char* output;
  const char* graymap;
};

// The command, written with the names, each as the shell takes it.
class Command final : public graymap_route::Writer {
 public:
  Command(Out& out, const Names* names) : out_(out), names_(names) {}
  void text(std::string_view piece) override { out_ << piece; }
  void slot(Slot which) override {
    const char* name = nullptr;
    if (names_ != nullptr) {
      name = which == Slot::image    ? names_->image
             : which == Slot::output ? names_->output
                                     : names_->graymap;
    }
    if (which == Slot::program) {
      program(out_);
    } else if (name != nullptr) {
      for_the_shell(out_, name);
    } else {
      out_ << graymap_route::placeholder(which);
    }
  }

 private:
  Out& out_;
  const Names* names_;
};

// The program's command for the user to run: for a named file, IMAGE in it
// becomes the file's name, OUTPUT the name `output_from` gives with the
// output suffix for its extension, and GRAYMAP a graymap named after it that
// no file has yet. Elsewhere they stay as written.
void command(Out& out, Source source, const char* path, std::string_view output_from = {},
             std::string_view compressor = {}) {
  const std::string_view name = path;
  if (output_from.empty()) output_from = name;
  bool named = !name.empty();
  const char* why_not = nullptr;
#ifdef _WIN32
  // Such a name leaves the placeholder to be filled in by hand.
  named = named && plain_name(path);
#else
  // No pasted command keeps a name's final line end (by_printf): such a
  // name is left for the user to fill in, and the hint says so.
  if (named && name.back() == '\n') {
    named = false;
    why_not = " (the file's name, which ends in a line end, goes in place of IMAGE by hand)";
  }
#endif
  if (named && name.size() > kLongestPastedName) {
    named = false;
    why_not = " (the file's name is too long to paste: it goes in place of IMAGE by hand)";
  }
  static char output[kLongestPastedName + 16];
  Names names{path, output, nullptr};
  if (named) {
    const std::string_view base = output_stem(output_from);
    // A name that starts with '-' would be read as an option, by rm.
#ifndef _WIN32
    const char* const prefix = base.substr(0, 1) == "-" ? "./" : "";
#else
    const char* const prefix = "";
#endif
    std::snprintf(output, sizeof output, "%s%.*s%.*s", prefix, static_cast<int>(base.size()),
                  base.data(), static_cast<int>(kOutputSuffix.size()), kOutputSuffix.data());
#ifdef _WIN32
    names.graymap = new_graymap(name);
#endif
  }
  Command written(out, named ? &names : nullptr);
  graymap_route::write_command(written, source, compressor);
  if (why_not != nullptr) out << why_not;
}

// The first bytes of the input's start, as the result keeps them.
std::string_view start_of(const lumaro_result& result) {
  return std::string_view(reinterpret_cast<const char*>(result.start), result.start_size);
}

// Whether the refused input starts with these bytes.
bool starts_as(const lumaro_result& result, std::string_view bytes) {
  const std::string_view start(reinterpret_cast<const char*>(result.start), result.start_size);
  return start.substr(0, bytes.size()) == bytes;
}

// FaceSaver text given back as input: its first header line, or the one a
// file is known by.
bool is_facesaver_text(const lumaro_result& result) {
  const std::string_view start = start_of(result);
  for (const std::string_view face : {"FirstName:", "PicData:"}) {
    if (start.substr(0, face.size()) == face) return true;
  }
  return false;
}

// The input's name for a command to paste, or "" where the input cannot be
// read again by name: standard input, or a FIFO, which the run has drained.
const char* named_again(const char* path) {
  struct stat info;
  if (*path == '\0' || (stat(path, &info) == 0 && S_ISFIFO(info.st_mode))) return "";
  return path;
}

// Whether standard input is a pipe (or FIFO).
bool input_is_pipe() {
  struct stat info;
  return fstat(0, &info) == 0 && S_ISFIFO(info.st_mode);
}

// The named file's first two bytes and its last, read again; for standard
// input, or a file that is not a regular one or cannot be read, none and a
// line end.
struct Ends {
  char start[2] = {0, 0};
  size_t size = 0;
  unsigned char last = '\n';
  std::string_view magic() const { return std::string_view(start, size); }
};
Ends ends_of(const char* path) {
  Ends ends;
  long got = 0;
  // Only a regular file: a terminal or a device would wait, or lose what
  // it gives.
  struct stat info;
  if (*path == '\0' || stat(path, &info) != 0 || !S_ISREG(info.st_mode)) return ends;
#ifdef _WIN32
  const int file = _open(path, _O_RDONLY | _O_BINARY);
  if (file >= 0) {
    got = _read(file, ends.start, sizeof ends.start);
    if (_lseek(file, -1, SEEK_END) >= 0 && _read(file, &ends.last, 1) != 1) ends.last = '\n';
    _close(file);
  }
#else
  const int file = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY);
  if (file >= 0 && fstat(file, &info) == 0 && S_ISREG(info.st_mode)) {
    got = static_cast<long>(read(file, ends.start, sizeof ends.start));
    if (lseek(file, -1, SEEK_END) >= 0 && read(file, &ends.last, 1) != 1) ends.last = '\n';
  }
  if (file >= 0) close(file);
#endif
  ends.size = got > 0 ? static_cast<size_t>(got) : 0;
  return ends;
}

// How ImageMagick is given the named file.
Source file_source(const char* path) {
  const Ends ends = ends_of(path);
  return graymap_route::needs_final_line_end(ends.magic(), ends.last) ? Source::plain_text
                                                                      : Source::picture;
}

// A refusal as the program's user reads it: what the reader saw, and for an
// input that is no graymap how to make one of it; compressed data is
// unpacked on the fly.
void refusal(const lumaro_result* result, const char* given, lumaro_append* add, void* to) {
  Out out{add, to};
  const char* const path = named_again(given);
  if (result->status == LUMARO_ENOTPNM && is_facesaver_text(*result)) {
    out << "FaceSaver text, not a graymap: it is converted already";
    return;
  }
  // An empty pipe is most often the sign of a command before it that failed.
  if (result->status == LUMARO_EEMPTY && *given == '\0' && input_is_pipe()) {
    out << "empty input: nothing arrived through the pipe: the command before it may have failed";
    return;
  }
  out << result->message;
  Source source = file_source(path);
  switch (result->status) {
    case LUMARO_EOTHERKIND:
      // Kinds ImageMagick does not read: an archive, which may hold the
      // picture, and an XV thumbnail, which no command here converts.
      if (starts_as(*result, "PK\x03\x04")) {
        out << ": take the picture out of it first";
        return;
      }
      if (starts_as(*result, "P7 332")) return;
      out << ": convert it to PGM first";
      break;
    case LUMARO_ECOLOR: out << ": write it as PGM instead"; break;
    case LUMARO_ENOTPNM: out << "; if it is a picture, convert it to PGM first"; break;
    case LUMARO_ESAMPLE:
      // A PGM's sample above maxval ImageMagick reads, as white; it refuses a
      // sample that is no number, and a PAM without a TUPLTYPE line.
      if (std::strstr(result->message, "above maxval") == nullptr ||
          (ends_of(path).magic() != "P2" && ends_of(path).magic() != "P5")) {
        return;
      }
      out << ": ImageMagick reads it, taking such a sample as white";
      break;
    case LUMARO_ECOMPRESSED:
      // The output is named after the name without the compression's
      // extension: face.pgm.gz gives face.fs.
      command(out << ": unpack it on the fly, e.g. ", Source::compressed, path, output_stem(path),
              result->compression != nullptr ? result->compression : "gzip");
      return;
    default: return;
  }
#ifndef _WIN32
  if (result->status == LUMARO_EOTHERKIND && start_of(*result).substr(0, 4) == "%PDF") {
    source = Source::pdf;
  }
#endif
  command(out << ", e.g. ", source, path);
}

// After the maxval report: how to make an 8-bit graymap of the picture.
void error_advice(const char* given, lumaro_append* add, void* to) {
  Out out{add, to};
  const char* const path = named_again(given);
  command(out << "\nReduce it to 8 bits first, e.g. ", file_source(path), path);
}

// A second operand named like an output file was meant as one.
int extra_operand(const char* previous, const char* extra, lumaro_append* add, void* to) {
  const std::string_view meant = extra;
  if (previous == nullptr || meant.size() <= kOutputSuffix.size() ||
      meant.substr(meant.size() - kOutputSuffix.size()) != kOutputSuffix) {
    return 0;
  }
  Out out{add, to};
  program_name(out << "The FaceSaver text goes to standard output: ");
  out << " ";
#ifdef _WIN32
  // In double quotes for cmd and PowerShell, where that keeps both names.
  if (shell_plain(previous) && shell_plain(extra)) {
    for_the_shell(out, previous);
    out << " > ";
    for_the_shell(out, extra);
    out << "\n";
    return 1;
  }
#endif
  out.quoted(previous) << " > ";
  out.quoted(extra) << "\n";
  return 1;
}

}  // namespace

const lumaro_advice grayface_advice = {sizeof(lumaro_advice), refusal, error_advice, extra_operand};

void grayface_run_as(const char* argv0) { invocation = argv0 != nullptr ? argv0 : ""; }
