// SPDX-License-Identifier: MIT
// The library's public reader, as another program uses it: every failure
// comes back, the next read goes on, and an image is freed with one call.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

#include "lumaro.h"

namespace {

struct Read {
  lumaro_status status;
  lumaro_image* image;
  lumaro_result result;
};

Read read_memory(const std::string& bytes, const lumaro_limits* limits = nullptr) {
  Read read{};
  read.status = lumaro_read_memory(bytes.data(), bytes.size(), limits, &read.image, &read.result);
  return read;
}

// Good, bad, good: a refusal ends nothing, and leaves no image behind.
TEST(PublicApi, ReadsOnAfterARefusal) {
  const Read first = read_memory("P2 2 1 9 1 2");
  const Read bad = read_memory("P2 2 2 9 1 2 3");
  const Read last = read_memory("P5 1 1 255\n\x07");
  ASSERT_EQ(first.status, LUMARO_OK) << first.result.message;
  EXPECT_EQ(bad.status, LUMARO_ETRUNCATED);
  EXPECT_STREQ(bad.result.message, "premature end of file at row 1, column 1");
  EXPECT_EQ(bad.image, nullptr);
  ASSERT_EQ(last.status, LUMARO_OK);
  EXPECT_EQ(first.image->width, 2u);
  EXPECT_EQ(first.image->height, 1u);
  EXPECT_EQ(first.image->maxval, 9u);
  EXPECT_EQ(first.image->rows[0][0], 1u);
  EXPECT_EQ(first.image->rows[0][1], 2u);
  EXPECT_EQ(last.image->rows[0][0], 7u);
  EXPECT_STREQ(first.result.message, "");
  lumaro_image_free(first.image);
  lumaro_image_free(last.image);
  lumaro_image_free(nullptr);
}

// Each kind of failure has its status; the text is the reader's own.
TEST(PublicApi, StatusSaysWhatKindOfFailure) {
  const struct {
    std::string input;
    lumaro_status status;
  } cases[] = {
      {"", LUMARO_EEMPTY},
      {"P5 2 2 255\n\x01", LUMARO_ETRUNCATED},
      {"hello", LUMARO_ENOTPNM},
      {"\x89PNG\r\n\x1a\n", LUMARO_EOTHERKIND},
      {"\x1f\x8b\x08", LUMARO_ECOMPRESSED},
      {"P6 1 1 255\nabc", LUMARO_ECOLOR},
      {"P2 1 1 0 0", LUMARO_EHEADER},
      {"P2 1 1 9 10", LUMARO_ESAMPLE},
      {"P5 268435456 1 255\n", LUMARO_ELIMIT},
  };
  for (const auto& c : cases) {
    const Read read = read_memory(c.input);
    EXPECT_EQ(read.status, c.status) << c.input << ": " << read.result.message;
    EXPECT_EQ(read.result.status, c.status);
    EXPECT_NE(read.result.message[0], '\0');
    EXPECT_EQ(read.image, nullptr);
  }
  EXPECT_STREQ(read_memory("\x1f\x8b\x08").result.compression, "gzip");
  // The first bytes of an input of no known kind are the caller's to look at.
  const Read unknown = read_memory("FirstName: \n");
  EXPECT_EQ(
      std::string(reinterpret_cast<const char*>(unknown.result.start), unknown.result.start_size),
      "FirstName: \n");
}

TEST(PublicApi, CallerSetsLimits) {
  const lumaro_limits narrow{3, 0, 0};
  const Read fits = read_memory("P5 3 1 255\nabc", &narrow);
  EXPECT_EQ(fits.status, LUMARO_OK);
  lumaro_image_free(fits.image);
  const Read wide = read_memory("P5 4 1 255\nabcd", &narrow);
  EXPECT_EQ(wide.status, LUMARO_ELIMIT);
  EXPECT_STREQ(wide.result.message, "width 4 is above the limit of 3");
  const lumaro_limits low{0, 2, 0};
  EXPECT_STREQ(read_memory("P5 1 3 255\nabc", &low).result.message,
               "height 3 is above the limit of 2");
  const lumaro_limits few{0, 0, 5};
  EXPECT_STREQ(read_memory("P5 3 2 255\nabcdef", &few).result.message,
               "3 x 2 samples are above the limit of 5");
  // A limit above the library's own is the library's.
  const lumaro_limits generous{UINT32_MAX, 0, 0};
  EXPECT_STREQ(read_memory("P5 268435456 1 255\n", &generous).result.message,
               "width 268435456 is above the limit of 268435455");
}

// What may be wrong with an image read comes apart from the errors.
TEST(PublicApi, NotesOfAnImageRead) {
  const Read read = read_memory("P2 1 1 9 5\nP2 1 1 9 6\n");
  ASSERT_EQ(read.status, LUMARO_OK);
  EXPECT_EQ(read.result.note, LUMARO_NOTE_ANOTHER_IMAGE);
  EXPECT_STREQ(read.result.note_text, "another image follows, and only the first is used");
  lumaro_image_free(read.image);
  const Read clean = read_memory("P2 1 1 9 5\n");
  EXPECT_EQ(clean.result.note, LUMARO_NOTE_NONE);
  EXPECT_STREQ(clean.result.note_text, "");
  lumaro_image_free(clean.image);
}

// A stream that can seek is left at the first byte after the image.
TEST(PublicApi, FileIsLeftAfterTheImage) {
  FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  const std::string two = "P5 1 1 255\n\x01P5 1 1 255\n\x02";
  std::fwrite(two.data(), 1, two.size(), file);
  std::rewind(file);
  for (const uint32_t sample : {1u, 2u}) {
    lumaro_image* image = nullptr;
    lumaro_result result;
    ASSERT_EQ(lumaro_read_file(file, nullptr, &image, &result), LUMARO_OK) << result.message;
    EXPECT_EQ(image->rows[0][0], sample);
    lumaro_image_free(image);
  }
  std::fclose(file);
}

TEST(PublicApi, RefusesNullArguments) {
  lumaro_image* image = nullptr;
  lumaro_result result;
  EXPECT_EQ(lumaro_read_file(nullptr, nullptr, &image, &result), LUMARO_EINVAL);
  EXPECT_EQ(result.status, LUMARO_EINVAL);
  EXPECT_STREQ(result.message, "a null argument");
  EXPECT_EQ(lumaro_read_memory("P5", 2, nullptr, nullptr, nullptr), LUMARO_EINVAL);
}

// Every status has words of its own, and a value outside the enum has some.
TEST(PublicApi, EveryStatusHasItsText) {
  std::set<std::string> texts;
  for (int status = LUMARO_OK; status <= LUMARO_ELIMIT; ++status) {
    const char* const text = lumaro_status_text(static_cast<lumaro_status>(status));
    ASSERT_NE(text, nullptr) << status;
    texts.insert(text);
  }
  EXPECT_EQ(texts.size(), size_t{LUMARO_ELIMIT} + 1);
  EXPECT_STREQ(lumaro_status_text(static_cast<lumaro_status>(LUMARO_ELIMIT + 1)), "unknown status");
}

TEST(PublicApi, VersionIsTheHeaders) {
  EXPECT_EQ(lumaro_version(), LUMARO_VERSION);
  EXPECT_EQ(LUMARO_VERSION,
            LUMARO_VERSION_MAJOR * 10000 + LUMARO_VERSION_MINOR * 100 + LUMARO_VERSION_PATCH);
  EXPECT_STREQ(lumaro_status_text(LUMARO_ENOMEM), "out of memory");
}

}  // namespace
