// SPDX-License-Identifier: MIT
// The one place the batch takes the hints' ImageMagick route from: its
// steps are graymap_route.h's, so the batch's bytes are the hint's.
#include "picture_route.h"

#include "graymap_route.h"

namespace {

// The words of a step, with the picture's name where it reads standard
// input.
std::vector<std::string> with_name(const char* const* step, const std::string& name) {
  std::vector<std::string> words;
  for (; *step != nullptr; ++step) words.emplace_back(std::string(*step) == "-" ? name : *step);
  return words;
}

}  // namespace

PictureRoute picture_route(const std::string& image) {
  // A name that starts with '-' would be read as an option.
  const std::string name = image.substr(0, 1) == "-" ? "./" + image : image;
  PictureRoute route;
  route.graymap = with_name(graymap_route::kConvert, name);
#ifdef _WIN32
  // ImageMagick 7 is magick, which checks as it converts; the batch keeps
  // the output only on success.
  route.graymap.front() = "-regard-warnings";
  route.graymap.insert(route.graymap.begin(), "magick");
#else
  route.check = with_name(graymap_route::kCheck, name);
#endif
  return route;
}
