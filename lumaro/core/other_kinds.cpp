// SPDX-License-Identifier: MIT
#include "other_kinds.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "pnm_text.h"

namespace lumaro {

namespace {

// Kinds of file known by their first bytes. `at` is where the bytes are.
struct Signature {
  size_t at;
  std::string_view bytes;
  const char* kind;
  const char* compression = nullptr;  // compressed data: the format's name
};
constexpr Signature kSignatures[] = {
    {0, std::string_view("\x89PNG\r\n\x1a\n", 8), "a PNG image"},
    {0, "\xff\xd8\xff", "a JPEG image"},
    {0, "GIF87a", "a GIF image"},
    {0, "GIF89a", "a GIF image"},
    {0, std::string_view("II*\0", 4), "a TIFF image"},
    {0, std::string_view("MM\0*", 4), "a TIFF image"},
    {0, "BM", "a BMP image"},
    {8, "WEBP", "a WebP image"},  // after "RIFF" and a size, below
    // HEIF, the iPhone's pictures, and AVIF: ISO media files of these brands.
    {4, "ftypheic", "a HEIC image"},
    {4, "ftypheix", "a HEIC image"},
    {4, "ftypmif1", "a HEIC image"},
    {4, "ftypmsf1", "a HEIC image"},
    {4, "ftypavif", "an AVIF image"},
    {4, "ftypavis", "an AVIF image"},
    {0, std::string_view("\0\0\0\x0cjP  \r\n\x87\n", 12), "a JPEG 2000 image"},
    {0, "\xff\x4f\xff\x51", "a JPEG 2000 image"},
    {0, std::string_view("\0\0\x01\0", 4), "a Windows icon (ICO)"},
    {0, "8BPS", "a Photoshop image (PSD)"},
    {0, "qoif", "a QOI image"},
    {0, "v/1\x01", "an OpenEXR image"},
    {0, "%PDF", "a PDF document"},
    {0, "\x1f\x8b", "gzip-compressed data", "gzip"},
    {0, "BZh", "bzip2-compressed data", "bzip2"},
    {0,
     std::string_view("\xfd"
                      "7zXZ\0",
                      6),
     "xz-compressed data", "xz"},
    {0, "\x28\xb5\x2f\xfd", "zstd-compressed data", "zstd"},
    {0, "PK\x03\x04", "a zip archive"},
    {0, "P7 332", "an XV thumbnail (P7 332)"},
};
// The longest start looked at: JPEG 2000's box, or WebP's "RIFF", four bytes
// of size and "WEBP".
constexpr size_t kLongestSignature = 12;
// Bytes of an unknown start shown.
constexpr size_t kShownBytes = 4;

// PCX has no magic string: a manufacturer byte 0x0A, a version (0, 2 to 5)
// and the encoding 1.
bool is_pcx(std::string_view start) {
  const char* const p = start.data();
  return start.size() >= 3 && p[0] == '\x0a' && (p[1] == 0 || (p[1] >= 2 && p[1] <= 5)) &&
         p[2] == 1;
}

}  // namespace

bool refuse_other_kind(ByteSource& in, ReadStatus& status) {
  in.fill(kLongestSignature);
  const std::string_view start(reinterpret_cast<const char*>(in.data()),
                               std::min(in.available(), kLongestSignature));
  status.start_size = std::min(start.size(), sizeof status.start);
  std::memcpy(status.start, start.data(), status.start_size);
  for (const Signature& signature : kSignatures) {
    if (start.size() < signature.at + signature.bytes.size() ||
        part_of(start, signature.at, signature.bytes.size()) != signature.bytes ||
        (signature.at == 8 && part_of(start, 0, 4) != "RIFF")) {
      continue;
    }
    const bool picture = signature.compression == nullptr;
    status.compression = signature.compression;
    return refusef(status, picture ? LUMARO_EOTHERKIND : LUMARO_ECOMPRESSED,
                   "%s, not a PBM, PGM or PAM %s", signature.kind, picture ? "graymap" : "image");
  }
  if (is_pcx(start)) {
    return refusef(status, LUMARO_EOTHERKIND, "a PCX image, not a PBM, PGM or PAM graymap");
  }
  // Else the first bytes, in hex, and as text where they are all visible.
  const std::string_view shown = part_of(start, 0, kShownBytes);
  char hex[kShownBytes * 5 + 1] = "";
  size_t length = 0;
  bool visible = true;
  for (const char c : shown) {
    const auto byte = static_cast<uint8_t>(c);
    length += static_cast<size_t>(
        std::snprintf(hex + length, sizeof hex - length, length == 0 ? "0x%02x" : " 0x%02x", byte));
    visible = visible && (is_printable(byte) || byte == ' ');
  }
  return refusef(
      status, LUMARO_ENOTPNM,
      "not a PBM, PGM or PAM image (magic number P1, P2, P4, P5 or P7): it starts with %s%s%.*s%s",
      hex, visible ? " ('" : "", visible ? static_cast<int>(shown.size()) : 0, shown.data(),
      visible ? "')" : "");
}

}  // namespace lumaro
