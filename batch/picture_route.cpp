// SPDX-License-Identifier: MIT
// The one place the batch takes the hints' ImageMagick route from: its
// steps are graymap_route.h's, so the batch's bytes are the hint's.
#include "picture_route.h"

#include "graymap_route.h"

namespace {

std::vector<std::string> words(const char* const* step) {
  std::vector<std::string> all;
  for (; *step != nullptr; ++step) all.emplace_back(*step);
  return all;
}

PictureRoute made() {
  PictureRoute route;
  route.graymap = words(graymap_route::kConvert);
#ifdef _WIN32
  // ImageMagick 7 is magick, which checks as it converts; the batch keeps
  // the output only on success.
  route.graymap.front() = "-regard-warnings";
  route.graymap.insert(route.graymap.begin(), "magick");
#else
  route.check = words(graymap_route::kCheck);
#endif
  return route;
}

}  // namespace

const PictureRoute& picture_route() {
  static const PictureRoute route = made();
  return route;
}
