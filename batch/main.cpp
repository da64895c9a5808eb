// SPDX-License-Identifier: MIT
// grayface-batch: every picture under the files and folders given, made
// FaceSaver text by grayface, the program beside it.
//
// grayface is run as a child, once a picture, rather than its conversion
// linked in: its outputs and its refusals are then grayface's own, byte for
// byte; the command-line kit it is built on ends the process on a refusal
// and serves one thread; and a picture that crashes the reader ends one
// child, not the batch. Other pictures go through the hints' ImageMagick
// route (picture_route.h) into grayface, given the picture on standard
// input.
//
// The whole plan is made first: every file found is given an action or a
// reason it is skipped, before any output is written.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <clocale>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "files.h"
#include "graymap_route.h"
#include "lumaro.h"
#include "picture_route.h"
#include "quoting.h"

#ifndef GRAYFACE_VERSION
#error "the build defines GRAYFACE_VERSION"
#endif

namespace {

constexpr const char* kName = "grayface-batch";
constexpr const char* kSynopsis = "[-n] [-f] [-j N] [-o FOLDER] [--hidden] FILE|FOLDER...";
// What separates a path's folders.
#ifdef _WIN32
constexpr const char* kSeparators = "/\\";
#else
constexpr const char* kSeparators = "/";
#endif

// Where --help sends the reader.
#ifdef _WIN32
#define GRAYFACE_BATCH_MORE "README.txt beside grayface-batch.exe says more."
#else
#define GRAYFACE_BATCH_MORE "The manual, grayface-batch(1), says more."
#endif

// Exit statuses, as the manual lists them.
constexpr int kAllConverted = 0;
constexpr int kSomeNotConverted = 1;
constexpr int kUsage = 2;

struct Options {
  bool dry_run = false;
  bool force = false;
  bool hidden = false;
  unsigned jobs = 0;
  std::string output;
  std::vector<std::string> operands;
};

enum class Action { grayface, route, skip, fail };
enum class Outcome { pending, converted, failed };

struct Entry {
  std::string path;  // as given to the children and shown
  Action action = Action::skip;
  std::string why;  // a skip's or an early failure's reason
  size_t out_root = 0;
  std::vector<std::string> out_parts;  // folders under the output root
  std::string out_name;
  bool replaces = false;
  bool in_the_way = false;  // a picture skipped for its output
  Outcome outcome = Outcome::pending;
  std::string reason;  // a failure's
};

std::string shown(std::string_view text) { return lumaro::quoted(text); }

[[noreturn]] void usage_error(const std::string& message) {
  std::fprintf(stderr, "%s: %s\nusage: %s %s\nTry '%s --help' for more information.\n", kName,
               message.c_str(), kName, kSynopsis, kName);
  std::exit(kUsage);
}

void print_help() {
  std::printf(
      "usage: %s %s\n"
      "Convert every picture under the files and folders given to FaceSaver text,\n"
      "NAME.fs beside each NAME.ext, by grayface; pictures other than 8-bit graymaps\n"
      "through ImageMagick first, as grayface's hints do. An existing output is left\n"
      "alone and reported; nothing is written through a symbolic link.\n"
      "\n"
      "  -o, --output=FOLDER  write the outputs under FOLDER, in the input's tree\n"
      "  -f, --force          replace an existing output file (never a link)\n"
      "  -j, --jobs=N         convert N at once (default: every processor)\n"
      "  -n, --dry-run        list what would be done, and do nothing\n"
      "      --hidden         take hidden files and folders too\n"
      "  -h, --help           show this help and exit\n"
      "      --version        show the version and exit\n"
      "\n"
      "Exit status: 0 when every picture was converted, 1 when some were not, 2 for\n"
      "a mistake in the command. " GRAYFACE_BATCH_MORE "\n",
      kName, kSynopsis);
}

void print_version() {
  std::printf(
      "%s %s\n"
      "Copyright (C) 2026 The grayface developers\n"
      "License MIT: <https://opensource.org/licenses/MIT>\n"
      "This is free software: you are free to change and redistribute it.\n"
      "There is NO WARRANTY, to the extent permitted by law.\n",
      kName, GRAYFACE_VERSION);
}

// Help and version text that could not be written is a failure.
[[noreturn]] void exit_after_output() {
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fprintf(stderr, "%s: standard output: %s\n", kName, std::strerror(errno));
    std::exit(kSomeNotConverted);
  }
  std::exit(0);
}

unsigned parse_jobs(const std::string& text) {
  char* end = nullptr;
  errno = 0;
  const unsigned long value = std::strtoul(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || errno != 0 || value == 0 || value > 1024 || text[0] == '-' ||
      text[0] == '+') {
    usage_error("-j takes a number of jobs from 1 to 1024, not " + shown(text));
  }
  return static_cast<unsigned>(value);
}

Options parse(int argc, char* argv[]) {
  Options options;
  bool options_end = false;
  const std::vector<std::pair<std::string, char>> long_options = {
      {"--dry-run", 'n'}, {"--force", 'f'}, {"--jobs", 'j'},   {"--output", 'o'},
      {"--hidden", 'H'},  {"--help", 'h'},  {"--version", 'V'}};
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (options_end || arg.size() < 2 || arg[0] != '-') {
      options.operands.push_back(arg);
      continue;
    }
    if (arg == "--") {
      options_end = true;
      continue;
    }
    std::vector<std::pair<char, std::string>> given;  // option, value if attached
    std::vector<bool> attached;
    if (arg.substr(0, 2) == "--") {
      const size_t equals = arg.find('=');
      const std::string name = arg.substr(0, equals);
      char letter = 0;
      for (const auto& option : long_options) {
        // A long option may be shortened to any prefix that names only one.
        if (option.first.compare(0, name.size(), name) == 0) {
          if (letter != 0 && option.first != name) usage_error("ambiguous option " + shown(arg));
          letter = option.second;
          if (option.first == name) break;
        }
      }
      if (letter == 0) usage_error("unknown option " + shown(arg));
      const bool takes_value = letter == 'j' || letter == 'o';
      if (equals != std::string::npos && !takes_value) usage_error(shown(name) + " takes no value");
      given.emplace_back(letter, equals != std::string::npos ? arg.substr(equals + 1) : "");
      attached.push_back(equals != std::string::npos);
    } else {
      for (size_t at = 1; at < arg.size(); ++at) {
        const char letter = arg[at];
        if (std::string_view("nfjoh").find(letter) == std::string_view::npos)
          usage_error("unknown option " + shown(std::string("-") + letter));
        if (letter == 'j' || letter == 'o') {
          given.emplace_back(letter, arg.substr(at + 1));
          attached.push_back(at + 1 < arg.size());
          break;
        }
        given.emplace_back(letter, "");
        attached.push_back(false);
      }
    }
    for (size_t k = 0; k < given.size(); ++k) {
      std::string value = given[k].second;
      const char letter = given[k].first;
      if ((letter == 'j' || letter == 'o') && !attached[k]) {
        if (i + 1 >= argc) usage_error(std::string("-") + letter + " needs a value");
        value = argv[++i];
      }
      switch (letter) {
        case 'n': options.dry_run = true; break;
        case 'f': options.force = true; break;
        case 'H': options.hidden = true; break;
        case 'j': options.jobs = parse_jobs(value); break;
        case 'o':
          if (value.empty()) usage_error("-o needs a folder");
          options.output = value;
          break;
        case 'h': print_help(); exit_after_output();
        case 'V': print_version(); exit_after_output();
        default: break;
      }
    }
  }
  if (options.operands.empty()) usage_error("no file or folder given");
  if (options.jobs == 0) {
    options.jobs = std::min(batch::processors(), 1024U);
  }
  return options;
}

// FaceSaver text given back as input: its first header line, or the one a
// file is known by.
bool is_facesaver_text(const lumaro_result& result) {
  const std::string_view start(reinterpret_cast<const char*>(result.start), result.start_size);
  for (const std::string_view face : {"FirstName:", "PicData:"}) {
    if (start.substr(0, face.size()) == face) return true;
  }
  return false;
}

// What to do with a file, by its content, as lumaro's header query reads it.
void classify(FILE* file, Entry& entry) {
  lumaro_info info;
  LUMARO_INIT(info);
  lumaro_result result;
  LUMARO_INIT(result);
  lumaro_info_file(file, nullptr, &info, &result);
  switch (result.status) {
    case LUMARO_OK:
      // Deeper than 8 bits: FaceSaver holds 8, and grayface's advice is the
      // route, which makes it an 8-bit graymap.
      entry.action = info.maxval <= 255 ? Action::grayface : Action::route;
      return;
    case LUMARO_EEMPTY: entry.why = "an empty file"; return;
    case LUMARO_ENOTPNM:
      entry.why = is_facesaver_text(result) ? "a FaceSaver file" : "not a picture";
      return;
    case LUMARO_EOTHERKIND:
      if (std::strncmp(result.message, "a zip archive", 13) == 0) {
        entry.why = "not a picture: a zip archive";
        return;
      }
      entry.action = Action::route;
      return;
    case LUMARO_ECOLOR: entry.action = Action::route; return;
    case LUMARO_EREAD:
      entry.action = Action::fail;
      entry.why = std::string("cannot be read: ") + result.message;
      return;
    default:
      // A damaged graymap, or a compressed one: grayface says why it refuses.
      entry.action = Action::grayface;
      return;
  }
}

// A name without its extension, where it has one.
struct Plan {
  std::vector<Entry> entries;
  std::vector<batch::Folder> out_roots;
  std::vector<std::string> out_root_paths;
};

class Walker {
 public:
  Walker(const Options& options, Plan& plan) : options_(options), plan_(plan) {}

  void operand(const std::string& given) {
    Entry entry;
    entry.path = given;
    std::string why;
    batch::Folder folder = batch::open_folder(given, why);
    if (folder.open()) {
      std::string display = given;
      while (display.size() > 1 && std::strchr(kSeparators, display.back()) != nullptr)
        display.pop_back();
      const size_t root = add_root(std::move(folder), given);
      walk(plan_.out_roots[root], display == "/" ? "" : display, {}, root);
      return;
    }
    // A file: its folder, and the name within it (the link, if it is one,
    // followed: the user named it).
    const size_t slash = given.find_last_of(kSeparators);
    const std::string parent =
        slash == std::string::npos ? "." : (slash == 0 ? "/" : given.substr(0, slash));
    const std::string name = slash == std::string::npos ? given : given.substr(slash + 1);
    FILE* file = std::fopen(given.c_str(), "rb");
    if (file == nullptr) {
      entry.action = Action::fail;
      entry.why = "cannot be opened: " + batch::reason(errno);
      plan_.entries.push_back(std::move(entry));
      return;
    }
    classify(file, entry);
    std::fclose(file);
    if (entry.action == Action::grayface || entry.action == Action::route) {
      size_t root = 0;
      if (to_output()) {
        root = output_root_;
      } else {
        batch::Folder parent_folder = batch::open_folder(parent, why);
        if (!parent_folder.open()) {
          entry.action = Action::fail;
          entry.why = "its folder cannot be opened: " + why;
          plan_.entries.push_back(std::move(entry));
          return;
        }
        root = add_root(std::move(parent_folder), parent);
      }
      target(entry, root, {}, name);
    }
    plan_.entries.push_back(std::move(entry));
  }

  // The output folder, made if it is missing, and left out of the walk.
  void output_folder(const std::string& path) {
    std::string why;
    output_ = batch::open_folder(path, why);
    if (!output_.open()) {
      const size_t slash = path.find_last_of(kSeparators);
      const std::string parent_path =
          slash == std::string::npos ? "." : path.substr(0, std::max<size_t>(slash, 1));
      batch::Folder parent = batch::open_folder(parent_path, why);
      const std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
      if (parent.open() && !options_.dry_run) {
        batch::open_under(parent, {last}, true, why);
        output_ = batch::open_folder(path, why);
      }
    }
    if (!output_.open() && !options_.dry_run) {
      std::fprintf(stderr, "%s: the output folder %s cannot be opened: %s\n", kName,
                   shown(path).c_str(), why.c_str());
      std::exit(kSomeNotConverted);
    }
    batch::Folder copy = batch::open_folder(path, why);
    output_root_ = add_root(std::move(copy), path);
  }

 private:
  // Whether the outputs go under -o's folder, which a dry run need not find.
  bool to_output() const { return !options_.output.empty(); }

  size_t add_root(batch::Folder folder, const std::string& path) {
    plan_.out_roots.push_back(std::move(folder));
    plan_.out_root_paths.push_back(path);
    return plan_.out_roots.size() - 1;
  }

  void target(Entry& entry, size_t root, const std::vector<std::string>& parts,
              const std::string& name) {
    entry.out_root = to_output() ? output_root_ : root;
    entry.out_parts = parts;
    entry.out_name =
        std::string(graymap_route::output_stem(name)) + std::string(graymap_route::kOutputSuffix);
    if (!to_output() && entry.out_name == name) {
      entry.action = Action::skip;
      entry.in_the_way = true;
      entry.why = "its output would be the file itself";
    }
  }

  void walk(const batch::Folder& folder, const std::string& display,
            const std::vector<std::string>& parts, size_t root) {
    std::vector<std::string> names;
    std::string why;
    if (!batch::names_in(folder, names, why)) {
      Entry entry;
      entry.path = display.empty() ? "/" : display;
      entry.action = Action::fail;
      entry.why = "the folder cannot be read: " + why;
      plan_.entries.push_back(std::move(entry));
      return;
    }
    for (const std::string& name : names) {
      if (batch::stop_signal.load() != 0) return;
      Entry entry;
      entry.path = display;
      entry.path += "/";
      entry.path += name;
      if (display.empty() && parts.empty()) entry.path = "/" + name;
      const batch::Kind kind = batch::kind_of(folder, name);
      const bool hidden = name[0] == '.';
      if (kind == batch::Kind::link) {
        entry.why = "a symbolic link, not followed";
      } else if (kind == batch::Kind::folder) {
        if (hidden && !options_.hidden) {
          entry.why = "a hidden folder, not looked into (--hidden takes it)";
        } else if (batch::same_folder(folder, name, output_)) {
          entry.why = "the output folder, not looked into";
        } else {
          std::vector<std::string> inner = parts;
          inner.push_back(name);
          batch::Folder sub = batch::open_under(folder, {name}, false, why);
          if (sub.open()) {
            walk(sub, entry.path, inner, root);
            continue;
          }
          entry.action = Action::fail;
          entry.why = "the folder cannot be opened: " + why;
        }
      } else if (kind == batch::Kind::file) {
        if (name.find(batch::kTemporaryMark) != std::string::npos) {
          entry.why =
              std::string("a temporary file of ") + kName + "'s, left by a run that was ended";
        } else if (hidden && !options_.hidden) {
          entry.why = "a hidden file (--hidden takes it)";
        } else {
          FILE* file = batch::open_file(folder, name, why);
          if (file == nullptr) {
            entry.action = Action::fail;
            entry.why = "cannot be opened: " + why;
          } else {
            classify(file, entry);
            std::fclose(file);
            if (entry.action == Action::grayface || entry.action == Action::route)
              target(entry, root, parts, name);
          }
        }
      } else if (kind == batch::Kind::missing) {
        entry.why = "gone before it was looked at";
      } else {
        entry.why = "not a regular file";
      }
      plan_.entries.push_back(std::move(entry));
    }
  }

  const Options& options_;
  Plan& plan_;
  batch::Folder output_;
  size_t output_root_ = 0;
};

std::string output_shown(const Plan& plan, const Entry& entry) {
  std::string path = plan.out_root_paths[entry.out_root];
  for (const std::string& part : entry.out_parts) path += "/" + part;
  path += "/" + entry.out_name;
  if (path.substr(0, 2) == "./") path.erase(0, 2);
  return path;
}

// Two inputs of one output: the first in the plan's order (operands as
// given, each folder's names in byte order) is converted, the others
// skipped. Then an output that exists is left alone, or with --force a
// file there is replaced.
void settle_outputs(const Options& options, Plan& plan) {
  std::map<std::string, size_t> first_of;
  for (size_t i = 0; i < plan.entries.size(); ++i) {
    Entry& entry = plan.entries[i];
    if (entry.action != Action::grayface && entry.action != Action::route) continue;
    std::string key = std::to_string(entry.out_root);
    for (const std::string& part : entry.out_parts) key += '\0' + part;
    key += '\0' + entry.out_name;
    const auto [at, first] = first_of.emplace(key, i);
    if (!first) {
      entry.action = Action::skip;
      entry.in_the_way = true;
      entry.why = "its output " + shown(output_shown(plan, entry)) + " is that of " +
                  shown(plan.entries[at->second].path) + ", which comes first in byte order";
      continue;
    }
    std::string why;
    const batch::Folder folder =
        batch::open_under(plan.out_roots[entry.out_root], entry.out_parts, false, why);
    if (!folder.open()) continue;
    entry.in_the_way = true;
    switch (batch::kind_of(folder, entry.out_name)) {
      case batch::Kind::missing: entry.in_the_way = false; break;
      case batch::Kind::file:
        if (options.force) {
          entry.in_the_way = false;
          entry.replaces = true;
        } else {
          entry.action = Action::skip;
          entry.why = "its output " + shown(output_shown(plan, entry)) +
                      " exists: left alone (--force replaces it)";
        }
        break;
      case batch::Kind::link:
        entry.action = Action::skip;
        entry.why = "its output " + shown(output_shown(plan, entry)) +
                    " is a symbolic link: never written through or replaced";
        break;
      default:
        entry.action = Action::skip;
        entry.why = "its output " + shown(output_shown(plan, entry)) + " is not a file: left alone";
        break;
    }
  }
}

bool is_picture(const Entry& entry) {
  return entry.action == Action::grayface || entry.action == Action::route;
}

struct Progress {
  std::atomic<size_t> next{0};
  std::atomic<size_t> done{0};
  std::atomic<size_t> failed{0};
  std::mutex mutex;
  std::condition_variable changed;
};

// What ImageMagick said, each line quoted: it shows names as they are.
std::string quoted_lines(const std::string& text) {
  std::string lines;
  size_t from = 0;
  while (from <= text.size() && !text.empty()) {
    const size_t end = std::min(text.find('\n', from), text.size());
    lines += "\n  " + shown(text.substr(from, end - from));
    from = end + 1;
  }
  return lines;
}

std::string convert(const Plan& plan, Entry& entry, const std::string& grayface,
                    std::atomic<batch::Child>* slots, batch::Messages& messages) {
  std::string why;
  const batch::Folder folder =
      batch::open_under(plan.out_roots[entry.out_root], entry.out_parts, true, why);
  if (!folder.open()) return "the output's folder: " + why;
  batch::Temporary output(folder, entry.out_name);
  if (!output.made()) return output.error();
  messages.clear();
  if (entry.action == Action::grayface) {
    why = batch::run({grayface, "--", entry.path}, {}, nullptr, &output, messages, slots);
    if (!why.empty()) {
      const std::string said = messages.text();
      return said.empty() ? why : said;
    }
  } else {
    batch::Picture picture(entry.path);
    if (!picture.open()) return "cannot be opened: " + picture.error();
    if (graymap_route::needs_final_line_end(picture.start(), picture.last()) &&
        !picture.add_line_end())
      return picture.error();
    const PictureRoute& route = picture_route();
    if (!route.check.empty()) {
      why = batch::run(route.check, {}, &picture, nullptr, messages, slots);
      if (why.find("cannot be run") == std::string::npos && !why.empty()) {
        const std::string said = messages.text();
        return why + (said.empty() ? "" : ":" + quoted_lines(said));
      }
      if (!why.empty()) return why;
    }
    messages.clear();
    why = batch::run(route.graymap, {grayface}, &picture, &output, messages, slots);
    if (!why.empty()) {
      const std::string said = messages.text();
      return why + (said.empty() ? "" : ":" + quoted_lines(said));
    }
  }
  if (batch::stop_signal.load() != 0) return "interrupted";
  if (output.empty()) return "no output was written";
  return output.place(entry.replaces);
}

void print_progress(const Progress& progress, size_t total,
                    std::chrono::steady_clock::time_point began, bool last) {
  const size_t done = progress.done.load();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  const double rate = seconds > 0 ? static_cast<double>(done) / seconds : 0;
  std::string left;
  if (rate > 0 && done < total) {
    const long remaining = std::lround(static_cast<double>(total - done) / rate);
    char text[64];
    std::snprintf(text, sizeof text, ", %ld:%02ld left", remaining / 60, remaining % 60);
    left = text;
  }
  // Spaces, not a terminal's erase sequence, cover a longer line before it:
  // a Windows console shows them alike.
  static size_t shown_width = 0;
  char line[160];
  const int width = std::snprintf(line, sizeof line, "%zu of %zu done, %zu failed, %.1f a second%s",
                                  done, total, progress.failed.load(), rate, left.c_str());
  const size_t now_width = width > 0 ? static_cast<size_t>(width) : 0;
  const std::string blank(std::max(shown_width, now_width), ' ');
  if (last) {
    std::fprintf(stderr, "\r%s\r", blank.c_str());
  } else {
    std::fprintf(stderr, "\r%s%s", line, blank.substr(now_width).c_str());
  }
  shown_width = now_width;
  std::fflush(stderr);
}

void report(const Plan& plan, int interrupted) {
  size_t converted = 0;
  size_t failed = 0;
  size_t not_done = 0;
  size_t skipped = 0;
  size_t pictures_skipped = 0;
  size_t replaced = 0;
  for (const Entry& entry : plan.entries) {
    if (entry.outcome == Outcome::converted) {
      ++converted;
      if (entry.replaces) {
        ++replaced;
        std::fprintf(stderr, "%s: %s: converted, replacing %s (--force)\n", kName,
                     shown(entry.path).c_str(), shown(output_shown(plan, entry)).c_str());
      }
    } else if (entry.outcome == Outcome::failed || entry.action == Action::fail) {
      ++failed;
      const std::string& why = entry.action == Action::fail ? entry.why : entry.reason;
      std::fprintf(stderr, "%s: %s: not converted: %s\n", kName, shown(entry.path).c_str(),
                   why.c_str());
    } else if (is_picture(entry)) {
      ++not_done;
    } else {
      ++skipped;
      if (entry.in_the_way) ++pictures_skipped;
      std::fprintf(stderr, "%s: %s: skipped: %s\n", kName, shown(entry.path).c_str(),
                   entry.why.c_str());
    }
  }
  std::fprintf(stderr,
               "%s: %zu converted (%zu replacing an output), %zu failed, %zu skipped (%zu of "
               "them pictures whose output was in the way)%s",
               kName, converted, replaced, failed, skipped, pictures_skipped,
               not_done > 0 ? "" : "\n");
  if (not_done > 0)
    std::fprintf(stderr, ", %zu left undone: %s\n", not_done,
                 interrupted != 0 ? batch::signal_name(interrupted).c_str() : "stopped");
}

int dry_run(const Plan& plan) {
  int status = kAllConverted;
  for (const Entry& entry : plan.entries) {
    const std::string name = shown(entry.path);
    switch (entry.action) {
      case Action::grayface:
      case Action::route:
        std::printf("%s %s -> %s%s\n", entry.replaces ? "replace" : "convert", name.c_str(),
                    shown(output_shown(plan, entry)).c_str(),
                    entry.action == Action::route ? " (ImageMagick, then grayface)" : "");
        break;
      case Action::fail:
        status = kSomeNotConverted;
        std::printf("fail %s: %s\n", name.c_str(), entry.why.c_str());
        break;
      case Action::skip:
        if (entry.in_the_way) status = kSomeNotConverted;
        std::printf("skip %s: %s\n", name.c_str(), entry.why.c_str());
        break;
    }
  }
  return status;
}

}  // namespace

int main(int argc, char* argv[]) {
  std::setlocale(LC_CTYPE, "");
  batch::binary_streams();
  const Options options = parse(argc, argv);
  const std::string grayface = batch::grayface_beside(argv[0]);
  std::string not_runnable;
  if (!options.dry_run && !batch::runnable(grayface, not_runnable)) {
    std::fprintf(stderr, "%s: grayface is not beside it, as %s: %s\n", kName,
                 shown(grayface).c_str(), not_runnable.c_str());
    return kSomeNotConverted;
  }

  batch::Children children(options.jobs);
  batch::handle_stop_signals(children);

  Plan plan;
  Walker walker(options, plan);
  if (!options.output.empty()) walker.output_folder(options.output);
  for (const std::string& operand : options.operands) walker.operand(operand);
  settle_outputs(options, plan);
  if (options.dry_run) return dry_run(plan);

  std::vector<size_t> work;
  for (size_t i = 0; i < plan.entries.size(); ++i)
    if (is_picture(plan.entries[i])) work.push_back(i);
  Progress progress;
  const auto began = std::chrono::steady_clock::now();
  const size_t workers = std::max<size_t>(1, std::min<size_t>(options.jobs, work.size()));
  std::vector<std::thread> threads;
  for (size_t w = 0; w < workers && !work.empty(); ++w) {
    threads.emplace_back([&, w] {
      batch::Messages messages;
      for (size_t next; batch::stop_signal.load() == 0 && (next = progress.next++) < work.size();) {
        Entry& entry = plan.entries[work[next]];
        const std::string why = convert(plan, entry, grayface, children.slots(w), messages);
        if (batch::stop_signal.load() != 0 && !why.empty()) break;
        entry.outcome = why.empty() ? Outcome::converted : Outcome::failed;
        entry.reason = why;
        if (!why.empty()) ++progress.failed;
        ++progress.done;
      }
      progress.changed.notify_one();
    });
  }
  if (batch::error_is_terminal() && !work.empty()) {
    std::unique_lock<std::mutex> lock(progress.mutex);
    while (progress.done.load() < work.size() && batch::stop_signal.load() == 0) {
      print_progress(progress, work.size(), began, false);
      progress.changed.wait_for(lock, std::chrono::milliseconds(200));
    }
    print_progress(progress, work.size(), began, true);
  }
  for (std::thread& thread : threads) thread.join();

  const int interrupted = batch::stop_signal.load();
  report(plan, interrupted);
  if (interrupted != 0) batch::end_by_signal(interrupted);
  for (const Entry& entry : plan.entries) {
    if (entry.outcome != Outcome::converted &&
        (is_picture(entry) || entry.action == Action::fail || entry.in_the_way))
      return kSomeNotConverted;
  }
  return kAllConverted;
}
