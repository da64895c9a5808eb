// SPDX-License-Identifier: MIT
// What the batch asks of the system: folders read and written without
// following a link, outputs placed only when whole and never over a file
// it did not make, and children run from argument vectors.
#ifndef GRAYFACE_BATCH_FILES_H
#define GRAYFACE_BATCH_FILES_H

#include <sys/types.h>

#include <atomic>
#include <string>
#include <vector>

namespace batch {

// The system's reason for errno `error`.
std::string reason(int error);

// An open folder, closed with it.
class Folder {
 public:
  Folder() = default;
  explicit Folder(int fd) : fd_(fd) {}
  Folder(Folder&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  Folder& operator=(Folder&& other) noexcept;
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
  ~Folder();
  int fd() const { return fd_; }
  bool open() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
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

// An output being written: a new file beside its final name, removed unless
// placed. Each records itself so an interrupted run can remove it.
class Temporary {
 public:
  Temporary(const Folder& folder, const std::string& final_name);
  Temporary(const Temporary&) = delete;
  Temporary& operator=(const Temporary&) = delete;
  ~Temporary();
  int fd() const { return fd_; }
  const std::string& error() const { return why_; }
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
  int fd_ = -1;
  std::string why_;
};

// The temporary name's mark, for the walk to know a file left by a killed run.
extern const char* const kTemporaryMark;

// Child processes, which a signal ends. Each worker has its own slots.
class Children {
 public:
  explicit Children(size_t workers);
  // Ends every child that runs; safe in a signal handler.
  void end_all() noexcept;
  std::atomic<pid_t>* slots(size_t worker) { return &slots_[worker * kPerWorker]; }
  static constexpr size_t kPerWorker = 2;

 private:
  std::vector<std::atomic<pid_t>> slots_;
};

// Runs `first`, or `first | second` when second is not empty, with
// standard input /dev/null, the last one's output to `out` and every one's
// messages to `messages`; the programs are found on PATH unless named by a
// path. Returns "" when every one ended with status 0, else how one ended.
std::string run(const std::vector<std::string>& first, const std::vector<std::string>& second,
                int out, int messages, std::atomic<pid_t>* slots);

// The set signal (SIGINT or SIGTERM), 0 before one came.
extern std::atomic<int> stop_signal;
// Handles SIGINT and SIGTERM: they end `children` and set stop_signal.
void handle_stop_signals(Children& children);
// Ends the process as the signal would have.
[[noreturn]] void end_by_signal(int signal);

// The folder this program's executable is in.
std::string own_folder(const char* argv0);

}  // namespace batch

#endif
