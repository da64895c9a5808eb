// SPDX-License-Identifier: MIT
// The library's public reader, as another program uses it: every failure
// comes back, the next read goes on, and an image is freed with one call.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <thread>

#include "lumaro.h"

namespace {

struct Read {
  lumaro_status status;
  lumaro_image* image;
  lumaro_result result;
};

Read read_memory(const std::string& bytes, const lumaro_limits* limits = nullptr) {
  Read read{};
  LUMARO_INIT(read.result);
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

lumaro_limits limits(uint32_t width, uint32_t height, uint64_t samples) {
  lumaro_limits made;
  LUMARO_INIT(made);
  made.max_width = width;
  made.max_height = height;
  made.max_samples = samples;
  return made;
}

TEST(PublicApi, CallerSetsLimits) {
  const lumaro_limits narrow = limits(3, 0, 0);
  const Read fits = read_memory("P5 3 1 255\nabc", &narrow);
  EXPECT_EQ(fits.status, LUMARO_OK);
  lumaro_image_free(fits.image);
  const Read wide = read_memory("P5 4 1 255\nabcd", &narrow);
  EXPECT_EQ(wide.status, LUMARO_ELIMIT);
  EXPECT_STREQ(wide.result.message, "width 4 is above the limit of 3");
  const lumaro_limits low = limits(0, 2, 0);
  EXPECT_STREQ(read_memory("P5 1 3 255\nabc", &low).result.message,
               "height 3 is above the limit of 2");
  const lumaro_limits few = limits(0, 0, 5);
  EXPECT_STREQ(read_memory("P5 3 2 255\nabcdef", &few).result.message,
               "3 x 2 samples are above the limit of 5");
  // A limit above the library's own is the library's.
  const lumaro_limits generous = limits(UINT32_MAX, 0, 0);
  EXPECT_STREQ(read_memory("P5 268435456 1 255\n", &generous).result.message,
               "width 268435456 is above the limit of 268435455");
}

// A program built against an older header has shorter structs: the
// library reads and writes only what their size holds. Here the older
// result ends before `start`, and the older limits before `max_samples`.
TEST(PublicApi, StructsAreTakenAsFarAsTheirSize) {
  struct Older {
    lumaro_result result;
    unsigned char beyond[64];
  } older;
  std::memset(&older, 0xA5, sizeof older);
  older.result.size = offsetof(lumaro_result, start);
  lumaro_limits short_limits = limits(0, 0, 1);
  short_limits.size = offsetof(lumaro_limits, max_samples);
  lumaro_image* image = nullptr;
  ASSERT_EQ(lumaro_read_memory("P5 2 1 255\nab", 14, &short_limits, &image, &older.result),
            LUMARO_OK);
  lumaro_image_free(image);
  EXPECT_EQ(older.result.status, LUMARO_OK);
  EXPECT_EQ(older.result.size, offsetof(lumaro_result, start));
  const auto* const bytes = reinterpret_cast<const unsigned char*>(&older);
  for (size_t at = offsetof(lumaro_result, start); at < sizeof older; ++at) {
    ASSERT_EQ(bytes[at], 0xA5) << "written at " << at;
  }
  // A result or limits whose size is not set are refused.
  lumaro_result unset{};
  EXPECT_EQ(lumaro_read_memory("P5 1 1 255\na", 12, nullptr, &image, &unset), LUMARO_EINVAL);
  lumaro_limits unset_limits{};
  EXPECT_EQ(read_memory("P5 1 1 255\na", &unset_limits).status, LUMARO_EINVAL);
}

// A picture of no samples holds no row array, whatever height it claims.
TEST(PublicApi, ZeroWidthHoldsNoRows) {
  const Read tall = read_memory("P5 0 268435455 255\n");
  ASSERT_EQ(tall.status, LUMARO_OK) << tall.result.message;
  EXPECT_EQ(tall.image->height, 268435455u);
  EXPECT_EQ(tall.image->rows, nullptr);
  lumaro_image_free(tall.image);
  const lumaro_limits low = limits(0, 1000, 0);
  EXPECT_EQ(read_memory("P5 0 268435455 255\n", &low).status, LUMARO_ELIMIT);
}

// What may be wrong with an image read comes apart from the errors.
TEST(PublicApi, NotesOfAnImageRead) {
  const Read read = read_memory("P2 1 1 9 5\nP2 1 1 9 6\n");
  ASSERT_EQ(read.status, LUMARO_OK);
  EXPECT_EQ(read.result.note, LUMARO_NOTE_ANOTHER_IMAGE);
  EXPECT_STREQ(lumaro_note_text(read.result.note), "another image follows");
  lumaro_image_free(read.image);
  const Read clean = read_memory("P2 1 1 9 5\n");
  EXPECT_EQ(clean.result.note, LUMARO_NOTE_NONE);
  EXPECT_STREQ(lumaro_note_text(clean.result.note), "");
  EXPECT_STREQ(lumaro_note_text(-1), "");
  lumaro_image_free(clean.image);
}

// A one-row raw graymap of `cols` samples.
std::string raw_row(size_t cols) {
  return "P5 " + std::to_string(cols) + " 1 255\n" + std::string(cols, '\x01');
}

// An image's first sample, or '-' for a picture of none.
std::string first_sample(const lumaro_image& image) {
  return image.rows == nullptr ? "-" : std::to_string(image.rows[0][0]);
}

// The header's loop over a stream: the first sample of each image read,
// and the status the loop ended with.
std::string first_samples(FILE* stream, lumaro_result& result) {
  std::string samples;
  lumaro_image* image = nullptr;
  while (lumaro_read_file(stream, nullptr, &image, &result) == LUMARO_OK) {
    samples += first_sample(*image);
    lumaro_image_free(image);
  }
  return samples;
}

enum class Stream { file, memory_stream, pipe_whole, pipe_in_pieces };

// The bytes as a stream of each kind; a pipe's are written by a thread,
// whole or a few bytes a write, while the test reads.
struct StreamOf {
  StreamOf(const std::string& bytes, Stream kind) : bytes_(bytes) {
    if (kind == Stream::file) {
      stream = std::tmpfile();
      if (stream == nullptr) return;
      std::fwrite(bytes_.data(), 1, bytes_.size(), stream);
      std::rewind(stream);
    } else if (kind == Stream::memory_stream) {
      stream = fmemopen(bytes_.data(), bytes_.size(), "rb");
    } else {
      int ends[2];
      if (pipe(ends) != 0) return;
      stream = fdopen(ends[0], "rb");
      const size_t piece = kind == Stream::pipe_whole ? bytes_.size() : 3;
      writer_ = std::thread([this, end = ends[1], piece] {
        for (size_t at = 0; at < bytes_.size(); at += piece) {
          const size_t n = std::min(piece, bytes_.size() - at);
          if (write(end, bytes_.data() + at, n) != static_cast<ssize_t>(n)) break;
        }
        close(end);
      });
    }
  }
  StreamOf(const StreamOf&) = delete;
  StreamOf& operator=(const StreamOf&) = delete;
  ~StreamOf() {
    if (stream != nullptr) std::fclose(stream);
    if (writer_.joinable()) writer_.join();
  }
  FILE* stream = nullptr;

 private:
  std::string bytes_;
  std::thread writer_;
};

// Images in sequence, with any whitespace between them and after the last:
// the header's loop reads every one and ends with LUMARO_EEMPTY, from a
// file, from memory, from a memory stream and from a pipe however its bytes
// arrive.
TEST(PublicApi, SequencesEndWithEmptyInput) {
  const std::string lines(5000, '\n');
  const struct {
    std::string bytes;
    std::string samples;
  } sequences[] = {
      {"P5 1 1 255\n\x01\n\nP2 1 1 9 2\n \n", "12"},
      {"P5 1 1 255\n\x07" + lines + "P5 1 1 255\n\x08" + lines, "78"},
      {"P2 1 1 9\n3\n" + lines + "P2 1 1 9 4", "34"},
      // Every form, one after another: a raw raster's last byte is whitespace
      // or a 'P' here, which starts no image.
      {"P5 2 1 255\n\x01\x0aP2 1 1 9\n2\n# a comment after it\nP4 1 1\n\x80\t"
       "P7\nWIDTH 1\nHEIGHT 1\nDEPTH 1\nMAXVAL 255\nENDHDR\nPP1 1 1 0\n",
       "120801"},
      // A picture of no samples whose header ends with CR: the LF after it
      // is whitespace between images.
      {"P4\r0 1\r\n\nP2 1 1 9 4\n", "-4"},
  };
  for (const auto& sequence : sequences) {
    SCOPED_TRACE(testing::PrintToString(sequence.bytes.substr(0, 24)));
    for (const Stream kind :
         {Stream::file, Stream::memory_stream, Stream::pipe_whole, Stream::pipe_in_pieces}) {
      SCOPED_TRACE(static_cast<int>(kind));
      StreamOf in(sequence.bytes, kind);
      ASSERT_NE(in.stream, nullptr);
      lumaro_result result;
      LUMARO_INIT(result);
      EXPECT_EQ(first_samples(in.stream, result), sequence.samples);
      EXPECT_EQ(result.status, LUMARO_EEMPTY) << result.message;
    }
    lumaro_result result;
    LUMARO_INIT(result);
    lumaro_image* image = nullptr;
    std::string samples;
    size_t at = 0;
    while (lumaro_read_memory(sequence.bytes.data() + at, sequence.bytes.size() - at, nullptr,
                              &image, &result) == LUMARO_OK) {
      samples += first_sample(*image);
      at += result.consumed;
      lumaro_image_free(image);
    }
    EXPECT_EQ(result.status, LUMARO_EEMPTY) << result.message;
    EXPECT_EQ(samples, sequence.samples);
    EXPECT_EQ(at, sequence.bytes.size());
  }
}

// A file that can seek is left at the next image for the next reader of
// its descriptor; a pipe's next image stays with the stream.
TEST(PublicApi, SequenceLeavesAFileAtTheNextImage) {
  const std::string two = "P5 1 1 255\n\x01\n\nP2 1 1 9 2\n";
  for (const Stream kind : {Stream::file, Stream::pipe_whole}) {
    StreamOf in(two, kind);
    ASSERT_NE(in.stream, nullptr);
    lumaro_image* image = nullptr;
    lumaro_result result;
    LUMARO_INIT(result);
    ASSERT_EQ(lumaro_read_file(in.stream, nullptr, &image, &result), LUMARO_OK);
    lumaro_image_free(image);
    EXPECT_EQ(result.note, LUMARO_NOTE_ANOTHER_IMAGE);
    if (kind == Stream::file) {
      EXPECT_EQ(result.left_after_image, 1);
      EXPECT_EQ(lseek(fileno(in.stream), 0, SEEK_CUR), 14);
    } else {
      EXPECT_EQ(result.left_after_image, 0);
      EXPECT_EQ(std::getc(in.stream), 'P');
      EXPECT_EQ(std::getc(in.stream), '2');
    }
  }
}

#ifdef F_SETPIPE_SZ
// A pipe is read no further than its image needs: what the reader did not
// take is still in the pipe, but for a buffer's worth stdio took to look
// past the image.
TEST(PublicApi, PipeIsReadNoFurtherThanItsImage) {
  std::string two = "P2 1 1 9\n5\n";
  const std::string second = raw_row(200000);
  two += second;
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  if (fcntl(ends[1], F_SETPIPE_SZ, 1 << 20) < static_cast<int>(two.size())) {
    close(ends[0]);
    close(ends[1]);
    GTEST_SKIP() << "a pipe cannot hold " << two.size() << " bytes here";
  }
  ASSERT_EQ(write(ends[1], two.data(), two.size()), static_cast<ssize_t>(two.size()));
  close(ends[1]);
  FILE* stream = fdopen(ends[0], "rb");
  ASSERT_NE(stream, nullptr);
  lumaro_image* image = nullptr;
  lumaro_result result;
  LUMARO_INIT(result);
  ASSERT_EQ(lumaro_read_file(stream, nullptr, &image, &result), LUMARO_OK) << result.message;
  lumaro_image_free(image);
  EXPECT_EQ(result.note, LUMARO_NOTE_ANOTHER_IMAGE);
  std::string left(two.size(), '\0');
  size_t in_pipe = 0;
  for (ssize_t got = 1; got > 0; in_pipe += static_cast<size_t>(got)) {
    got = read(ends[0], &left[in_pipe], left.size() - in_pipe);
    if (got < 0) got = 0;
  }
  EXPECT_GE(in_pipe, second.size() - 65536);
  std::fclose(stream);
}
#endif

// ungetc of a byte other than the one read is honoured, on every stream:
// the image starts with the byte pushed back.
TEST(PublicApi, UngetcOfAnotherByte) {
  const std::string bytes = std::string("X5 1 1 255\n\x07") + "P5 1 1 255\n\x08";
  for (const Stream kind : {Stream::file, Stream::memory_stream, Stream::pipe_whole}) {
    SCOPED_TRACE(static_cast<int>(kind));
    StreamOf in(bytes, kind);
    ASSERT_NE(in.stream, nullptr);
    ASSERT_EQ(std::getc(in.stream), 'X');
    ASSERT_EQ(std::ungetc('P', in.stream), 'P');
    lumaro_result result;
    LUMARO_INIT(result);
    EXPECT_EQ(first_samples(in.stream, result), "78");
    EXPECT_EQ(result.status, LUMARO_EEMPTY) << result.message;
  }
}

// A stream the caller has looked into through stdio (getc, ungetc) is read
// from where it stands: on a file, whose first image fills a whole stdio
// buffer and more, and on a pipe.
TEST(PublicApi, StreamPeekedThroughStdio) {
  std::string first = "P5 4082 1 255\n";  // 4,096 bytes in all
  first.append(4082, '\x01');
  ASSERT_EQ(first.size(), 4096u);
  const std::string both = first + "P5 1 1 255\n\x02";
  FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  std::fwrite(both.data(), 1, both.size(), file);
  std::rewind(file);
  int pipe_ends[2];
  ASSERT_EQ(pipe(pipe_ends), 0);
  ASSERT_EQ(write(pipe_ends[1], both.data(), both.size()), static_cast<ssize_t>(both.size()));
  close(pipe_ends[1]);
  FILE* piped = fdopen(pipe_ends[0], "rb");
  ASSERT_NE(piped, nullptr);
  for (FILE* stream : {file, piped}) {
    const int c = std::getc(stream);
    ASSERT_EQ(c, 'P');
    std::ungetc(c, stream);
    lumaro_image* image = nullptr;
    lumaro_result result;
    LUMARO_INIT(result);
    ASSERT_EQ(lumaro_read_file(stream, nullptr, &image, &result), LUMARO_OK) << result.message;
    EXPECT_EQ(image->width, 4082u);
    EXPECT_EQ(image->rows[0][4081], 1u);
    lumaro_image_free(image);
  }
  // Past a header read with fscanf, the seekable file's next image is read.
  unsigned width = 0, height = 0, maxval = 0;
  std::rewind(file);
  ASSERT_EQ(std::fseek(file, 4096, SEEK_SET), 0);
  ASSERT_EQ(std::fscanf(file, "P5 %u %u %u", &width, &height, &maxval), 3);
  std::fseek(file, 4096, SEEK_SET);
  lumaro_image* image = nullptr;
  ASSERT_EQ(lumaro_read_file(file, nullptr, &image, nullptr), LUMARO_OK);
  EXPECT_EQ(image->rows[0][0], 2u);
  lumaro_image_free(image);
  std::fclose(file);
  std::fclose(piped);
}

#if defined(__GLIBC__)
// A pipe's stream given back more than its buffer held before the byte read
// (glibc keeps what ungetc pushed back beyond it in a backup area): the
// pushed-back byte, then the rest of the buffer, then the pipe.
TEST(PublicApi, StreamGivenBackMoreThanItRead) {
  int pipe_ends[2];
  ASSERT_EQ(pipe(pipe_ends), 0);
  const std::string rest = "5 2 1 255\n\x07\x08";
  ASSERT_EQ(write(pipe_ends[1], rest.data(), rest.size()), static_cast<ssize_t>(rest.size()));
  FILE* const piped = fdopen(pipe_ends[0], "rb");
  ASSERT_NE(piped, nullptr);
  // The whole of what the pipe holds comes into the buffer; the '5' read
  // goes back where it was, and a 'P' before it.
  ASSERT_EQ(std::getc(piped), '5');
  ASSERT_EQ(std::ungetc('5', piped), '5');
  ASSERT_EQ(std::ungetc('P', piped), 'P');
  close(pipe_ends[1]);
  lumaro_image* image = nullptr;
  lumaro_result result;
  LUMARO_INIT(result);
  ASSERT_EQ(lumaro_read_file(piped, nullptr, &image, &result), LUMARO_OK) << result.message;
  EXPECT_EQ(image->width, 2u);
  EXPECT_EQ(image->rows[0][1], 8u);
  lumaro_image_free(image);
  std::fclose(piped);
}
#endif

// The header alone: the same refusals a read gives for what it shows, from
// memory and from a stream, which is left where it stood.
TEST(PublicApi, InfoReadsTheHeaderOnly) {
  lumaro_info info;
  LUMARO_INIT(info);
  lumaro_result result;
  LUMARO_INIT(result);
  // A header that promises more than is there: the header is all it reads.
  ASSERT_EQ(lumaro_info_memory("P5 3000 2000 255\n", 18, nullptr, &info, &result), LUMARO_OK)
      << result.message;
  EXPECT_EQ(info.width, 3000u);
  EXPECT_EQ(info.height, 2000u);
  EXPECT_EQ(info.maxval, 255u);
  EXPECT_EQ(info.form, LUMARO_FORM_PGM_RAW);
  const struct {
    std::string header;
    lumaro_form form;
    uint32_t maxval;
  } forms[] = {{"P1 2 2 ", LUMARO_FORM_PBM_PLAIN, 1},
               {"P2 2 2 9 ", LUMARO_FORM_PGM_PLAIN, 9},
               {"P4 2 2\n", LUMARO_FORM_PBM_RAW, 1},
               {"P7\nWIDTH 2\nHEIGHT 2\nDEPTH 1\nMAXVAL 7\nENDHDR\n", LUMARO_FORM_PAM, 7}};
  for (const auto& f : forms) {
    ASSERT_EQ(lumaro_info_memory(f.header.data(), f.header.size(), nullptr, &info, &result),
              LUMARO_OK)
        << f.header << result.message;
    EXPECT_EQ(info.form, f.form) << f.header;
    EXPECT_EQ(info.maxval, f.maxval) << f.header;
  }
  // A color header is refused, and described for a caller that makes it
  // gray: its depth, tuple type and where its raster starts.
  const struct {
    std::string header;
    lumaro_form form;
    uint32_t depth;
    const char* tuple_type;
  } colors[] = {
      {"P6 3 2 255\n", LUMARO_FORM_PPM_RAW, 3, ""},
      {"P3 3 2 # c\n 9", LUMARO_FORM_PPM_PLAIN, 3, ""},
      {"P7\nWIDTH 3\nHEIGHT 2\nDEPTH 2\nMAXVAL 9\nTUPLTYPE GRAYSCALE_ALPHA\nENDHDR\n",
       LUMARO_FORM_PAM, 2, "GRAYSCALE_ALPHA"},
      {"P7\nTUPLTYPE RGB \nWIDTH 3\nHEIGHT 2\nDEPTH 4\nTUPLTYPE  _ALPHA\nMAXVAL 9\nENDHDR\n",
       LUMARO_FORM_PAM, 4, "RGB _ALPHA"},
  };
  for (const auto& c : colors) {
    const std::string bytes = c.header + " raster";
    info = lumaro_info{};
    LUMARO_INIT(info);
    ASSERT_EQ(lumaro_info_memory(bytes.data(), bytes.size(), nullptr, &info, &result),
              LUMARO_ECOLOR)
        << c.header << result.message;
    EXPECT_EQ(info.form, c.form) << c.header;
    EXPECT_EQ(info.width, 3u) << c.header;
    EXPECT_EQ(info.height, 2u) << c.header;
    EXPECT_EQ(info.maxval, c.form == LUMARO_FORM_PPM_RAW ? 255u : 9u) << c.header;
    EXPECT_EQ(info.depth, c.depth) << c.header;
    EXPECT_STREQ(info.tuple_type, c.tuple_type) << c.header;
    EXPECT_EQ(info.header_size, c.header.size()) << c.header;
  }
  // The gray forms' depth is 1, a PAM's tuple type is kept, and from a
  // stream the raster's place is not said.
  ASSERT_EQ(lumaro_info_memory("P7\nWIDTH 1\nHEIGHT 1\nDEPTH 1\nMAXVAL 1\nTUPLTYPE BLACKANDWHITE\n"
                               "ENDHDR\n",
                               67, nullptr, &info, &result),
            LUMARO_OK)
      << result.message;
  EXPECT_EQ(info.depth, 1u);
  EXPECT_STREQ(info.tuple_type, "BLACKANDWHITE");
  EXPECT_EQ(info.header_size, 67u);
  const lumaro_limits narrow = limits(10, 0, 0);
  EXPECT_EQ(lumaro_info_memory("P5 11 1 255\n", 12, &narrow, &info, &result), LUMARO_ELIMIT);
  EXPECT_STREQ(result.message, "width 11 is above the limit of 10");
  EXPECT_EQ(info.width, 11u);  // the size that is refused, for the caller to say
  EXPECT_EQ(info.form, LUMARO_FORM_PGM_RAW);
  FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  std::fputs("P2 2 1 9 1 2\n", file);
  std::rewind(file);
  ASSERT_EQ(lumaro_info_file(file, nullptr, &info, &result), LUMARO_OK);
  EXPECT_EQ(info.width, 2u);
  EXPECT_EQ(info.depth, 1u);
  EXPECT_EQ(info.header_size, 0u);
  lumaro_image* image = nullptr;
  ASSERT_EQ(lumaro_read_file(file, nullptr, &image, &result), LUMARO_OK) << result.message;
  EXPECT_EQ(image->rows[0][1], 2u);
  lumaro_image_free(image);
  std::fclose(file);
}

#if defined(__SANITIZE_ADDRESS__)
#define LUMARO_TEST_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LUMARO_TEST_UNDER_ASAN 1
#endif
#endif

// Where the stream's read buffer cannot be had, the read says memory ran
// out, not that the stream failed. The address space is held to what the
// test uses already, in a child of its own.
TEST(PublicApiDeathTest, NoBufferIsOutOfMemory) {
#ifdef LUMARO_TEST_UNDER_ASAN
  GTEST_SKIP() << "AddressSanitizer needs more address space than the limit leaves";
#else
  FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  std::fputs("P5 1 1 255\n\x01", file);
  std::rewind(file);
  EXPECT_EXIT(
      {
        std::ifstream statm("/proc/self/statm");
        unsigned long pages = 0;
        statm >> pages;
        const rlim_t used = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
        rlimit tight;
        tight.rlim_cur = tight.rlim_max = used + 16384;
        setrlimit(RLIMIT_AS, &tight);
        lumaro_image* image = nullptr;
        lumaro_result result;
        LUMARO_INIT(result);
        const lumaro_status status = lumaro_read_file(file, nullptr, &image, &result);
        std::fprintf(stderr, "%s\n", result.message);
        _exit(status);
      },
      testing::ExitedWithCode(LUMARO_ENOMEM), "out of memory");
  std::fclose(file);
#endif
}

TEST(PublicApi, RefusesNullArguments) {
  lumaro_image* image = nullptr;
  lumaro_result result;
  LUMARO_INIT(result);
  EXPECT_EQ(lumaro_read_file(nullptr, nullptr, &image, &result), LUMARO_EINVAL);
  EXPECT_EQ(result.status, LUMARO_EINVAL);
  EXPECT_STREQ(result.message, "a null argument, or a struct whose size is not set");
  EXPECT_EQ(lumaro_read_memory("P5", 2, nullptr, nullptr, nullptr), LUMARO_EINVAL);
}

// Each call refuses each argument alone that is null, or a struct too small
// to hold its size, with the status in the result and no image; the same
// call with every argument good reads. The smallest sizes are taken: a
// result that holds its status, limits and info that hold their size.
TEST(PublicApi, EveryCallRefusesEachBadArgument) {
  static const char kBytes[] = "P5 1 1 255\n\x07";
  const size_t size = sizeof kBytes - 1;
  FILE* const file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  std::fwrite(kBytes, 1, size, file);
  struct Arguments {
    bool stream = true, data = true, image = true, info = true;
    size_t limits_size = sizeof(lumaro_limits), info_size = sizeof(lumaro_info);
  };
  enum Call { kReadFile, kReadMemory, kInfoFile, kInfoMemory };
  const auto call = [&](Call which, const Arguments& with, lumaro_result* result) {
    std::rewind(file);
    lumaro_limits limits;
    LUMARO_INIT(limits);
    limits.size = with.limits_size;
    lumaro_info info;
    LUMARO_INIT(info);
    info.size = with.info_size;
    // Anything but null: a refused read must leave it null.
    lumaro_image* image = reinterpret_cast<lumaro_image*>(&info);
    lumaro_image** const image_out = with.image ? &image : nullptr;
    FILE* const stream = with.stream ? file : nullptr;
    const void* const data = with.data ? kBytes : nullptr;
    lumaro_info* const info_out = with.info ? &info : nullptr;
    lumaro_status status = LUMARO_OK;
    switch (which) {
      case kReadFile: status = lumaro_read_file(stream, &limits, image_out, result); break;
      case kReadMemory: status = lumaro_read_memory(data, size, &limits, image_out, result); break;
      case kInfoFile: status = lumaro_info_file(stream, &limits, info_out, result); break;
      case kInfoMemory: status = lumaro_info_memory(data, size, &limits, info_out, result); break;
    }
    if (which == kReadFile || which == kReadMemory) {
      if (status == LUMARO_OK) {
        EXPECT_EQ(image->rows[0][0], 7u);
        lumaro_image_free(image);
      } else if (with.image) {
        EXPECT_EQ(image, nullptr) << "a refused read left an image";
      }
    } else if (status == LUMARO_OK && with.info_size == sizeof info) {
      EXPECT_EQ(info.width, 1u);
    }
    return status;
  };
  const auto stream_null = [] {
    Arguments a;
    a.stream = false;
    return a;
  }();
  const auto data_null = [] {
    Arguments a;
    a.data = false;
    return a;
  }();
  const auto image_null = [] {
    Arguments a;
    a.image = false;
    return a;
  }();
  const auto info_null = [] {
    Arguments a;
    a.info = false;
    return a;
  }();
  const auto limits_unset = [] {
    Arguments a;
    a.limits_size = sizeof(size_t) - 1;
    return a;
  }();
  const auto info_unset = [] {
    Arguments a;
    a.info_size = sizeof(size_t) - 1;
    return a;
  }();
  const struct {
    const char* name;
    Call which;
    Arguments bad;
  } cases[] = {
      {"read_file: stream", kReadFile, stream_null},
      {"read_file: image", kReadFile, image_null},
      {"read_file: limits' size", kReadFile, limits_unset},
      {"read_memory: data", kReadMemory, data_null},
      {"read_memory: image", kReadMemory, image_null},
      {"read_memory: limits' size", kReadMemory, limits_unset},
      {"info_file: stream", kInfoFile, stream_null},
      {"info_file: info", kInfoFile, info_null},
      {"info_file: limits' size", kInfoFile, limits_unset},
      {"info_file: info's size", kInfoFile, info_unset},
      {"info_memory: data", kInfoMemory, data_null},
      {"info_memory: info", kInfoMemory, info_null},
      {"info_memory: limits' size", kInfoMemory, limits_unset},
      {"info_memory: info's size", kInfoMemory, info_unset},
  };
  for (const auto& c : cases) {
    lumaro_result result;
    LUMARO_INIT(result);
    EXPECT_EQ(call(c.which, c.bad, &result), LUMARO_EINVAL) << c.name;
    EXPECT_EQ(result.status, LUMARO_EINVAL) << c.name;
    EXPECT_STREQ(result.message, lumaro_status_text(LUMARO_EINVAL)) << c.name;
    LUMARO_INIT(result);
    EXPECT_EQ(call(c.which, Arguments{}, &result), LUMARO_OK) << c.name << ": " << result.message;
    // The smallest sizes taken, and none: a result is optional.
    Arguments smallest;
    smallest.limits_size = smallest.info_size = sizeof(size_t);
    EXPECT_EQ(call(c.which, smallest, nullptr), LUMARO_OK) << c.name;
  }
  // A result that holds its status gets it, and nothing beyond; one that
  // does not is refused and left as it was.
  const size_t fits = offsetof(lumaro_result, status) + sizeof(lumaro_status);
  for (const size_t result_size : {fits, fits - 1}) {
    lumaro_result result;
    std::memset(&result, 0xA5, sizeof result);
    result.size = result_size;
    const lumaro_status status = call(kReadMemory, Arguments{}, &result);
    const auto* const bytes = reinterpret_cast<const unsigned char*>(&result);
    if (result_size == fits) {
      EXPECT_EQ(status, LUMARO_OK);
      EXPECT_EQ(result.status, LUMARO_OK);
    } else {
      EXPECT_EQ(status, LUMARO_EINVAL);
    }
    for (size_t at = result_size; at < sizeof result; ++at) {
      ASSERT_EQ(bytes[at], 0xA5) << "written at " << at << " of a result of " << result_size;
    }
  }
  std::fclose(file);
}

// A refusal shows bytes from the input as they are only where they are
// visible ASCII, '!' to '~': others show as a byte's number, or '?'.
TEST(PublicApi, RefusalsShowOnlyVisibleBytes) {
  const std::string pam = "P7\nWIDTH 1\nHEIGHT 1\nDEPTH 1\nMAXVAL 255\n";
  const std::string after_magic = "expected whitespace after the magic number, found ";
  const std::string not_pnm =
      "not a PBM, PGM or PAM image (magic number P1, P2, P4, P5 or P7): it starts with ";
  const std::pair<std::string, std::string> cases[] = {
      {"P5!", after_magic + "'!'"},
      {"P5~", after_magic + "'~'"},
      {"P5\x7f", after_magic + "byte 0x7f"},
      {"P5\x1f", after_magic + "byte 0x1f"},
      {pam + "TUPLTYPE a~\x7f!\x1f\x80 b\nENDHDR\n\x07",
       "PAM header: tuple type 'a~?!?? b' is not gray (GRAYSCALE or BLACKANDWHITE)"},
      {pam + "X~\x7f 3\nENDHDR\n\x07", "PAM header: unknown keyword 'X~?'"},
      {"!~ ~~", not_pnm + "0x21 0x7e 0x20 0x7e ('!~ ~')"},
      {"ab\x7f!", not_pnm + "0x61 0x62 0x7f 0x21"},
      {"ab\x1f!", not_pnm + "0x61 0x62 0x1f 0x21"},
  };
  for (const auto& [bytes, message] : cases) {
    const Read read = read_memory(bytes);
    EXPECT_NE(read.status, LUMARO_OK) << bytes;
    EXPECT_EQ(read.result.message, message) << bytes;
  }
}

// The enums' values are the header's numbers, which a caller through ctypes
// writes out; a result or info cleared by LUMARO_INIT holds the first of
// each, and each note has its text, the first and any other value none.
TEST(PublicApi, EnumsHaveTheirWrittenValues) {
  const std::pair<int, int> values[] = {
      {LUMARO_OK, 0},
      {LUMARO_EINVAL, 1},
      {LUMARO_ENOMEM, 2},
      {LUMARO_EREAD, 3},
      {LUMARO_EEMPTY, 4},
      {LUMARO_ETRUNCATED, 5},
      {LUMARO_ENOTPNM, 6},
      {LUMARO_EOTHERKIND, 7},
      {LUMARO_ECOMPRESSED, 8},
      {LUMARO_ECOLOR, 9},
      {LUMARO_EHEADER, 10},
      {LUMARO_ESAMPLE, 11},
      {LUMARO_ELIMIT, 12},
      {LUMARO_NOTE_NONE, 0},
      {LUMARO_NOTE_TRAILING_DATA, 1},
      {LUMARO_NOTE_ANOTHER_IMAGE, 2},
      {LUMARO_NOTE_CRLF_HEADER, 3},
      {LUMARO_FORM_NONE, 0},
      {LUMARO_FORM_PBM_PLAIN, 1},
      {LUMARO_FORM_PGM_PLAIN, 2},
      {LUMARO_FORM_PBM_RAW, 3},
      {LUMARO_FORM_PGM_RAW, 4},
      {LUMARO_FORM_PAM, 5},
      {LUMARO_FORM_PPM_PLAIN, 6},
      {LUMARO_FORM_PPM_RAW, 7},
  };
  for (const auto& [value, written] : values) EXPECT_EQ(value, written);
  // What a refused header leaves, and an image with nothing after it.
  lumaro_info info;
  LUMARO_INIT(info);
  info.form = LUMARO_FORM_PAM;
  info.depth = 1;
  EXPECT_EQ(lumaro_info_memory("P6 1 1 0\n", 9, nullptr, &info, nullptr), LUMARO_EHEADER);
  EXPECT_EQ(info.form, 0);
  EXPECT_EQ(info.depth, 0u);
  const Read clean = read_memory("P5 1 1 255\n\x07");
  EXPECT_EQ(clean.result.note, 0);
  lumaro_image_free(clean.image);
  const std::pair<int, std::string> notes[] = {
      {-1, ""},
      {LUMARO_NOTE_NONE, ""},
      {LUMARO_NOTE_TRAILING_DATA, "data after the image is ignored"},
      {LUMARO_NOTE_ANOTHER_IMAGE, "another image follows"},
      {LUMARO_NOTE_CRLF_HEADER,
       "the header seems to end with CR LF, as a text-mode writer makes "
       "it: the picture is likely shifted by a byte"},
      {LUMARO_NOTE_CRLF_HEADER + 1, ""},
  };
  for (const auto& [note, text] : notes) EXPECT_EQ(lumaro_note_text(note), text) << note;
}

// Every status has words of its own, and a value outside the enum has some.
TEST(PublicApi, EveryStatusHasItsText) {
  std::set<std::string> texts;
  for (int status = LUMARO_OK; status <= LUMARO_ELIMIT; ++status) {
    const char* const text = lumaro_status_text(status);
    ASSERT_NE(text, nullptr) << status;
    texts.insert(text);
  }
  EXPECT_EQ(texts.size(), size_t{LUMARO_ELIMIT} + 1);
  for (const int other : {LUMARO_ELIMIT + 1, -2, INT_MAX, INT_MIN}) {
    EXPECT_STREQ(lumaro_status_text(other), "unknown status");
  }
}

TEST(PublicApi, VersionIsTheHeaders) {
  EXPECT_EQ(lumaro_version(), LUMARO_VERSION);
  EXPECT_STREQ(lumaro_version_string(), LUMARO_VERSION_STRING);
  EXPECT_EQ(std::to_string(LUMARO_VERSION_MAJOR) + "." + std::to_string(LUMARO_VERSION_MINOR) +
                "." + std::to_string(LUMARO_VERSION_PATCH),
            LUMARO_VERSION_STRING);
  // The running library's number, read as the header documents it (minor
  // and patch two decimal places each), spells its text.
  const int number = lumaro_version();
  EXPECT_EQ(std::to_string(number / 10000) + "." + std::to_string(number / 100 % 100) + "." +
                std::to_string(number % 100),
            lumaro_version_string());
  EXPECT_STREQ(lumaro_status_text(LUMARO_ENOMEM), "out of memory");
}

}  // namespace
