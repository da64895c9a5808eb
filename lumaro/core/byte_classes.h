// SPDX-License-Identifier: MIT
// What each byte is to the header and plain-raster scanners: whitespace is
// space, TAB, LF, VT, FF and CR, as the portable anymap formats have it.
#ifndef LUMARO_BYTE_CLASSES_H
#define LUMARO_BYTE_CLASSES_H

#include <cstdint>
#include <initializer_list>

namespace lumaro {

enum ByteClass : uint8_t { kOther, kSpace, kDigit };

struct ByteClasses {
  ByteClass of[256] = {};
  constexpr ByteClasses() {
    for (const char c : {' ', '\t', '\n', '\v', '\f', '\r'}) of[static_cast<uint8_t>(c)] = kSpace;
    for (int c = '0'; c <= '9'; ++c) of[c] = kDigit;
  }
};
// Each unit has its own copy (256 bytes): an inline variable would be one
// copy, but MinGW's LTO linker warns at its section.
constexpr ByteClasses kClasses;

}  // namespace lumaro

#endif
