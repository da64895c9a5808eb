// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#if defined(__unix__)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "hints.h"
#include "lumaro_cli.h"
#include "program_identity.h"
#include "quoting.h"
#include "reports.h"
#include "standard_streams.h"

namespace {

TEST(Library, MaxvalToBits) {
  const std::pair<uint32_t, int> cases[] = {
      {0, 0},  {1, 1},   {2, 2},   {3, 2},   {4, 3},   {7, 3},      {8, 4},      {15, 4},
      {16, 5}, {127, 7}, {128, 8}, {255, 8}, {256, 9}, {65535, 16}, {65536, 17}, {UINT32_MAX, 32}};
  for (const auto& [maxval, bits] : cases) EXPECT_EQ(pm_maxvaltobits(maxval), bits) << maxval;
}

TEST(Library, BitsToMaxval) {
  const std::pair<int, uint32_t> cases[] = {{1, 1},   {2, 3},      {4, 15},
                                            {8, 255}, {16, 65535}, {32, UINT32_MAX}};
  for (const auto& [bits, maxval] : cases) EXPECT_EQ(pm_bitstomaxval(bits), maxval) << bits;
}

// pgm_init on a copy of the given arguments; what is left of them. `then`
// runs while the vector is still alive, as main's is to the end.
std::vector<std::string> init(std::vector<std::string> args, void (*then)() = nullptr) {
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  int argc = static_cast<int>(args.size());
  pgm_init(&argc, argv.data());
  EXPECT_EQ(argv[static_cast<size_t>(argc)], nullptr);
  if (then != nullptr) then();
  return std::vector<std::string>(argv.begin(), argv.begin() + argc);
}

TEST(Library, InitTakesOnlyItsOwnOptions) {
  using Args = std::vector<std::string>;
  EXPECT_EQ(init({"/usr/bin/grayface", "a.pgm"}), (Args{"/usr/bin/grayface", "a.pgm"}));
  EXPECT_EQ(init({"grayface"}), (Args{"grayface"}));
  EXPECT_EQ(init({"grayface", "-"}), (Args{"grayface", "-"}));
  EXPECT_EQ(init({"grayface", "--", "-x.pgm"}), (Args{"grayface", "-x.pgm"}));
  EXPECT_EQ(init({"grayface", "a.pgm", "--", "--", "-h"}), (Args{"grayface", "a.pgm", "--", "-h"}));
}

#if defined(__unix__)
// A file of the given text in a scratch folder, removed with the folder.
class ScratchFiles : public testing::Test {
 protected:
  void SetUp() override {
    char folder[] = "/tmp/lumaro-test-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    folder_ = folder;
  }
  void TearDown() override {
    for (const std::string& path : made_) std::remove(path.c_str());
    rmdir(folder_.c_str());
  }
  std::string file(const std::string& name, const std::string& text) {
    std::string path = folder_ + "/" + name;
    FILE* out = std::fopen(path.c_str(), "wb");
    EXPECT_NE(out, nullptr);
    std::fwrite(text.data(), 1, text.size(), out);
    std::fclose(out);
    made_.push_back(path);
    return path;
  }
  std::string folder_;
  std::vector<std::string> made_;
};

TEST_F(ScratchFiles, CloseClosesFilesAndLeavesStandardInputOpen) {
  FILE* file = pm_openr(this->file("a.pgm", "P5 1 1 255\n\x01").c_str());
  ASSERT_NE(file, nullptr);
  const int descriptor = fileno(file);
  pm_close(file);
  EXPECT_EQ(fcntl(descriptor, F_GETFD), -1) << "the file was left open";

  FILE* const real_stdin = stdin;
  stdin = std::tmpfile();
  ASSERT_NE(stdin, nullptr);
  const int input = fileno(stdin);
  EXPECT_EQ(pm_openr("-"), stdin);
  pm_close(stdin);
  EXPECT_NE(fcntl(input, F_GETFD), -1) << "standard input was closed";
  std::fclose(stdin);
  stdin = real_stdin;
}

// Reports name the stream's own file, also when a closed stream's memory
// serves the next one.
TEST_F(ScratchFiles, EachStreamIsNamedByItsOwnFile) {
  const std::string a = file("a.pgm", "P5 1 1 255\n\x01");
  const std::string b = file("b.pgm", "P5 1 1 255\n\x02");
  for (const std::string& path : {a, b}) {
    FILE* stream = pm_openr(path.c_str());
    int cols = 0, rows = 0;
    uint32_t maxval = 0;
    uint32_t** const rows_read = pgm_readpgm(stream, &cols, &rows, &maxval);
    ASSERT_NE(rows_read, nullptr);
    pm_close(stream);
    EXPECT_EQ(lumaro::input_name(), lumaro::quoted(path));
    pgm_freearray(rows_read);
  }
}

// The reader says what a refused picture is; the advice after it is the
// program's, and a program that registered no command gets the advice alone.
// Tests that end the process are a death-test suite of their own, which
// runs first, and which a build whose emulator cannot fork (qemu-user) leaves out.
using ScratchFilesDeathTest = ScratchFiles;

// The command the program's help gives for other pictures, as a regular
// expression, with IMAGE and OUTPUT in it made the patterns given.
std::string hint_pattern(const std::string& image, const std::string& output) {
  grayface_speak_for_itself();
  const std::string about = grayface_identity.about;
  const std::string intro = "graymaps first:\n  ";
  const size_t at = about.find(intro);
  EXPECT_NE(at, std::string::npos) << about;
  const std::string route = about.substr(at + intro.size());
  std::string pattern;
  for (size_t i = 0; i < route.size() && route[i] != '\n';) {
    if (route.compare(i, 5, "IMAGE") == 0) {
      pattern += image;
      i += 5;
    } else if (route.compare(i, 6, "OUTPUT") == 0) {
      pattern += output;
      i += 6;
    } else {
      if (std::strchr("\\^$.|?*+()[]{}", route[i]) != nullptr) pattern += '\\';
      pattern += route[i++];
    }
  }
  return pattern;
}

TEST_F(ScratchFilesDeathTest, RefusalOfAnotherKindCarriesTheProgramsCommand) {
  const std::string png = file("rose.png", "\x89PNG\r\n\x1a\n");
  const std::string ppm = file("rose.ppm", "P6 1 1 255\nabc");
  const auto read = [](const std::string& path, bool advised) {
    lumaro_set_program(advised ? &grayface_identity : nullptr,
                       advised ? &grayface_advice : nullptr);
    FILE* stream = pm_openr(path.c_str());
    int cols = 0, rows = 0;
    uint32_t maxval = 0;
    pgm_readpgm(stream, &cols, &rows, &maxval);
  };
  // The program's command, with the file's own name and its output's.
  const auto command = [](const std::string& name, const std::string& stem) {
    return hint_pattern("'[^']*" + name + "'", "'[^']*" + stem + ".fs'");
  };
  EXPECT_EXIT(read(png, true), testing::ExitedWithCode(1),
              "^grayface: '[^']*rose.png': a PNG image, not a PBM, PGM or PAM graymap: convert "
              "it to PGM first, e.g. " +
                  command("rose.png", "rose") + "\n$");
  EXPECT_EXIT(read(ppm, true), testing::ExitedWithCode(1),
              "^grayface: '[^']*rose.ppm': a color image \\(raw PPM, P6\\): write it as PGM "
              "instead, e.g. " +
                  command("rose.ppm", "rose") + "\n$");
  // Compressed data is unpacked on the fly, with the file's own name, into
  // an output that is made new, and removed only when made.
  const std::string gz = file("rose.pgm.gz", "\x1f\x8b\x08");
  EXPECT_EXIT(read(gz, true), testing::ExitedWithCode(1),
              "^grayface: '([^']*rose.pgm.gz)': gzip-compressed data, not a PBM, PGM or PAM "
              "image: unpack it on the fly, e.g. \\(set -C; : > '[^']*rose.fs'\\) && \\{ gzip "
              "-dc < '[^']*rose.pgm.gz' \\| grayface > '[^']*rose.fs' \\|\\| \\{ rm -f "
              "'[^']*rose.fs'; false; \\}; \\}\n$");
  // The output is named after the last part of the path alone: a folder's
  // dot is no extension.
  ASSERT_EQ(mkdir((folder_ + "/photos.2024").c_str(), 0700), 0);
  const std::string dotted = file("photos.2024/face", "\x1f\x8b\x08");
  EXPECT_EXIT(read(dotted, true), testing::ExitedWithCode(1),
              "> '[^']*/photos\\.2024/face\\.fs' \\|\\|");
  std::remove(dotted.c_str());
  made_.pop_back();
  rmdir((folder_ + "/photos.2024").c_str());
  // Also a name whose quoted form starts with an escape, not a quote.
  file("'rose.gz", "\x1f\x8b\x08");
  EXPECT_EXIT(
      {
        ASSERT_EQ(chdir(folder_.c_str()), 0);
        read("'rose.gz", true);
      },
      testing::ExitedWithCode(1),
      "e.g. \\(set -C; : > \\\\''rose.fs'\\) && \\{ gzip -dc < \\\\''rose.gz' \\| grayface > "
      "\\\\''rose.fs' \\|\\| \\{ rm -f \\\\''rose.fs'");
  // Bytes of no kind known: the command all the same, in case it is a picture.
  const std::string text = file("notes.txt", "hello");
  EXPECT_EXIT(read(text, true), testing::ExitedWithCode(1),
              "^grayface: '[^']*notes.txt': not a PBM, PGM or PAM image \\(magic number P1, P2, "
              "P4, P5 or P7\\): it starts with 0x68 0x65 0x6c 0x6c \\('hell'\\); if it is a "
              "picture, convert it to PGM first, e.g. " +
                  command("notes.txt", "notes") + "\n$");
  // A name that starts with '-' reaches the command by redirection alone;
  // its output's, which rm is given too, is ./-name, never an option.
  file("-rose.png", "\x89PNG\r\n\x1a\n");
  EXPECT_EXIT(
      {
        ASSERT_EQ(chdir(folder_.c_str()), 0);
        read("-rose.png", true);
      },
      testing::ExitedWithCode(1), "e.g. " + hint_pattern("'-rose.png'", "'./-rose.fs'") + "\n$");
  // A name too long to show in every place a command has it whole is left
  // to fill in, and the hint says so.
  std::string deep = folder_;
  for (const char part : {'a', 'b'}) {
    deep += "/" + std::string(250, part);
    ASSERT_EQ(mkdir(deep.c_str(), 0700), 0);
  }
  const std::string long_name =
      file(deep.substr(folder_.size() + 1) + "/rose.png", "\x89PNG\r\n\x1a\n");
  EXPECT_EXIT(read(long_name, true), testing::ExitedWithCode(1),
              "e.g. " + hint_pattern("IMAGE", "OUTPUT") +
                  " \\(the file's name is too long to paste: it goes in place of IMAGE by "
                  "hand\\)\n$");
  std::remove(long_name.c_str());
  made_.pop_back();
  rmdir(deep.c_str());
  rmdir(deep.substr(0, deep.size() - 251).c_str());
  // A name whose only dot starts it has no extension: the suffix is added.
  const std::string hidden = file(".rose", "\x89PNG\r\n\x1a\n");
  EXPECT_EXIT(read(hidden, true), testing::ExitedWithCode(1), "> '[^']*/\\.rose\\.fs' \\|\\|");
  // Without the program's advice, the reader's words alone.
  EXPECT_EXIT(read(png, false), testing::ExitedWithCode(1),
              "^lumaro: '[^']*rose.png': a PNG image, not a PBM, PGM or PAM graymap\n$");
  // FaceSaver text is the program's to recognise.
  const std::string face = file("face.fs", "FirstName: \nLastName: \n");
  EXPECT_EXIT(read(face, true), testing::ExitedWithCode(1),
              "^grayface: '[^']*face.fs': FaceSaver text, not a graymap: it is converted "
              "already\n$");
  EXPECT_EXIT(read(face, false), testing::ExitedWithCode(1),
              "^lumaro: '[^']*face.fs': not a PBM, PGM or PAM image \\(magic number");
}
#endif

// pm_usage names an operand only when there are more than the program takes.
TEST(LibraryDeathTest, UsageNamesOnlyAnExtraOperand) {
  const auto usage_after = [](std::vector<std::string> args) {
    grayface_speak_for_itself();
    init(std::move(args), [] { pm_usage(grayface_identity.synopsis); });
  };
  const std::string usage = "usage: grayface \\[pgmfile\\]\nTry 'grayface --help'";
  EXPECT_EXIT(usage_after({"grayface", "a.pgm"}), testing::ExitedWithCode(1), "^" + usage);
  EXPECT_EXIT(usage_after({"grayface", "a.pgm", "b.pgm"}), testing::ExitedWithCode(1),
              "^grayface: extra operand 'b.pgm'\nusage: grayface");
}

// A name too long to show whole is shown cut, with its length.
TEST(Library, QuotesALongNameCut) {
  const std::string name(lumaro::kMaxQuotedBytes + 904, 'a');
  EXPECT_EQ(lumaro::quoted(name, lumaro::Charset::ascii),
            "'" + std::string(lumaro::kMaxQuotedBytes, 'a') + "'... (5000 bytes)");
  EXPECT_EQ(lumaro::quoted(name.substr(0, lumaro::kMaxQuotedBytes), lumaro::Charset::ascii),
            "'" + std::string(lumaro::kMaxQuotedBytes, 'a') + "'");
}

// Characters that show as nothing, or change the direction of what follows,
// are escaped on a UTF-8 terminal too: format characters, invisible
// letters, bidirectional marks, unassigned and private code points.
TEST(Library, QuotesEscapeWhatReadsAsNothing) {
  const char* const unseen[] = {
      "\xe2\x81\xa0",      // U+2060 word joiner
      "\xef\xbb\xbf",      // U+FEFF byte order mark
      "\xc2\xad",          // U+00AD soft hyphen
      "\xe1\x85\x9f",      // U+115F Hangul choseong filler
      "\xe3\x85\xa4",      // U+3164 Hangul filler
      "\xf3\xa0\x81\x81",  // U+E0041 tag latin capital letter A
      "\xe2\x80\x8e",      // U+200E left-to-right mark
      "\xe2\x80\x8f",      // U+200F right-to-left mark
      "\xd8\x9c",          // U+061C Arabic letter mark
      "\xe2\x81\xa5",      // U+2065, unassigned
      "\xee\x80\x80",      // U+E000, private use
  };
  for (const char* text : unseen) {
    EXPECT_EQ(lumaro::quoted(text, lumaro::Charset::utf8),
              lumaro::quoted(text, lumaro::Charset::ascii))
        << text;
  }
}

TEST(Library, QuotesNamesOnOneLineAndHarmless) {
  // What a UTF-8 terminal shows, then an 8-bit one, where every byte above
  // ASCII is escaped: there 0x80-0x9F are C1 controls (0x9B is CSI).
  struct Case {
    std::string text, on_utf8, on_ascii;
  };
  const Case cases[] = {
      {"face.pgm", "'face.pgm'", "'face.pgm'"},
      {"my face.pgm", "'my face.pgm'", "'my face.pgm'"},
      {"it's.pgm", "'it'\\''s.pgm'", "'it'\\''s.pgm'"},
      {"a\nb.pgm", "'a'$'\\n''b.pgm'", "'a'$'\\n''b.pgm'"},
      {"\t", "$'\\t'", "$'\\t'"},
      {"\a\r", "$'\\a'$'\\r'", "$'\\a'$'\\r'"},  // the first and last named escapes
      {"\x1b[31mred", "$'\\033''[31mred'", "$'\\033''[31mred'"},
      {"del\x7f", "'del'$'\\177'", "'del'$'\\177'"},
      {"caf\xc3\xa9.pgm", "'caf\xc3\xa9.pgm'", "'caf'$'\\303'$'\\251''.pgm'"},
      {"\x9b"
       "2J",
       "$'\\233''2J'", "$'\\233''2J'"},
      {"\xc2\x9b"  // U+009B, a C1 control (CSI)
       "2J",
       "$'\\302'$'\\233''2J'", "$'\\302'$'\\233''2J'"},
      {"\xc2\xa0", "'\xc2\xa0'", "$'\\302'$'\\240'"},        // U+00A0, past the C1 range
      {"\xc0\xaf", "$'\\300'$'\\257'", "$'\\300'$'\\257'"},  // an overlong form
      // The edges of each range of lead bytes and of continuation bytes.
      {"\xc3\xbf", "'\xc3\xbf'", "$'\\303'$'\\277'"},        // U+00FF: 0xBF continues
      {"\xc3\x7f", "$'\\303'$'\\177'", "$'\\303'$'\\177'"},  // DEL does not
      {"\xe4\xb8\x7f", "$'\\344'$'\\270'$'\\177'",
       "$'\\344'$'\\270'$'\\177'"},                    // nor as a last byte
      {"\xdf\xbf", "'\xdf\xbf'", "$'\\337'$'\\277'"},  // U+07FF, the last of two bytes
      {"\xef\xbf\xbd", "'\xef\xbf\xbd'", "$'\\357'$'\\277'$'\\275'"},  // U+FFFD, of three
      {"\xf0\x90\x80\x80", "'\xf0\x90\x80\x80'",                       // U+10000, the first of four
       "$'\\360'$'\\220'$'\\200'$'\\200'"},
      {"\xf0\x8f\xbf\xbf", "$'\\360'$'\\217'$'\\277'$'\\277'",  // its overlong form
       "$'\\360'$'\\217'$'\\277'$'\\277'"},
      {"\xe0\x9f\xbf", "$'\\340'$'\\237'$'\\277'", "$'\\340'$'\\237'$'\\277'"},
      {"\xe0\xa0\x80", "'\xe0\xa0\x80'", "$'\\340'$'\\240'$'\\200'"},  // U+0800, past the overlong
      {"\xed\xa0\x80", "$'\\355'$'\\240'$'\\200'", "$'\\355'$'\\240'$'\\200'"},  // a surrogate
      {"\xed\x9f\xbb", "'\xed\x9f\xbb'", "$'\\355'$'\\237'$'\\273'"},  // U+D7FB, below them
      {"\xf0\x9f\x99\x82!", "'\xf0\x9f\x99\x82!'", "$'\\360'$'\\237'$'\\231'$'\\202''!'"},
      {"\xf4\x8f\xbf\xbf", "$'\\364'$'\\217'$'\\277'$'\\277'",  // U+10FFFF, the last, unassigned
       "$'\\364'$'\\217'$'\\277'$'\\277'"},
      {"\xf4\x90\x80\x80", "$'\\364'$'\\220'$'\\200'$'\\200'", "$'\\364'$'\\220'$'\\200'$'\\200'"},
      // Bytes 0xF5 to 0xFF lead no character at all.
      {"\xf5\x80\x80\x80", "$'\\365'$'\\200'$'\\200'$'\\200'", "$'\\365'$'\\200'$'\\200'$'\\200'"},
      {"\xff\x80\x80\x80", "$'\\377'$'\\200'$'\\200'$'\\200'", "$'\\377'$'\\200'$'\\200'$'\\200'"},
      {"cut\xe2\x82", "'cut'$'\\342'$'\\202'", "'cut'$'\\342'$'\\202'"},
      // Line and paragraph separators, bidirectional overrides and isolates.
      {"a\xe2\x80\xa8z", "'a'$'\\342'$'\\200'$'\\250''z'", "'a'$'\\342'$'\\200'$'\\250''z'"},
      {"a\xe2\x80\xa9z", "'a'$'\\342'$'\\200'$'\\251''z'", "'a'$'\\342'$'\\200'$'\\251''z'"},
      {"\xe2\x80\xaegpj.exe", "$'\\342'$'\\200'$'\\256''gpj.exe'",
       "$'\\342'$'\\200'$'\\256''gpj.exe'"},
      {"\xe2\x81\xa6x\xe2\x81\xa9", "$'\\342'$'\\201'$'\\246''x'$'\\342'$'\\201'$'\\251'",
       "$'\\342'$'\\201'$'\\246''x'$'\\342'$'\\201'$'\\251'"},
      // Their neighbours U+2027 and U+202F are ordinary characters.
      {"\xe2\x80\xa7\xe2\x80\xaf", "'\xe2\x80\xa7\xe2\x80\xaf'",
       "$'\\342'$'\\200'$'\\247'$'\\342'$'\\200'$'\\257'"},
      // An invisible character makes a name look like another: U+200B.
      {"face\xe2\x80\x8b.pgm", "'face'$'\\342'$'\\200'$'\\213''.pgm'",
       "'face'$'\\342'$'\\200'$'\\213''.pgm'"},
      {"", "''", "''"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(lumaro::quoted(c.text, lumaro::Charset::utf8), c.on_utf8) << c.on_utf8;
    EXPECT_EQ(lumaro::quoted(c.text, lumaro::Charset::ascii), c.on_ascii) << c.on_ascii;
  }
}

#if defined(__GLIBC__)
// A stream whose writes fail as a full disk does.
ssize_t fail_always(void*, const char*, size_t) {
  errno = ENOSPC;
  return -1;
}

// The exit's check reports the reason the program recorded for the first
// failed write, not a later one, and not what errno holds by then.
TEST(Library, OutputFailureKeepsTheFirstReason) {
  FILE* stream =
      fopencookie(nullptr, "w", cookie_io_functions_t{nullptr, fail_always, nullptr, nullptr});
  ASSERT_NE(stream, nullptr);
  static char buffer[64];
  std::setvbuf(stream, buffer, _IOFBF, sizeof buffer);
  FILE* const real_stdout = stdout;
  stdout = stream;
  for (int i = 0; i < 1000; ++i) std::fputc('x', stdout);
  pm_writeerror(ENOSPC);
  pm_writeerror(EPIPE);
  errno = EINTR;
  const int reason = lumaro::close_standard_output();
  stdout = real_stdout;
  std::fclose(stream);
  EXPECT_EQ(reason, ENOSPC) << std::strerror(reason);
}

// A flush that fails is reported by the exit's check even where the
// stream's error flag does not show it: glibc's fflush of a stream that
// has read ahead, whose descriptor is gone, fails (EBADF) with no flag set.
TEST(Library, OutputFlushFailureUnflagged) {
  FILE* stream = std::tmpfile();
  ASSERT_NE(stream, nullptr);
  std::fputs("abc", stream);
  std::rewind(stream);
  ASSERT_EQ(std::getc(stream), 'a');
  close(fileno(stream));
  FILE* const real_stdout = stdout;
  stdout = stream;
  const bool flagged = std::ferror(stdout) != 0;
  // The stream is closed by the check.
  const int reason = lumaro::close_standard_output();
  stdout = real_stdout;
  EXPECT_FALSE(flagged);
  EXPECT_EQ(reason, EBADF) << std::strerror(reason);
}
#endif

}  // namespace
