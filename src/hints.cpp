// SPDX-License-Identifier: MIT
// The program's advice where the kit refuses an input or reports an error:
// the command that makes a graymap of the picture, with the file's own name
// and its output's quoted for the shell it is pasted into, and the output
// names they are given.
#include "hints.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "hint_commands.h"

namespace {

// argv[0], as the program was run.
const char* invocation = "";

// The FaceSaver text goes to standard output; its files are named so.
constexpr std::string_view kOutputSuffix = ".fs";
// What separates a path's folders.
#ifdef _WIN32
constexpr const char* kSeparators = "/\\:";
#else
constexpr const char* kSeparators = "/";
#endif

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

// Text as the kit's reports quote it.
std::string quoted(const std::string& text) {
  std::string shown;
  lumaro_quote(
      text.c_str(),
      [](void* to, const char* piece, size_t size) {
        static_cast<std::string*>(to)->append(piece, size);
      },
      &shown);
  return shown;
}

#ifdef _WIN32
// Whether `name` shows in a message as it is, in single quotes: nothing in
// it needs an escape.
bool plain_name(std::string_view name) {
  return quoted(std::string(name)) == "'" + std::string(name) + "'";
}
#endif

// The program as a hint runs it: by the path it was run by, quoted, where
// that holds a '/' (build/grayface, say, not yet installed); else by the
// name it is found by on PATH, as cmd always finds it.
std::string program_in_hints() {
#ifndef _WIN32
  if (std::string_view(invocation).find('/') != std::string_view::npos) return quoted(invocation);
#endif
  return lumaro_program_name();
}

// A name without its extension, where its last part has one.
std::string_view stem(std::string_view name) {
  const size_t slash = name.find_last_of(kSeparators);
  const size_t dot = name.rfind('.');
  const bool extension = dot != std::string_view::npos && dot > 0 &&
                         (slash == std::string_view::npos || dot > slash + 1);
  return name.substr(0, extension ? dot : name.size());
}

#ifndef _WIN32
// A name as printf writes it, for a name that single quotes cannot hold in
// every shell: the kit writes a tab or a byte outside the terminal's
// character set as $'\t' or $'\351', which bash and zsh take but sh (dash)
// does not. Every POSIX printf takes octal escapes in its format, so bytes
// outside printable ASCII are written so, and the format's own specials
// (\ and %) doubled. A name never starts with '-' here (command() gives it
// as ./-name). Command substitution drops a name's final line ends, so such
// a name is never written this way either.
std::string printed_by_printf(std::string_view name) {
  std::string format;
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\'') {
      format += "'\\''";
    } else if (c == '\\' || c == '%') {
      format += {c, c};
    } else if (byte >= 0x20 && byte < 0x7F) {
      format += c;
    } else {
      char octal[8];
      std::snprintf(octal, sizeof octal, "\\%03o", static_cast<unsigned>(byte));
      format += octal;
    }
  }
  return "\"$(printf '" + format + "')\"";
}
#endif

// A name as a shell takes it pasted: on Windows in double quotes, for cmd
// and PowerShell; elsewhere quoted for any POSIX shell (sh, bash, zsh).
std::string for_the_shell(const std::string& name) {
#ifdef _WIN32
  return "\"" + name + "\"";
#else
  std::string shown = quoted(name);
  if (shown.find("$'") != std::string::npos) return printed_by_printf(name);
  return shown;
#endif
}

// A graymap to write beside the picture, named after it: NAME.pgm, or
// NAME-1.pgm and on where a file of that name exists already.
std::string new_graymap(std::string_view picture) {
  const std::string base(stem(picture));
  std::string name = base + ".pgm";
  struct stat info;
  for (int n = 1; stat(name.c_str(), &info) == 0; ++n)
    name = base + "-" + std::to_string(n) + ".pgm";
  return name;
}

// The program's command for the user to run: for a named file, IMAGE in it
// becomes the file's name, OUTPUT that name with the output suffix for its
// extension, and GRAYMAP a graymap named after it that no file has yet,
// each as the shell takes it, so the command pastes as it is. Elsewhere
// they stay as written. PROGRAM is the program as it was run.
void command(Out& out, std::string_view hint, const char* path_text,
             std::string_view output_from = {}) {
  constexpr std::string_view kProgram = "PROGRAM";
  std::string with_program(hint);
  const size_t program_at = with_program.find(kProgram);
  if (program_at != std::string::npos) {
    with_program.replace(program_at, kProgram.size(), program_in_hints());
  }
  std::string_view text = with_program;
  const std::string_view path = path_text;
  if (output_from.empty()) output_from = path;
  bool named = !path.empty();
#ifdef _WIN32
  // cmd and PowerShell both take a name in double quotes as it is, unless
  // it holds what either expands (% ! $ `) or a quote; such a name, or one a
  // message would escape, leaves the placeholder to be filled in by hand.
  named = named && path.find_first_of("\"%!$`'") == std::string_view::npos && plain_name(path);
#else
  // No pasted command keeps a name's final line end (printed_by_printf):
  // such a name is left for the user to fill in, and the hint says why.
  const bool pastes = path.empty() || path.back() != '\n';
  named = named && pastes;
#endif
  // A name that starts with '-' would be read as an option, by rm too.
  const auto not_an_option = [](std::string name) {
#ifndef _WIN32
    if (name.substr(0, 1) == "-") name.insert(0, "./");
#endif
    return name;
  };
  const std::string image = not_an_option(std::string(path));
  const std::pair<std::string_view, std::string> placeholders[] = {
      {"IMAGE", for_the_shell(image)},
      {"OUTPUT",
       for_the_shell(not_an_option(std::string(stem(output_from)) + std::string(kOutputSuffix)))},
      {"GRAYMAP", hint.find("GRAYMAP") != std::string_view::npos ? for_the_shell(new_graymap(path))
                                                                 : std::string()},
  };
  while (named && !text.empty()) {
    size_t at = std::string_view::npos;
    const std::pair<std::string_view, std::string>* found = nullptr;
    for (const auto& placeholder : placeholders) {
      const size_t where = text.find(placeholder.first);
      if (where < at) {
        at = where;
        found = &placeholder;
      }
    }
    if (found == nullptr) break;
    out << text.substr(0, at) << found->second;
    text.remove_prefix(at + found->first.size());
  }
  out << text;
#ifndef _WIN32
  if (!pastes)
    out << " (the file's name, which ends in a line end, goes in place of IMAGE by hand)";
#endif
}

#ifdef GRAYFACE_PDF_TO_GRAYMAP
// Whether the refused input starts as a PDF document does.
bool is_pdf(const lumaro_result& result) {
  const std::string_view start(reinterpret_cast<const char*>(result.start), result.start_size);
  return start.substr(0, 4) == "%PDF";
}
#endif

// FaceSaver text given back as input: its first header line, or the one a
// file is known by.
bool is_facesaver_text(const lumaro_result& result) {
  const std::string_view start(reinterpret_cast<const char*>(result.start), result.start_size);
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
  switch (result->status) {
    case LUMARO_EOTHERKIND: out << ": convert it to PGM first"; break;
    case LUMARO_ECOLOR: out << ": write it as PGM instead"; break;
    case LUMARO_ENOTPNM: out << "; if it is a picture, convert it to PGM first"; break;
    case LUMARO_ECOMPRESSED: {
      // The output is named after the name without the compression's
      // extension: face.pgm.gz gives face.fs.
      const std::string_view name = path;
      const size_t dot = name.rfind('.');
      constexpr std::string_view kCompressor = "COMPRESSOR";
      std::string hint = GRAYFACE_UNPACK;
      hint.replace(hint.find(kCompressor), kCompressor.size(), result->compression);
      command(out << ": unpack it on the fly, e.g. ", hint, path,
              name.substr(0, dot != std::string_view::npos && dot > 0 ? dot : name.size()));
      return;
    }
    default: return;
  }
#ifdef GRAYFACE_PDF_TO_GRAYMAP
  if (result->status == LUMARO_EOTHERKIND && is_pdf(*result)) {
    command(out << ", e.g. ", GRAYFACE_PDF_TO_GRAYMAP, path);
    return;
  }
#endif
  command(out << ", e.g. ", GRAYFACE_MAKE_GRAYMAP, path);
}

// After the maxval report: how to make an 8-bit graymap of the picture.
void error_advice(const char* path, lumaro_append* add, void* to) {
  Out out{add, to};
  command(out << "\nReduce it to 8 bits first, e.g. ", GRAYFACE_MAKE_GRAYMAP, path);
}

// A second operand named like an output file was meant as one.
int extra_operand(const char* previous, const char* extra, lumaro_append* add, void* to) {
  const std::string_view meant = extra;
  if (previous == nullptr || meant.size() <= kOutputSuffix.size() ||
      meant.substr(meant.size() - kOutputSuffix.size()) != kOutputSuffix) {
    return 0;
  }
  Out out{add, to};
  out << "The FaceSaver text goes to standard output: " << lumaro_program_name() << " ";
#ifdef _WIN32
  // In double quotes for cmd and PowerShell, where that keeps both names.
  const auto plain = [](const char* name) {
    return std::string_view(name).find_first_of("\"%!$`'") == std::string_view::npos &&
           plain_name(name);
  };
  if (plain(previous) && plain(extra)) {
    out << for_the_shell(previous) << " > " << for_the_shell(extra) << "\n";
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
