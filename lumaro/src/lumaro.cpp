// SPDX-License-Identifier: MIT
// The library's file and graymap operations over the reader's core.
#include "lumaro.h"

#include <sys/stat.h>

#ifdef _WIN32
#include <io.h>
#define isatty _isatty
#else
#include <unistd.h>
#endif

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>

#include "byte_source.h"
#include "pnm_reader.h"
#include "program.h"
#include "quoting.h"
#include "reports.h"

namespace {

// Streams opened by pm_openr with their names, for the reader's messages.
// Held with malloc, which fails by returning null: the registry never
// throws, so running out of memory here is reported like anywhere else.
struct OpenFile {
  FILE* file;
  char* name;
};
OpenFile* open_files = nullptr;
size_t open_count = 0;

bool remember(FILE* file, const char* name) {
  const size_t length = std::strlen(name);
  auto* grown =
      static_cast<OpenFile*>(std::realloc(open_files, (open_count + 1) * sizeof(OpenFile)));
  if (grown == nullptr) return false;
  open_files = grown;
  auto* copy = static_cast<char*>(std::malloc(length + 1));
  if (copy == nullptr) return false;
  std::memcpy(copy, name, length + 1);
  open_files[open_count++] = OpenFile{file, copy};
  return true;
}

void forget(FILE* file) {
  for (size_t i = 0; i < open_count; ++i) {
    if (open_files[i].file == file) {
      std::free(open_files[i].name);
      open_files[i] = open_files[--open_count];
      return;
    }
  }
}

// The input as messages name it, quoted where it is a file's name; that
// name as given, or "" for a stream pm_openr did not open.
const char* name_input(FILE* file, lumaro::Report& report) {
  for (size_t i = 0; i < open_count; ++i) {
    if (open_files[i].file == file) {
      report.quoted(open_files[i].name);
      return open_files[i].name;
    }
  }
  report << (file == stdin ? "standard input" : "input");
  return "";
}

// A refusal as the program's user reads it: what the reader saw, and for an
// input that is no graymap how to make one of it, with the program's own
// command where it gave one; compressed data is unpacked on the fly.
void add_refusal(const lumaro::ReadStatus& status, std::string_view name, bool named,
                 lumaro::Report& report) {
  report << status.error.view();
  const char* unpack = nullptr;
  switch (status.foreign) {
    case lumaro::Foreign::no: return;
    case lumaro::Foreign::other_kind: report << ": convert it to PGM first"; break;
    case lumaro::Foreign::color: report << ": write it as PGM instead"; break;
    case lumaro::Foreign::unknown: report << "; if it is a picture, convert it to PGM first"; break;
    case lumaro::Foreign::gzip: unpack = "gzip"; break;
    case lumaro::Foreign::bzip2: unpack = "bzip2"; break;
    case lumaro::Foreign::xz: unpack = "xz"; break;
    case lumaro::Foreign::zstd: unpack = "zstd"; break;
  }
  if (unpack != nullptr) {
    // A named file is shown quoted, so the command pastes as it is.
    report << ": unpack it on the fly, e.g. " << unpack << " -dc " << (named ? name : "FILE")
           << " | " << lumaro::program_name();
    return;
  }
  const char* const command = lumaro::program().make_graymap;
  if (*command != '\0') (report << ", e.g. ").command(command);
}

[[noreturn]] void cannot_open(const char* name, int error) {
  lumaro::Report report;
  report << "cannot open ";
  report.quoted(name) << ": " << std::strerror(error);
  report.fail();
}

}  // namespace

FILE* pm_openr(const char* name) {
  if (std::strcmp(name, "-") == 0) return stdin;
  // POSIX opens a directory as a stream that fails on reading; Windows refuses
  // to open it with a bare "permission denied". Either way, say what it is.
  struct stat info;
  FILE* file = std::fopen(name, "rb");
  if (file == nullptr) {
    const int error = errno;
    cannot_open(name, stat(name, &info) == 0 && S_ISDIR(info.st_mode) ? EISDIR : error);
  }
  if (fstat(fileno(file), &info) == 0 && S_ISDIR(info.st_mode)) {
    std::fclose(file);
    cannot_open(name, EISDIR);
  }
  if (!remember(file, name)) lumaro::fail("out of memory");
  return file;
}

void pm_close(FILE* file) {
  forget(file);
  if (file != nullptr && file != stdin) std::fclose(file);
}

uint32_t** pgm_readpgm(FILE* file, int* cols, int* rows, uint32_t* maxval) {
  // The input's name, kept for pm_error's reports: the report's own text
  // after "<program>: ".
  lumaro::Report named;
  const size_t prefix = named.size();
  const char* const path = name_input(file, named);
  const std::string_view name = named.view().substr(prefix);
  lumaro::set_input_name(name, path);

  // Reading a file that standard output writes to would read what the shell
  // has just emptied, or the program's own output: say so, as cat does. (The
  // same descriptor is no such file: standard output was closed, and the
  // input took its number.)
  struct stat in_info;
  struct stat out_info;
  if (fileno(file) != fileno(stdout) && fstat(fileno(file), &in_info) == 0 &&
      fstat(fileno(stdout), &out_info) == 0 && S_ISREG(in_info.st_mode) && in_info.st_ino != 0 &&
      in_info.st_dev == out_info.st_dev && in_info.st_ino == out_info.st_ino) {
    (lumaro::Report() << name << ": the input file is also the output").fail();
  }

  // A terminal on standard input waits in silence for what few know to
  // type: say once what it waits for.
  if (file == stdin && isatty(fileno(stdin))) {
    lumaro::Report waiting;
#ifdef _WIN32
    waiting << "waiting for a graymap on standard input, a console: name a file instead, as in '"
            << lumaro::program_name() << " FILE'";
#else
    waiting << "waiting for a graymap on standard input, a terminal: end it with Ctrl-D, or name "
               "a file instead, as in '"
            << lumaro::program_name() << " FILE'";
#endif
    waiting.warn();
  }

  uint32_t** array = nullptr;
  lumaro::Graymap image;
  try {
    lumaro::ByteSource in(file);
    lumaro::ReadStatus status = lumaro::read_graymap(in, image);
    if (!status.ok()) {
      lumaro::Report report;
      report << name << ": ";
      add_refusal(status, name, *path != '\0', report);
      report.fail();
    }
    // Standard input that can seek is left just past the image, as head
    // leaves it: what follows is there for the next program to read.
    const bool left = file == stdin && in.give_back();
    if (!status.warning.empty()) {
      lumaro::Report report;
      report << name << ": warning: ";
      if (left && status.another_image) {
        report << "another image follows, and is left for the next reader";
      } else {
        report << status.warning.view();
      }
      report.warn();
    }
    array = image.samples.release();
  } catch (const std::bad_alloc&) {
  }
  if (array == nullptr) (lumaro::Report() << name << ": out of memory").fail();
  *cols = static_cast<int>(image.cols);
  *rows = static_cast<int>(image.rows);
  *maxval = image.maxval;
  // Reading may leave errno set (a refused huge-page hint, the end of the
  // file); from here on only the output can fail, and the exit's check of it
  // takes its reason from errno.
  errno = 0;
  return array;
}

int pm_maxvaltobits(uint32_t maxval) {
  // Ends by 32 bits at the latest, whose maxval is the largest there is.
  int bits = 0;
  while (maxval > pm_bitstomaxval(bits)) ++bits;
  return bits;
}

uint32_t pm_bitstomaxval(int bits) {
  if (bits >= 32) return UINT32_MAX;
  return (uint32_t{1} << bits) - 1;
}
