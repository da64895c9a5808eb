// SPDX-License-Identifier: MIT
// Prints, for every code point from U+0000 to U+10FFFF, whether a quoted
// name shows it as it is on a UTF-8 terminal ('1') or escapes it ('0'), for
// lumaro/tools/escaped_code_points.py to compare with the Unicode data.
// Surrogates, which UTF-8 cannot carry, are written as their three bytes.
#include <cstdint>
#include <cstdio>
#include <string>

#include "quoting.h"

int main() {
  std::string out;
  out.reserve(0x110000);
  for (uint32_t cp = 0; cp <= 0x10FFFF; ++cp) {
    std::string text;
    if (cp < 0x80) {
      text += static_cast<char>(cp);
    } else if (cp < 0x800) {
      text += static_cast<char>(0xC0 | cp >> 6);
      text += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      text += static_cast<char>(0xE0 | cp >> 12);
      text += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
      text += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      text += static_cast<char>(0xF0 | cp >> 18);
      text += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
      text += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
      text += static_cast<char>(0x80 | (cp & 0x3F));
    }
    const bool shown = lumaro::quoted(text, lumaro::Charset::utf8) == "'" + text + "'";
    out += shown ? '1' : '0';
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}
