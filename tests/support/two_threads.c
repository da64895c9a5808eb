/* SPDX-License-Identifier: MIT
 * Two threads reading two files at once through the library's public API,
 * built with ThreadSanitizer: the library shares nothing between them.
 * usage: two_threads FILE FILE */
#include <pthread.h>
#include <stdio.h>

#include "lumaro.h"

struct job {
  const char* path;
  int rounds_read;
};

static void* read_many(void* argument) {
  struct job* job = argument;
  for (int round = 0; round < 50; ++round) {
    FILE* file = fopen(job->path, "rb");
    if (file == NULL) return NULL;
    lumaro_image* image = NULL;
    lumaro_result result;
    LUMARO_INIT(result);
    if (lumaro_read_file(file, NULL, &image, &result) == LUMARO_OK) ++job->rounds_read;
    lumaro_image_free(image);
    fclose(file);
  }
  return NULL;
}

int main(int argc, char* argv[]) {
  if (argc != 3) return 2;
  struct job jobs[2] = {{argv[1], 0}, {argv[2], 0}};
  pthread_t threads[2];
  for (int i = 0; i < 2; ++i) pthread_create(&threads[i], NULL, read_many, &jobs[i]);
  for (int i = 0; i < 2; ++i) pthread_join(threads[i], NULL);
  printf("%d %d\n", jobs[0].rounds_read, jobs[1].rounds_read);
  return 0;
}
