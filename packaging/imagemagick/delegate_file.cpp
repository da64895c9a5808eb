// SPDX-License-Identifier: MIT
// Writes ImageMagick's delegate file from its template, the conversion step
// in it taken from graymap_route.h, the one definition the hints use.
//
// usage: delegate_file TEMPLATE OUTPUT
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "graymap_route.h"

namespace {

// Text inside an XML attribute in double quotes.
std::string escaped(const char* word) {
  std::string text;
  for (; *word != '\0'; ++word) {
    switch (*word) {
      case '&': text += "&amp;"; break;
      case '<': text += "&lt;"; break;
      case '>': text += "&gt;"; break;
      case '"': text += "&quot;"; break;
      default: text += *word;
    }
  }
  return text;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: delegate_file TEMPLATE OUTPUT\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in) {
    std::fprintf(stderr, "delegate_file: %s cannot be read\n", argv[1]);
    return 1;
  }
  std::string step;
  for (const char* const* word = graymap_route::kConvert; *word != nullptr; ++word) {
    if (!step.empty()) step += ' ';
    step += escaped(*word);
  }
  const std::string mark = "@GRAYMAP_CONVERT@";
  const size_t at = text.find(mark);
  if (at == std::string::npos) {
    std::fprintf(stderr, "delegate_file: no %s in %s\n", mark.c_str(), argv[1]);
    return 1;
  }
  text.replace(at, mark.size(), step);
  std::ofstream out(argv[2], std::ios::binary);
  out << text;
  out.close();
  if (!out) {
    std::fprintf(stderr, "delegate_file: %s cannot be written\n", argv[2]);
    return 1;
  }
  return 0;
}
