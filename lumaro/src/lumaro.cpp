// The library's file and graymap operations over the reader's core.
#include "lumaro.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "byte_source.h"
#include "pnm_reader.h"
#include "program.h"
#include "quoting.h"
#include "reports.h"

namespace {

// Streams opened by pm_openr with their names, for the reader's messages.
std::vector<std::pair<FILE*, std::string>>& open_files() {
  static std::vector<std::pair<FILE*, std::string>> files;
  return files;
}

// The input as messages name it.
std::string describe_input(FILE* file) {
  for (const auto& entry : open_files()) {
    if (entry.first == file) return lumaro::quoted(entry.second);
  }
  return file == stdin ? "standard input" : "input";
}

// A refusal as the program's user reads it: what the reader saw, and for a
// picture of another kind how to make a graymap of it, with the program's
// own command where it gave one.
std::string refusal(const lumaro::ReadStatus& status) {
  std::string text = status.error;
  switch (status.foreign) {
    case lumaro::Foreign::no: return text;
    case lumaro::Foreign::other_kind: text += ": convert it to PGM first"; break;
    case lumaro::Foreign::color: text += ": write it as PGM instead"; break;
  }
  const char* const command = lumaro::program().make_graymap;
  if (*command != '\0') text += std::string(", e.g. ") + command;
  return text;
}

[[noreturn]] void cannot_open(const char* name, int error) {
  lumaro::fail("cannot open " + lumaro::quoted(name) + ": " + std::strerror(error));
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
  try {
    open_files().emplace_back(file, name);
  } catch (const std::bad_alloc&) {
    lumaro::fail("out of memory");
  }
  return file;
}

void pm_close(FILE* file) {
  auto& files = open_files();
  for (auto entry = files.begin(); entry != files.end(); ++entry) {
    if (entry->first == file) {
      files.erase(entry);
      break;
    }
  }
  if (file != nullptr && file != stdin) std::fclose(file);
}

uint32_t** pgm_readpgm(FILE* file, int* cols, int* rows, uint32_t* maxval) {
  uint32_t** array = nullptr;
  lumaro::Graymap image;
  std::string name;
  try {
    name = describe_input(file);
    lumaro::set_input_name(name);
    lumaro::ByteSource in(file);
    lumaro::ReadStatus status = lumaro::read_graymap(in, image);
    if (!status.ok()) lumaro::fail(name + ": " + refusal(status));
    // Standard input that can seek is left just past the image, as head
    // leaves it: what follows is there for the next program to read.
    if (file == stdin && in.give_back() && status.another_image) {
      status.warning = "another image follows, and is left for the next reader";
    }
    if (!status.warning.empty()) lumaro::warn(name + ": warning: " + status.warning);
    array = image.samples.release();
  } catch (const std::bad_alloc&) {
  }
  if (array == nullptr) lumaro::fail((name.empty() ? "input" : name) + ": out of memory");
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
