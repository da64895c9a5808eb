// SPDX-License-Identifier: MIT
#include "quoting.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <utility>

#ifdef _WIN32
#include <windows.h>
#else
#include <langinfo.h>
#include <locale.h>
#endif

#include "escaped_code_points.h"
#include "lumaro_cli.h"

namespace lumaro {

namespace {

// Whether a code point is never shown raw (escaped_code_points.h).
bool escaped(uint32_t code_point) {
  const auto* const end = std::end(kEscapedCodePoints);
  const auto* const range =
      std::upper_bound(std::begin(kEscapedCodePoints), end, code_point,
                       [](uint32_t point, const CodePointRange& r) { return point < r.first; });
  return range != std::begin(kEscapedCodePoints) && code_point <= (range - 1)->last;
}

// Bytes that form one UTF-8 character at s (1 to 4), or 0 where they do not
// form a valid one, or form one that is never shown raw: a control, a format
// or bidirectional mark, an invisible or unassigned character, anything that
// can make a name read as another.
size_t utf8_length(std::string_view s) {
  const auto byte = [&](size_t i) -> uint8_t {
    return i < s.size() ? static_cast<uint8_t>(s[i]) : 0;
  };
  const uint8_t lead = byte(0);
  size_t length = 0;
  uint8_t low = 0x80, high = 0xBF;  // the range of the second byte
  uint32_t code_point = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code_point = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code_point = lead & 0x0Fu;
    if (lead == 0xE0) low = 0xA0;   // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code_point = lead & 0x07u;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // nothing past U+10FFFF
  }                                 // any other lead byte leaves the length 0: no character
  if (byte(1) < low || byte(1) > high) return 0;
  for (size_t i = 1; i < length; ++i) {
    if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
    code_point = code_point << 6 | (byte(i) & 0x3Fu);
  }
  return escaped(code_point) ? 0 : length;
}

#ifndef _WIN32
// Whether a character set's name, or a locale name's ".codeset@modifier"
// part, says UTF-8 ("UTF-8", "utf8" and the like), compared without
// allocating.
bool names_utf8(const char* name) {
  if (name == nullptr) return false;
  char codeset[16] = {};
  size_t n = 0;
  for (const char* c = name; *c != '\0' && *c != '@' && n + 1 < sizeof codeset; ++c) {
    if (*c != '-' && *c != '.') {
      codeset[n++] = static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
    }
  }
  return std::string_view(codeset, n) == "utf8";
}

// The locale the environment names for the character type, as the C
// library chooses it: LC_ALL, else LC_CTYPE, else LANG.
const char* environment_locale() {
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* const value = std::getenv(variable);
    if (value != nullptr && *value != '\0') return value;
  }
  return "";
}
#endif

// Whether the terminal's character set, as the locale gives it, is UTF-8.
// Asked only when a message shows a byte above ASCII, so a run that shows
// none never loads the locale.
bool locale_is_utf8() {
  static const bool utf8 = [] {
#ifdef _WIN32
    return GetACP() == CP_UTF8;
#else
    // The environment's character type, asked of a locale object of its own:
    // the program's locale is the program's to set. Where the locale is
    // missing, the answer is the C locale's, which is ASCII.
    const locale_t environment = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
    if (environment == static_cast<locale_t>(0)) return false;
    const bool named_utf8 = names_utf8(nl_langinfo_l(CODESET, environment)) ||
                            // A static program's C library loads the locale but
                            // cannot tell its character set: the locale's name does.
                            names_utf8(std::strchr(environment_locale(), '.'));
    freelocale(environment);
    return named_utf8;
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

void lumaro_quote(const char* text, lumaro_append* add, void* to) {
  struct ToCaller final : lumaro::Appender {
    lumaro_append* add;
    void* to;
    ToCaller(lumaro_append* a, void* t) : add(a), to(t) {}
    void append(std::string_view more) override { add(to, more.data(), more.size()); }
  } out(add, to);
  const std::string_view view = text != nullptr ? text : "";
  lumaro::quote(view, lumaro::terminal_charset(view), out);
}
