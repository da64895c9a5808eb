/* SPDX-License-Identifier: MIT
 * The loop lumaro.h teaches for a sequence of images, over standard input:
 * each image's size, then how many were read. Exits 1, saying why, where
 * the loop ended otherwise than at the end of the input. */
#include <stdio.h>

#include "lumaro.h"

int main(void) {
  lumaro_image* image = NULL;
  lumaro_result result;
  unsigned images = 0;
  LUMARO_INIT(result);
  while (lumaro_read_file(stdin, NULL, &image, &result) == LUMARO_OK) {
    printf("%u x %u\n", (unsigned)image->width, (unsigned)image->height);
    ++images;
    lumaro_image_free(image);
  }
  if (result.status != LUMARO_EEMPTY) {
    fprintf(stderr, "read_sequence: after %u images: %s\n", images, result.message);
    return 1;
  }
  printf("%u images\n", images);
  return 0;
}
