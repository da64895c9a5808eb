// SPDX-License-Identifier: MIT
// The page's conversion, compiled to WebAssembly: the library reads the
// graymap from the bytes the page hands over, and the program's own
// conversion writes the FaceSaver text, exactly as the command does. A
// refusal comes back as the library's words; nothing here ends the module.
//
// Standard output's buffer holds the text, which the page takes from there;
// one conversion at a time, as the page's worker makes them.
#include <emscripten/emscripten.h>
#include <stdio_ext.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "facesaver_conversion.h"
#include "lumaro.h"

namespace {

constexpr const char* kTextFile = "/facesaver.txt";
// The text's first line: where it starts in standard output's buffer.
constexpr char kFirstLine[] = "FirstName: \n";
// How far into its buffer a stream may start writing (musl keeps 8 bytes
// for ungetc).
constexpr size_t kBufferLead = 64;

struct Conversion {
  // The library's status of a refusal (LUMARO_ELIMIT for a maxval above
  // FaceSaver's), for the page to choose its words by, and its message.
  lumaro_status status;
  char message[LUMARO_MESSAGE_SIZE];
  char* buffer;  // standard output's buffer, which holds the text
  const uint8_t* text;
  size_t size;
} last;

void refuse(lumaro_status status, const char* message) {
  last.status = status;
  std::snprintf(last.message, sizeof last.message, "%s", message);
}

// The most text a picture's conversion writes: two digits a sample at 8
// bits (fewer at less), a line end every 30 bytes, the header and the close.
size_t most_text(const lumaro_image& image) {
  const uint64_t bytes = uint64_t{image.width} * image.height;
  return static_cast<size_t>(256 + 2 * bytes + bytes / 30 + 2);
}

}  // namespace

extern "C" {

// Converts `size` bytes of a graymap; 0 when the text is ready, 1 with the
// message otherwise.
EMSCRIPTEN_KEEPALIVE int grayface_convert(const uint8_t* data, size_t size) {
  std::free(last.buffer);
  last = Conversion{};
  lumaro_image* image = nullptr;
  lumaro_result result;
  LUMARO_INIT(result);
  if (lumaro_read_memory(data, size, nullptr, &image, &result) != LUMARO_OK) {
    refuse(result.status, result.message);
    return 1;
  }
  // The command's maxval report, in its words; the conversion itself would
  // end the process.
  if (image->maxval > 255) {
    last.status = LUMARO_ELIMIT;
    std::snprintf(last.message, sizeof last.message, "maxval of %d is too large for FaceSaver(tm)",
                  static_cast<int>(image->maxval));
    lumaro_image_free(image);
    return 1;
  }
  // Standard output is fully buffered in a buffer that holds the whole
  // text, so the text is taken from there and then dropped, never written:
  // through the module's file system every byte would be copied one at a
  // time. The stream is an empty file, which tells the text's length.
  const size_t capacity = most_text(*image) + kBufferLead;
  last.buffer = static_cast<char*>(std::malloc(capacity));
  if (last.buffer == nullptr || std::freopen(kTextFile, "wb", stdout) == nullptr) {
    lumaro_image_free(image);
    refuse(LUMARO_ENOMEM, "out of memory");
    return 1;
  }
  std::setvbuf(stdout, last.buffer, _IOFBF, capacity);
  write_facesaver(image->rows, static_cast<int>(image->width), static_cast<int>(image->height),
                  image->maxval);
  lumaro_image_free(image);
  const long written = std::ftell(stdout);
  // Where the stream put the first line; had it been flushed early, later
  // text would stand there.
  const char* start = nullptr;
  for (size_t at = 0; at + sizeof kFirstLine - 1 <= kBufferLead && start == nullptr; ++at) {
    if (std::memcmp(last.buffer + at, kFirstLine, sizeof kFirstLine - 1) == 0) {
      start = last.buffer + at;
    }
  }
  const bool whole = start != nullptr && written > 0 && start + written <= last.buffer + capacity &&
                     start[written - 1] == '\n';
  __fpurge(stdout);
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  if (!whole) {
    refuse(LUMARO_ENOMEM, "the FaceSaver text was not kept whole");
    return 1;
  }
  last.text = reinterpret_cast<const uint8_t*>(start);
  last.size = static_cast<size_t>(written);
  return 0;
}

EMSCRIPTEN_KEEPALIVE const char* grayface_message(void) { return last.message; }
EMSCRIPTEN_KEEPALIVE int grayface_status(void) { return last.status; }
EMSCRIPTEN_KEEPALIVE const uint8_t* grayface_text(void) { return last.text; }
EMSCRIPTEN_KEEPALIVE size_t grayface_text_size(void) { return last.size; }

}  // extern "C"
