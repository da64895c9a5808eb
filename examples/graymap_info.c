/* SPDX-License-Identifier: MIT
 * A program of its own on the lumaro library, in C: for each file named,
 * its size and maxval, or what is wrong with it; it goes on to the next
 * file either way, and exits 1 if any failed.
 * usage: graymap_info FILE... */
#include <stdio.h>

#include "lumaro.h"

int main(int argc, char* argv[]) {
  int status = 0;
  for (int i = 1; i < argc; ++i) {
    FILE* file = fopen(argv[i], "rb");
    if (file == NULL) {
      perror(argv[i]);
      status = 1;
      continue;
    }
    lumaro_image* image = NULL;
    lumaro_result result;
    LUMARO_INIT(result);
    if (lumaro_read_file(file, NULL, &image, &result) == LUMARO_OK) {
      printf("%s: %u x %u, maxval %u\n", argv[i], (unsigned)image->width, (unsigned)image->height,
             (unsigned)image->maxval);
      lumaro_image_free(image);
    } else {
      fprintf(stderr, "%s: %s\n", argv[i], result.message);
      status = 1;
    }
    fclose(file);
  }
  return status;
}
