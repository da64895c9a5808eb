// SPDX-License-Identifier: MIT
// What the batch asks of the system: folders read and written without
// following a link, outputs placed only when whole and never over a file
// it did not make, and children run from argument vectors.
#ifndef GRAYFACE_BATCH_FILES_H
#define GRAYFACE_BATCH_FILES_H

#include <atomic>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#ifndef _WIN32
#include <sys/types.h>
#endif

namespace batch {

#ifdef _WIN32
using Child = void*;  // the process's handle
#else
using Child = pid_t;
#endif

// The system's reason for errno `error`.
std::string reason(int error);

// An open folder, closed with it. On Windows, its path.
class Folder {
 public:
  Folder() = default;
#ifdef _WIN32
  explicit Folder(std::string path) : path_(std::move(path)) {}
  const std::string& path() const { return path_; }
  bool open() const { return !path_.empty(); }
#else
  explicit Folder(int fd) : fd_(fd) {}
  Folder(Folder&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  Folder& operator=(Folder&& other) noexcept;
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
  ~Folder();
  int fd() const { return fd_; }
  bool open() const { return fd_ >= 0; }
#endif

 private:
#ifdef _WIN32
  std::string path_;
#else
  int fd_ = -1;
#endif
};

// `path` as given (a link there followed: the user named it).
Folder open_folder(const std::string& path, std::string& why);
// `parts` under `base`, one at a time, never through a link; with `create`,
// the missing ones are made.
Folder open_under(const Folder& base, const std::vector<std::string>& parts, bool create,
                  std::string& why);

// The kinds of entry a folder holds, not following links.
enum class Kind { missing, file, folder, link, other };
Kind kind_of(const Folder& folder, const std::string& name);
// The folder's names in byte order, without . and ..
bool names_in(const Folder& folder, std::vector<std::string>& names, std::string& why);
// Whether the entry is the folder `other`.
bool same_folder(const Folder& folder, const std::string& name, const Folder& other);
// A file of the folder, for reading, not through a link.
FILE* open_file(const Folder& folder, const std::string& name, std::string& why);

// An output being written: a new file beside its final name, removed unless
// placed. Each records itself so an interrupted run can remove it.
class Temporary {
 public:
  Temporary(const Folder& folder, const std::string& final_name);
  Temporary(const Temporary&) = delete;
  Temporary& operator=(const Temporary&) = delete;
  ~Temporary();
  bool made() const { return made_; }
  const std::string& error() const { return why_; }
#ifdef _WIN32
  void* handle() const { return handle_; }
#else
  int fd() const { return fd_; }
#endif
  // Whether anything was written.
  bool empty() const;
  // Renames it to its final name: never over an entry there, unless
  // `replace` (the user's --force), and then only over a file, never a link.
  // Returns "" when placed, else why not.
  std::string place(bool replace);

 private:
  void remove();
  const Folder& folder_;
  std::string final_;
  std::string name_;
#ifdef _WIN32
  void* handle_ = nullptr;
#else
  int fd_ = -1;
#endif
  bool made_ = false;
  std::string why_;
};

// The messages of one job's children, in a file of the worker's own.
class Messages {
 public:
  Messages();
  Messages(const Messages&) = delete;
  Messages& operator=(const Messages&) = delete;
  ~Messages();
  void clear();
  // What they wrote, without the last line end.
  std::string text() const;
#ifdef _WIN32
  void* handle() const { return handle_; }
#else
  int fd() const;
#endif

 private:
#ifdef _WIN32
  void* handle_ = nullptr;
#else
  FILE* file_ = nullptr;
#endif
};

// A picture given to children on their standard input, each reading it
// from its first byte. It is opened once, by its path; given with a line
// end after its bytes, it is a copy in a temporary file of its own.
class Picture {
 public:
  explicit Picture(const std::string& path);
  Picture(const Picture&) = delete;
  Picture& operator=(const Picture&) = delete;
  ~Picture();
  bool open() const;
  const std::string& error() const { return why_; }
  // Its first two bytes (fewer in a shorter file), and its last byte (a
  // line end in an empty one).
  std::string_view start() const { return std::string_view(start_, start_size_); }
  unsigned char last() const { return last_; }
  // From now on, its bytes and a line end after them.
  bool add_line_end();
  // Back at its first byte, for the next child.
  void rewind() const;
#ifdef _WIN32
  void* handle() const { return handle_; }
#else
  int fd() const { return fd_; }
#endif

 private:
#ifdef _WIN32
  void* handle_ = nullptr;
#else
  int fd_ = -1;
  FILE* copy_ = nullptr;
#endif
  char start_[2] = {0, 0};
  size_t start_size_ = 0;
  unsigned char last_ = '\n';
  std::string why_;
};

// The temporary name's mark, for the walk to know a file left by a killed run.
extern const char* const kTemporaryMark;
// The names the next try at a temporary file for `final_name` is made
// under: hidden beside it, or the mark alone where that name is too long.
// Each call gives names no call of this process gave before.
struct TemporaryNames {
  std::string beside;
  std::string alone;
};
TemporaryNames next_temporary_names(const std::string& final_name, unsigned long process);

// Child processes, which a signal ends. Each worker has its own slots.
class Children {
 public:
  explicit Children(size_t workers);
  // Ends every child that runs; safe in a signal handler.
  void end_all() noexcept;
  std::atomic<Child>* slots(size_t worker) { return &slots_[worker * kPerWorker]; }
  static constexpr size_t kPerWorker = 2;

 private:
  std::vector<std::atomic<Child>> slots_;
};

// Runs `first`, or `first | second` when second is not empty, with
// `input` from its first byte on the first one's standard input (none: the
// null device), the last one's output to `out` (none: the null device) and
// every one's messages to `messages`; the programs are found on PATH unless
// named by a path. Returns "" when every one ended with status 0, else how
// one ended.
std::string run(const std::vector<std::string>& first, const std::vector<std::string>& second,
                const Picture* input, const Temporary* out, Messages& messages,
                std::atomic<Child>* slots);

// The set signal (SIGINT or SIGTERM), 0 before one came.
extern std::atomic<int> stop_signal;
// Handles SIGINT and SIGTERM: they end `children` and set stop_signal.
void handle_stop_signals(Children& children);
// Ends the process as the signal would have.
[[noreturn]] void end_by_signal(int signal);

// grayface, as installed beside this program, and whether it can be run.
std::string grayface_beside(const char* argv0);
bool runnable(const std::string& program, std::string& why);
// Standard output and error as bytes: on Windows, no CR before each LF.
void binary_streams();
// The processors there are to run on.
unsigned processors();
// Whether standard error is a terminal.
bool error_is_terminal();
// A stop signal's name.
std::string signal_name(int signal);

}  // namespace batch

#endif
