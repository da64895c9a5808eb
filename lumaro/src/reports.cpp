#include "reports.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <clocale>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "lumaro.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <langinfo.h>
#endif

namespace lumaro {

namespace {

// Names the exit's report may show are never destroyed: a static object built
// after the exit handler was registered would be destroyed before it runs.
std::string& name_storage() {
  static std::string* const name = new std::string(lumaro_program.name);
  return *name;
}

// The operands pgm_init left, in the program's own argument vector.
char* const* operands_seen = nullptr;
int operand_count = 0;

std::string& input_storage() {
  static std::string* const name = new std::string;
  return *name;
}

// Bytes that form one UTF-8 character at s (1 to 4), or 0 where they do not
// form a valid one, or form a character a terminal may act on: a C1 control,
// a line or paragraph separator, or a bidirectional override or isolate,
// which can make a name read as another.
size_t utf8_length(std::string_view s) {
  const auto byte = [&](size_t i) -> uint8_t {
    return i < s.size() ? static_cast<uint8_t>(s[i]) : 0;
  };
  const uint8_t lead = byte(0);
  size_t length = 0;
  uint8_t low = 0x80, high = 0xBF;  // the range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    if (lead == 0xC2) low = 0xA0;  // U+0080 to U+009F are the C1 controls
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // nothing past U+10FFFF
  }                                 // any other lead byte leaves the length 0: no character
  if (byte(1) < low || byte(1) > high) return 0;
  for (size_t i = 2; i < length; ++i) {
    if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
  }
  if (lead == 0xE2) {
    // U+2028 to U+202E (E2 80 A8-AE) and U+2066 to U+2069 (E2 81 A6-A9).
    const uint8_t second = byte(1), third = byte(2);
    if (second == 0x80 && third >= 0xA8 && third <= 0xAE) return 0;
    if (second == 0x81 && third >= 0xA6 && third <= 0xA9) return 0;
  }
  return length;
}

// Whether the terminal's character set, as the locale gives it, is UTF-8.
// Asked only when a message shows a byte above ASCII, so a run that shows
// none never loads the locale.
bool locale_is_utf8() {
  static const bool utf8 = [] {
#ifdef _WIN32
    return GetACP() == CP_UTF8;
#else
    // Only the character type: numbers and messages keep the C locale's
    // form. Where the locale is missing, the C locale stays, which is ASCII.
    std::setlocale(LC_CTYPE, "");
    std::string codeset = nl_langinfo(CODESET);
    codeset.erase(std::remove(codeset.begin(), codeset.end(), '-'), codeset.end());
    for (char& c : codeset) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return codeset == "utf8";
#endif
  }();
  return utf8;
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

std::string quoted(std::string_view text) {
  const bool beyond_ascii = std::any_of(
      text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
  return quoted(text, beyond_ascii && locale_is_utf8() ? Charset::utf8 : Charset::ascii);
}

std::string quoted(std::string_view text, Charset terminal) {
  const bool utf8 = terminal == Charset::utf8;
  std::string out;
  bool in_quotes = false;
  const auto quote_open = [&](bool open) {
    if (in_quotes != open) out += '\'';
    in_quotes = open;
  };
  for (size_t i = 0; i < text.size();) {
    const auto c = static_cast<uint8_t>(text[i]);
    if (c >= 0x20 && c < 0x7F && c != '\'') {
      quote_open(true);
      out += static_cast<char>(c);
      ++i;
    } else if (const size_t length = c >= 0x80 && utf8 ? utf8_length(text.substr(i)) : 0;
               length > 0) {
      quote_open(true);
      out.append(text.substr(i, length));
      i += length;
    } else {
      // Outside the quotes: \' for a quote, $'\n' and the like for the rest.
      quote_open(false);
      if (c == '\'') {
        out += "\\'";
      } else {
        static const char kNamed[] = "abtnvfr";  // \a (7) to \r (13)
        char escape[8];
        if (c >= 7 && c <= 13) {
          std::snprintf(escape, sizeof escape, "$'\\%c'", kNamed[c - 7]);
        } else {
          std::snprintf(escape, sizeof escape, "$'\\%03o'", static_cast<unsigned>(c));
        }
        out += escape;
      }
      ++i;
    }
  }
  if (in_quotes) out += '\'';
  return out.empty() ? "''" : out;
}

void set_operands(char* const* operands, int count) {
  operands_seen = operands;
  operand_count = count;
}

void set_input_name(std::string name) { input_storage() = std::move(name); }
const std::string& input_name() { return input_storage(); }

void warn(const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", program_name().c_str(), message.c_str());
}

void fail(const std::string& message) {
  warn(message);
  std::exit(EXIT_FAILURE);
}

namespace {
// Closes a stream whose buffer is empty: why that lost something, as an
// errno value, or 0. A descriptor that was never open (EBADF) lost nothing.
int close_reason(FILE* stream) {
  errno = 0;
  if (std::fclose(stream) == 0 || errno == EBADF) return 0;
  return errno != 0 ? errno : EIO;
}
}  // namespace

int close_standard_output() {
  // A write that failed left its reason in errno, and nothing that succeeds
  // changes errno; the conversion stops at its first failed write, so errno
  // still holds that write's reason. Nothing more is written into a stream
  // that failed: the process ends without flushing it.
  const int earlier = errno;
  if (std::ferror(stdout)) return earlier != 0 ? earlier : EIO;
  errno = 0;
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) return errno != 0 ? errno : EIO;
  // Network and FUSE file systems may report a full disk or a lost server
  // only when the file is closed.
  return close_reason(stdout);
}

namespace {
void check_standard_streams_at_exit() {
  const int error = close_standard_output();
  if (error != 0) {
    std::fprintf(stderr, "%s: error writing standard output: %s\n", program_name().c_str(),
                 std::strerror(error));
  }
  // A report that could not be written still changes the status; it is the
  // last thing written, so there is nowhere left to say so.
  const bool error_failed = std::ferror(stderr) != 0;
  const bool error_lost = close_reason(stderr) != 0 || error_failed;
  // Already exiting: end now, with the failure's status.
  if (error != 0 || error_lost) std::_Exit(EXIT_FAILURE);
}
}  // namespace

void watch_standard_output() {
  static bool watching = false;
  if (!watching) watching = std::atexit(check_standard_streams_at_exit) == 0;
}

}  // namespace lumaro

void pm_usage(const char* synopsis) {
  const char* const name = lumaro::program_name().c_str();
  const int allowed = lumaro_program.max_operands;
  const bool extra = lumaro::operand_count > allowed;
  if (extra) {
    std::fprintf(stderr, "%s: extra operand %s\n", name,
                 lumaro::quoted(lumaro::operands_seen[allowed]).c_str());
  }
  std::fprintf(stderr, "usage: %s %s\n", name, synopsis);
  if (extra) std::fprintf(stderr, "%s\n", lumaro_program.many_operands);
  std::fprintf(stderr, "Try '%s --help' for more information.\n", name);
  std::exit(EXIT_FAILURE);
}

void pm_error(const char* format, ...) {
  char message[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(message, sizeof message, format, args);
  va_end(args);
  const std::string& input = lumaro::input_name();
  lumaro::fail((input.empty() ? std::string(message) : input + ": " + message) + "\n" +
               lumaro_program.error_advice);
}
