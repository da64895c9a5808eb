#include "reports.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "lumaro.h"

namespace lumaro {

namespace {
std::string& name_storage() {
  static std::string name = LUMARO_PROGRAM_NAME;
  return name;
}
}  // namespace

const std::string& program_name() { return name_storage(); }

void set_program_name(const char* argv0) {
  if (argv0 == nullptr) return;
  const char* base = argv0;
  for (const char* p = argv0; *p != '\0'; ++p) {
#ifdef _WIN32
    if (*p == '\\' || *p == ':') base = p + 1;
#endif
    if (*p == '/') base = p + 1;
  }
  std::string name = base;
#ifdef _WIN32
  // "grayface", not "grayface.exe", as on other systems.
  const size_t stem = name.size() >= 4 ? name.size() - 4 : 0;
  if (stem > 0 && _stricmp(name.c_str() + stem, ".exe") == 0) name.resize(stem);
#endif
  if (!name.empty()) name_storage() = name;
}

void fail(const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", program_name().c_str(), message.c_str());
  std::exit(EXIT_FAILURE);
}

void finish_output(int status) {
  errno = 0;
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    const int error = errno != 0 ? errno : EIO;
    fail(std::string("error writing standard output: ") + std::strerror(error));
  }
  std::exit(status);
}

}  // namespace lumaro

void pm_usage(const char* synopsis) {
  std::fprintf(stderr, "usage: %s %s\n", lumaro::program_name().c_str(), synopsis);
  std::exit(EXIT_FAILURE);
}

void pm_error(const char* format, ...) {
  char message[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(message, sizeof message, format, args);
  va_end(args);
  lumaro::fail(message);
}
