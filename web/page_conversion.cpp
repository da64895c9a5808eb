// SPDX-License-Identifier: MIT
// The page's conversion, compiled to WebAssembly: the library reads the
// graymap from the bytes the page hands over, and the program's own
// conversion writes the FaceSaver text, exactly as the command does. A
// refusal comes back as the library's words; nothing here ends the module.
//
// Standard output is a file of the module's memory file system, which the
// text is read back from; one conversion at a time, as the page's worker
// makes them.
#include <emscripten/emscripten.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "facesaver_conversion.h"
#include "lumaro.h"

namespace {

constexpr const char* kTextFile = "/facesaver.txt";
// As the command's buffer: the encoder writes a character at a time.
constexpr size_t kStdoutBufferBytes = size_t{1} << 16;
char stdout_buffer[kStdoutBufferBytes];

struct Conversion {
  char message[LUMARO_MESSAGE_SIZE];
  uint8_t* text;
  size_t size;
} last;

void refuse(const char* message) {
  std::snprintf(last.message, sizeof last.message, "%s", message);
}

// The text standard output took, read back whole; false when memory ran out.
bool take_text() {
  FILE* text = std::fopen(kTextFile, "rb");
  if (text == nullptr) return false;
  std::fseek(text, 0, SEEK_END);
  const long size = std::ftell(text);
  std::rewind(text);
  last.text = static_cast<uint8_t*>(std::malloc(size > 0 ? static_cast<size_t>(size) : 1));
  const bool read = last.text != nullptr && std::fread(last.text, 1, static_cast<size_t>(size),
                                                       text) == static_cast<size_t>(size);
  std::fclose(text);
  std::remove(kTextFile);
  last.size = read ? static_cast<size_t>(size) : 0;
  return read;
}

}  // namespace

extern "C" {

// Converts `size` bytes of a graymap; 0 when the text is ready, 1 with the
// message otherwise.
EMSCRIPTEN_KEEPALIVE int grayface_convert(const uint8_t* data, size_t size) {
  std::free(last.text);
  last = Conversion{};
  lumaro_image* image = nullptr;
  lumaro_result result;
  if (lumaro_read_memory(data, size, nullptr, &image, &result) != LUMARO_OK) {
    refuse(result.message);
    return 1;
  }
  // The command's maxval report, in its words; the conversion itself would
  // end the process.
  if (image->maxval > 255) {
    std::snprintf(last.message, sizeof last.message, "maxval of %d is too large for FaceSaver(tm)",
                  static_cast<int>(image->maxval));
    lumaro_image_free(image);
    return 1;
  }
  if (std::freopen(kTextFile, "wb", stdout) == nullptr) {
    lumaro_image_free(image);
    refuse("cannot write the FaceSaver text");
    return 1;
  }
  std::setvbuf(stdout, stdout_buffer, _IOFBF, sizeof stdout_buffer);
  write_facesaver(image->rows, static_cast<int>(image->width), static_cast<int>(image->height),
                  image->maxval);
  lumaro_image_free(image);
  const bool written = std::fflush(stdout) == 0 && !std::ferror(stdout);
  if (!written || !take_text()) {
    refuse("out of memory");
    return 1;
  }
  return 0;
}

EMSCRIPTEN_KEEPALIVE const char* grayface_message(void) { return last.message; }
EMSCRIPTEN_KEEPALIVE const uint8_t* grayface_text(void) { return last.text; }
EMSCRIPTEN_KEEPALIVE size_t grayface_text_size(void) { return last.size; }

}  // extern "C"
