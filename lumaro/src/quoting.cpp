#include "quoting.h"

#include <algorithm>
#include <cctype>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <utility>

#ifdef _WIN32
#include <windows.h>
#else
#include <langinfo.h>
#endif

namespace lumaro {

namespace {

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
    // "UTF-8", "utf8" and the like, compared without allocating.
    char codeset[16] = {};
    size_t n = 0;
    for (const char* c = nl_langinfo(CODESET); *c != '\0' && n + 1 < sizeof codeset; ++c) {
      if (*c != '-') codeset[n++] = static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
    }
    return std::string_view(codeset, n) == "utf8";
#endif
  }();
  return utf8;
}

}  // namespace

Charset terminal_charset(std::string_view text) {
  const bool beyond_ascii = std::any_of(
      text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
  return beyond_ascii && locale_is_utf8() ? Charset::utf8 : Charset::ascii;
}

void quote(std::string_view text, Charset terminal, Appender& out) {
  const size_t length = text.size();
  if (length > kMaxQuotedBytes) text = text.substr(0, kMaxQuotedBytes);
  const bool utf8 = terminal == Charset::utf8;
  bool in_quotes = false;
  bool any = false;
  const auto quote_open = [&](bool open) {
    if (in_quotes != open) out.append("'");
    in_quotes = open;
    any = true;
  };
  for (size_t i = 0; i < text.size();) {
    const auto c = static_cast<uint8_t>(text[i]);
    if (c >= 0x20 && c < 0x7F && c != '\'') {
      quote_open(true);
      out.append(text.substr(i, 1));
      ++i;
    } else if (const size_t bytes = c >= 0x80 && utf8 ? utf8_length(text.substr(i)) : 0;
               bytes > 0) {
      quote_open(true);
      out.append(text.substr(i, bytes));
      i += bytes;
    } else {
      // Outside the quotes: \' for a quote, $'\n' and the like for the rest.
      quote_open(false);
      if (c == '\'') {
        out.append("\\'");
      } else {
        static const char kNamed[] = "abtnvfr";  // \a (7) to \r (13)
        char escape[8];
        if (c >= 7 && c <= 13) {
          std::snprintf(escape, sizeof escape, "$'\\%c'", kNamed[c - 7]);
        } else {
          std::snprintf(escape, sizeof escape, "$'\\%03o'", static_cast<unsigned>(c));
        }
        out.append(escape);
      }
      ++i;
    }
  }
  if (in_quotes) out.append("'");
  if (!any) out.append("''");
  if (length > kMaxQuotedBytes) {
    char cut[48];
    std::snprintf(cut, sizeof cut, "... (%zu bytes)", length);
    out.append(cut);
  }
}

std::string quoted(std::string_view text) { return quoted(text, terminal_charset(text)); }

std::string quoted(std::string_view text, Charset terminal) {
  struct ToString : Appender {
    std::string text;
    void append(std::string_view more) override { text.append(more); }
  } out;
  quote(text, terminal, out);
  return std::move(out.text);
}

}  // namespace lumaro
