// SPDX-License-Identifier: MIT
// The kit's file and graymap operations, over the reader's public face.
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
#include <string_view>

#include "lumaro_cli.h"
#include "program.h"
#include "quoting.h"
#include "reports.h"

namespace {

// Streams opened by pm_openr with their names, for the reader's messages,
// and images pgm_readpgm handed out, for pgm_freearray. Held with malloc,
// which fails by returning null: running out of memory here is reported
// like anywhere else.
struct OpenFile {
  FILE* file;
  char* name;
};
OpenFile* open_files = nullptr;
size_t open_count = 0;
struct HandedOut {
  lumaro_image* image;
};
HandedOut* images = nullptr;
size_t image_count = 0;

template <typename T>
bool add(T*& list, size_t& count, T item) {
  auto* grown = static_cast<T*>(std::realloc(list, (count + 1) * sizeof(T)));
  if (grown == nullptr) return false;
  list = grown;
  list[count++] = item;
  return true;
}

bool remember(FILE* file, const char* name) {
  const size_t length = std::strlen(name);
  auto* copy = static_cast<char*>(std::malloc(length + 1));
  if (copy == nullptr) return false;
  std::memcpy(copy, name, length + 1);
  if (add(open_files, open_count, OpenFile{file, copy})) return true;
  std::free(copy);
  return false;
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

// The name pm_openr opened the stream by, or "" for one it did not open.
const char* path_of(FILE* file) {
  for (size_t i = 0; i < open_count; ++i) {
    if (open_files[i].file == file) return open_files[i].name;
  }
  return "";
}

[[noreturn]] void cannot_open(const char* name, int error) {
  lumaro::Report report;
  report << "cannot open ";
  report.quoted(name) << ": " << std::strerror(error);
  report.fail();
}

// Reading a file that standard output writes to would read what the shell
// has just emptied, or the program's own output: say so, as cat does. (The
// same descriptor is no such file: standard output was closed, and the
// input took its number.)
void refuse_input_that_is_output(FILE* file) {
  struct stat in_info;
  struct stat out_info;
  if (fileno(file) != fileno(stdout) && fstat(fileno(file), &in_info) == 0 &&
      fstat(fileno(stdout), &out_info) == 0 && S_ISREG(in_info.st_mode) && in_info.st_ino != 0 &&
      in_info.st_dev == out_info.st_dev && in_info.st_ino == out_info.st_ino) {
    (lumaro::Report() << lumaro::input_name() << ": the input file is also the output").fail();
  }
}

// A terminal on standard input waits in silence for what few know to type:
// say once what it waits for.
void say_what_a_terminal_waits_for(FILE* file) {
  if (file != stdin || !isatty(fileno(stdin))) return;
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
  // The input's name, as this and later reports show it: quoted where it
  // is a file's name.
  const char* const path = path_of(file);
  {
    lumaro::Report named(false);
    if (*path != '\0') {
      named.quoted(path);
    } else {
      named << (file == stdin ? "standard input" : "input");
    }
    lumaro::set_input_name(named.view(), path);
  }
  const std::string_view name = lumaro::input_name();
  refuse_input_that_is_output(file);
  say_what_a_terminal_waits_for(file);

  lumaro_image* image = nullptr;
  // Static: the result is two messages' worth, and a report may be made
  // where little stack is left.
  static lumaro_result result;
  LUMARO_INIT(result);
  if (lumaro_read_file(file, nullptr, &image, &result) != LUMARO_OK) {
    lumaro::Report report;
    report << name << ": ";
    const lumaro_advice& advice = lumaro::advice();
    if (advice.refusal != nullptr) {
      advice.refusal(&result, lumaro::input_path(), lumaro::Report::add, &report);
    } else {
      report << result.message;
    }
    report.fail();
  }
  if (result.note != LUMARO_NOTE_NONE) {
    // Standard input that can seek is left just past the image, as head
    // leaves it: what follows is there for the next program to read.
    const bool left = file == stdin && result.left_after_image != 0;
    lumaro::Report report;
    report << name << ": warning: ";
    // The library's note says only that another image follows; the
    // program reads one.
    if (result.note == LUMARO_NOTE_ANOTHER_IMAGE) {
      report << (left ? "another image follows, and is left for the next reader"
                      : "another image follows, and only the first is used");
    } else {
      report << lumaro_note_text(result.note);
    }
    // Said at the exit, unless the program refuses the image first (its
    // maxval, say): one failure, one message.
    report.hold();
  }
  if (!add(images, image_count, HandedOut{image}))
    (lumaro::Report() << name << ": out of memory").fail();
  // Within LUMARO_MAX_DIMENSION, each fits an int.
  *cols = static_cast<int>(image->width);
  *rows = static_cast<int>(image->height);
  *maxval = image->maxval;
  return image->rows;
}

// A picture of no samples has no rows (NULL): freeing NULL frees such a
// picture, if one was handed out.
void pgm_freearray(uint32_t** rows) {
  for (size_t i = 0; i < image_count; ++i) {
    if (images[i].image->rows == rows) {
      lumaro_image_free(images[i].image);
      images[i] = images[--image_count];
      return;
    }
  }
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
