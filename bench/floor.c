// SPDX-License-Identifier: MIT
/* The physical speed floor for grayface on a raw 8-bit graymap (P5, maxval
 * 255) or a raw bitmap (P4): the least a converter must do. It reads the
 * raster whole, hex-encodes it bottom row first through a 256-entry table
 * into one buffer, 30 bytes a line, and writes that buffer once; a bitmap's
 * packed bytes are its 1-bit FaceSaver bytes (less the inversion). No checks
 * beyond what keeps it in bounds, no rescaling, no per-sample calls:
 * bench/run.sh divides grayface's times by this program's.
 *
 * usage: floor FILE    (no comments in its header) */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#if defined(__linux__)
#include <sys/mman.h>
#endif

/* Memory in huge pages where the system has them, as grayface's samples are:
 * the floor must not pay page faults that grayface does not. */
static void* allocate(size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  const size_t huge = (size_t)1 << 21;
  void* memory = NULL;
  if (posix_memalign(&memory, huge, (bytes + huge - 1) / huge * huge) != 0) return NULL;
  madvise(memory, (bytes + huge - 1) / huge * huge, MADV_HUGEPAGE);
  return memory;
#else
  return malloc(bytes);
#endif
}

int main(int argc, char* argv[]) {
  if (argc != 2) {
    fprintf(stderr, "usage: floor FILE\n");
    return 1;
  }
  FILE* in = fopen(argv[1], "rb");
  unsigned cols = 0, rows = 0, maxval = 255;
  char form = 0;
  if (in == NULL || fscanf(in, "P%c %u %u", &form, &cols, &rows) != 3 ||
      (form == '5' && fscanf(in, "%u", &maxval) != 1) || (form != '4' && form != '5') ||
      maxval != 255 || fgetc(in) == EOF) {
    fprintf(stderr, "floor: %s is not a raw 8-bit graymap or raw bitmap\n", argv[1]);
    return 1;
  }
  const unsigned bits = form == '4' ? 1 : 8;
  const unsigned row_bytes = form == '4' ? (cols + 7) / 8 : cols;
  const size_t samples = (size_t)row_bytes * rows;
  unsigned char* raster = allocate(samples);
  if (raster == NULL || fread(raster, 1, samples, in) != samples) {
    fprintf(stderr, "floor: %s is short\n", argv[1]);
    return 1;
  }
  fclose(in);

  static char pairs[256][2];
  for (int b = 0; b < 256; ++b) {
    pairs[b][0] = "0123456789abcdef"[b >> 4];
    pairs[b][1] = "0123456789abcdef"[b & 15];
  }
  char header[256];
  const int header_length =
      snprintf(header, sizeof header,
               "FirstName: \nLastName: \nE-mail: \nTelephone: \nCompany: \nAddress1: \nAddress2: \n"
               "CityStateZip: \nDate: \nPicData: %u %u %u\nImage: %u %u %u\n\n",
               cols, rows, bits, cols, rows, bits);
  char* text = allocate((size_t)header_length + samples * 2 + samples / 30 + 2);
  if (text == NULL) return 1;
  memcpy(text, header, (size_t)header_length);
  char* out = text + header_length;
  size_t on_line = 0;
  for (size_t row = rows; row-- > 0;) {
    const unsigned char* p = raster + row * row_bytes;
    for (size_t col = 0; col < row_bytes; ++col) {
      if (on_line == 30) {
        *out++ = '\n';
        on_line = 0;
      }
      memcpy(out, pairs[p[col]], 2);
      out += 2;
      ++on_line;
    }
  }
  *out++ = '\n';
  fwrite(text, 1, (size_t)(out - text), stdout);
  return fflush(stdout) == 0 ? 0 : 1;
}
