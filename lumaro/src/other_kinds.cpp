/*
 * Turns input that is no graymap into a refusal that says what it is, judged by its first 12
 * bytes. FaceSaver text is tried first, then the table of fixed signatures, then WebP, and failing
 * all of these the message shows the first one or two bytes. Only a match in the table or WebP
 * marks the status as another kind of file.
 */
#include "other_kinds.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "pnm_text.h"

namespace lumaro {

namespace {

struct Signature {
  std::string_view start;
  const char* kind;
};
// Entries holding a NUL byte give their length, since a string_view made from a plain literal
// would end at the NUL.
constexpr Signature kSignatures[] = {
    {std::string_view("\x89PNG\r\n\x1a\n", 8), "a PNG image"},
    {"\xff\xd8\xff", "a JPEG image"},
    {"GIF87a", "a GIF image"},
    {"GIF89a", "a GIF image"},
    {std::string_view("II*\0", 4), "a TIFF image"},
    {std::string_view("MM\0*", 4), "a TIFF image"},
    {"BM", "a BMP image"},
};
// FaceSaver text: its first header line, or the one a file is known by.
constexpr std::string_view kFaceSaverStarts[] = {"FirstName:", "PicData:"};
// The longest start looked at: WebP's "RIFF", four bytes of size, "WEBP".
constexpr size_t kLongestSignature = 12;

}  // namespace

// The input must hold at least one byte, as the last message reads start[0].
bool refuse_other_kind(ByteSource& in, ReadStatus& status) {
  in.fill(kLongestSignature);
  const std::string_view start(reinterpret_cast<const char*>(in.data()),
                               std::min(in.available(), kLongestSignature));
  // Input shorter than s compares unequal, with no read past its end.
  const auto starts_with = [&](std::string_view s) { return start.substr(0, s.size()) == s; };
  for (const std::string_view face : kFaceSaverStarts) {
    if (starts_with(face)) {
      return refuse(status, "FaceSaver text, not a graymap: it is converted already");
    }
  }
  const char* kind = nullptr;
  for (const Signature& signature : kSignatures) {
    if (starts_with(signature.start)) kind = signature.kind;
  }
  // Bytes 4 to 7 hold the size and are not compared.
  if (start.size() == kLongestSignature && starts_with("RIFF") && start.substr(8) == "WEBP") {
    kind = "a WebP image";
  }
  if (kind != nullptr) {
    refusef(status, "%s, not a PBM, PGM or PAM graymap", kind);
    status.foreign = Foreign::other_kind;
    return false;
  }
  const FixedText<32> first = describe(static_cast<uint8_t>(start[0]));
  return refusef(status,
                 "not a PBM, PGM or PAM image (magic number P1, P2, P4, P5 or P7): it starts with "
                 "%s%s%s",
                 first.c_str(), start.size() > 1 ? " " : "",
                 start.size() > 1 ? describe(static_cast<uint8_t>(start[1])).c_str() : "");
}

}  // namespace lumaro
