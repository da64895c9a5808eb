// SPDX-License-Identifier: MIT
// The ImageMagick route of grayface's hints, as argument vectors.
#ifndef GRAYFACE_BATCH_PICTURE_ROUTE_H
#define GRAYFACE_BATCH_PICTURE_ROUTE_H

#include <string>
#include <vector>

struct PictureRoute {
  // Run first, its output discarded: fails on a damaged picture, where the
  // graymap step would only warn. Empty where the graymap step checks itself.
  std::vector<std::string> check;
  // Writes the picture's 8-bit graymap to standard output, for grayface.
  std::vector<std::string> graymap;
};

// The route for the picture at `image`, a path as given to the program.
PictureRoute picture_route(const std::string& image);

#endif
