// SPDX-License-Identifier: MIT
// The ImageMagick route of grayface's hints, as argument vectors.
#ifndef GRAYFACE_BATCH_PICTURE_ROUTE_H
#define GRAYFACE_BATCH_PICTURE_ROUTE_H

#include <string>
#include <vector>

// Each step reads the picture's bytes on its standard input, never its
// name, which ImageMagick reads more into (snap[0] as frame 0 of snap).
struct PictureRoute {
  // Run first, its output discarded: fails on a damaged picture, where the
  // graymap step would only warn. Empty where the graymap step checks itself.
  std::vector<std::string> check;
  // Writes the picture's 8-bit graymap to standard output, for grayface.
  std::vector<std::string> graymap;
};

const PictureRoute& picture_route();

#endif
