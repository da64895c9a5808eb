// SPDX-License-Identifier: MIT
// The page's conversion, compiled to WebAssembly: the library reads the
// graymap from the bytes the page hands over, and the program's own
// conversion writes the FaceSaver text, exactly as the command does. A
// refusal comes back as the library's words; nothing here ends the module.
//
// The text is written straight into memory, which the page takes from
// there; one conversion at a time, as the page's worker makes them.
#include <emscripten/emscripten.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "facesaver_conversion.h"
#include "lumaro.h"
#include "memory_text.h"

namespace {

struct Conversion {
  // The library's status of a refusal (LUMARO_ELIMIT for a maxval above
  // FaceSaver's), for the page to choose its words by, and its message.
  lumaro_status status;
  char message[LUMARO_MESSAGE_SIZE];
  char* text;  // the whole text, the module's to free at the next conversion
  size_t size;
} last;

lumaro_info last_info;  // of the last grayface_anymap

void refuse(lumaro_status status, const char* message) {
  last.status = status;
  std::snprintf(last.message, sizeof last.message, "%s", message);
}

}  // namespace

extern "C" {

// Converts `size` bytes of a graymap of at most `max_samples` samples (the
// library's own limit where 0); 0 when the text is ready, 1 with the
// message otherwise. A header past the limit is refused before anything is
// allocated for it.
EMSCRIPTEN_KEEPALIVE int grayface_convert(const uint8_t* data, size_t size, uint32_t max_samples) {
  std::free(last.text);
  last = Conversion{};
  lumaro_limits limits;
  LUMARO_INIT(limits);
  if (max_samples != 0) limits.max_samples = max_samples;
  lumaro_image* image = nullptr;
  lumaro_result result;
  LUMARO_INIT(result);
  if (lumaro_read_memory(data, size, &limits, &image, &result) != LUMARO_OK) {
    refuse(result.status, result.message);
    return 1;
  }
  const int cols = static_cast<int>(image->width);
  const int rows = static_cast<int>(image->height);
  // The command's maxval report, in its words: the conversion would end
  // the process on it.
  const int bits = facesaver_depth(image->maxval);
  if (bits == 0) {
    last.status = LUMARO_ELIMIT;
    std::snprintf(last.message, sizeof last.message, FACESAVER_MAXVAL_TOO_LARGE,
                  static_cast<int>(image->maxval));
    lumaro_image_free(image);
    return 1;
  }
  const uint64_t capacity = facesaver_text_memory(cols, rows, bits);
  if (capacity <= SIZE_MAX)
    last.text = static_cast<char*>(std::malloc(static_cast<size_t>(capacity)));
  if (last.text == nullptr) {
    lumaro_image_free(image);
    refuse(LUMARO_ENOMEM, "out of memory");
    return 1;
  }
  memory_text = MemoryText{last.text, last.text + static_cast<size_t>(capacity), false};
  write_facesaver(image->rows, cols, rows, image->maxval);
  lumaro_image_free(image);
  if (memory_text.overrun) {
    refuse(LUMARO_ENOMEM, "the FaceSaver text did not fit its memory");
    return 1;
  }
  last.size = static_cast<size_t>(memory_text.next - last.text);
  return 0;
}

// Gives the last text's memory back, once the page has taken the text.
EMSCRIPTEN_KEEPALIVE void grayface_release(void) {
  std::free(last.text);
  last.text = nullptr;
  last.size = 0;
}

EMSCRIPTEN_KEEPALIVE const char* grayface_message(void) { return last.message; }
// The last refusal's status by name, which the page chooses its words by:
// the library's statuses reach the page only through this.
EMSCRIPTEN_KEEPALIVE const char* grayface_status(void) {
  switch (last.status) {
    case LUMARO_OK: return "ok";
    case LUMARO_EINVAL: return "invalid";
    case LUMARO_ENOMEM: return "memory";
    case LUMARO_EREAD: return "read";
    case LUMARO_EEMPTY: return "empty";
    case LUMARO_ETRUNCATED: return "truncated";
    case LUMARO_ENOTPNM: return "not-pnm";
    case LUMARO_EOTHERKIND: return "other-kind";
    case LUMARO_ECOMPRESSED: return "compressed";
    case LUMARO_ECOLOR: return "color";
    case LUMARO_EHEADER: return "header";
    case LUMARO_ESAMPLE: return "sample";
    case LUMARO_ELIMIT: return "limit";
  }
  return "unknown";
}
// What the library's header query says of the anymap in `size` bytes, for
// the page to make a deeper or colour one gray itself: its magic number's
// digit, width, height, maxval, samples a pixel and the bytes before its
// raster, in that order, and its tuple type (grayface_tuple_type). NULL
// where the library does not describe it (a header not read whole, or
// refused for anything but its colour or size): the conversion then says
// why.
EMSCRIPTEN_KEEPALIVE const uint32_t* grayface_anymap(const uint8_t* data, size_t size) {
  static uint32_t facts[6];
  LUMARO_INIT(last_info);
  lumaro_info_memory(data, size, nullptr, &last_info, nullptr);
  if (last_info.form == LUMARO_FORM_NONE) return nullptr;
  static constexpr uint32_t kDigit[] = {0, 1, 2, 4, 5, 7, 3, 6};  // by lumaro_form
  facts[0] = kDigit[last_info.form];
  facts[1] = last_info.width;
  facts[2] = last_info.height;
  facts[3] = last_info.maxval;
  facts[4] = last_info.depth;
  facts[5] = static_cast<uint32_t>(last_info.header_size);
  return facts;
}
EMSCRIPTEN_KEEPALIVE const char* grayface_tuple_type(void) { return last_info.tuple_type; }

EMSCRIPTEN_KEEPALIVE const uint8_t* grayface_text(void) {
  return reinterpret_cast<const uint8_t*>(last.text);
}
EMSCRIPTEN_KEEPALIVE size_t grayface_text_size(void) { return last.size; }

}  // extern "C"
