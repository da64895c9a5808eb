// SPDX-License-Identifier: MIT
// The batch's files and children on a POSIX system. Every name is opened
// relative to its folder's descriptor, with O_NOFOLLOW, so that a link put
// where an output goes is never written through.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "files.h"

namespace batch {

std::atomic<int> stop_signal{0};

std::string reason(int error) { return std::strerror(error); }

Folder& Folder::operator=(Folder&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) close(fd_);
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

Folder::~Folder() {
  if (fd_ >= 0) close(fd_);
}

Folder open_folder(const std::string& path, std::string& why) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) why = reason(errno);
  return Folder(fd);
}

Folder open_under(const Folder& base, const std::vector<std::string>& parts, bool create,
                  std::string& why) {
  Folder at(dup(base.fd()));
  if (!at.open()) {
    why = reason(errno);
    return at;
  }
  for (const std::string& part : parts) {
    int fd = openat(at.fd(), part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT && create) {
      // Another worker may make it at the same time.
      if (mkdirat(at.fd(), part.c_str(), 0777) != 0 && errno != EEXIST) {
        why = "cannot make the folder: " + reason(errno);
        return Folder();
      }
      fd = openat(at.fd(), part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    }
    if (fd < 0) {
      const int error = errno;
      struct stat info;
      why = fstatat(at.fd(), part.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode)
                ? "a folder on the way is a symbolic link, not followed"
                : reason(error);
      return Folder();
    }
    at = Folder(fd);
  }
  return at;
}

Kind kind_of(const Folder& folder, const std::string& name) {
  struct stat info;
  if (fstatat(folder.fd(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return Kind::missing;
  if (S_ISLNK(info.st_mode)) return Kind::link;
  if (S_ISDIR(info.st_mode)) return Kind::folder;
  if (S_ISREG(info.st_mode)) return Kind::file;
  return Kind::other;
}

bool names_in(const Folder& folder, std::vector<std::string>& names, std::string& why) {
  const int fd = openat(folder.fd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* dir = fd < 0 ? nullptr : fdopendir(fd);
  if (dir == nullptr) {
    why = reason(errno);
    if (fd >= 0) close(fd);
    return false;
  }
  errno = 0;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
    errno = 0;
  }
  const int error = errno;
  closedir(dir);
  if (error != 0) {
    why = reason(error);
    return false;
  }
  std::sort(names.begin(), names.end());
  return true;
}

bool same_folder(const Folder& folder, const std::string& name, const Folder& other) {
  struct stat entry;
  struct stat target;
  return other.open() && fstatat(folder.fd(), name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0 &&
         fstat(other.fd(), &target) == 0 && entry.st_dev == target.st_dev &&
         entry.st_ino == target.st_ino;
}

FILE* open_file(const Folder& folder, const std::string& name, std::string& why) {
  const int fd = openat(folder.fd(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  FILE* file = fd < 0 ? nullptr : fdopen(fd, "rb");
  if (file == nullptr) {
    why = reason(errno);
    if (fd >= 0) close(fd);
  }
  return file;
}

Temporary::Temporary(const Folder& folder, const std::string& final_name)
    : folder_(folder), final_(final_name) {
  for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
    const TemporaryNames names = next_temporary_names(final_, static_cast<unsigned long>(getpid()));
    name_ = names.beside;
    fd_ = openat(folder_.fd(), name_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                 0666);
    if (fd_ < 0 && errno == ENAMETOOLONG) {
      name_ = names.alone;
      fd_ = openat(folder_.fd(), name_.c_str(),
                   O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    }
    if (fd_ < 0 && errno != EEXIST) break;
  }
  made_ = fd_ >= 0;
  if (!made_) why_ = "cannot make a temporary file beside the output: " + reason(errno);
}

Temporary::~Temporary() { remove(); }

void Temporary::remove() {
  if (fd_ < 0) return;
  close(fd_);
  fd_ = -1;
  unlinkat(folder_.fd(), name_.c_str(), 0);
}

bool Temporary::empty() const {
  struct stat info;
  return fstat(fd_, &info) != 0 || info.st_size == 0;
}

std::string Temporary::place(bool replace) {
  const int fd = fd_;
  fd_ = -1;
  std::string why;
  if (close(fd) != 0) {
    why = "writing the output failed: " + reason(errno);
    unlinkat(folder_.fd(), name_.c_str(), 0);
    return why;
  }
  if (replace && kind_of(folder_, final_) == Kind::file) {
    if (renameat(folder_.fd(), name_.c_str(), folder_.fd(), final_.c_str()) == 0) return "";
    why = reason(errno);
  } else {
    // A rename that never replaces; where the file system has none, a
    // hard link, which never replaces either, and then the temporary's
    // name removed.
#ifdef RENAME_NOREPLACE
    if (renameat2(folder_.fd(), name_.c_str(), folder_.fd(), final_.c_str(), RENAME_NOREPLACE) == 0)
      return "";
    const bool unsupported = errno == EINVAL || errno == ENOSYS || errno == ENOTSUP;
    why = errno == EEXIST ? "a file of the output's name appeared meanwhile: left alone"
                          : reason(errno);
    if (!unsupported) {
      unlinkat(folder_.fd(), name_.c_str(), 0);
      return why;
    }
#endif
    if (linkat(folder_.fd(), name_.c_str(), folder_.fd(), final_.c_str(), 0) == 0) {
      unlinkat(folder_.fd(), name_.c_str(), 0);
      return "";
    }
    why = errno == EEXIST ? "a file of the output's name appeared meanwhile: left alone"
                          : reason(errno);
  }
  unlinkat(folder_.fd(), name_.c_str(), 0);
  return why;
}

Messages::Messages() : file_(std::tmpfile()) {}

Messages::~Messages() {
  if (file_ != nullptr) std::fclose(file_);
}

int Messages::fd() const { return file_ != nullptr ? fileno(file_) : 2; }

void Messages::clear() {
  // The children write where the last left the file's offset.
  if (file_ != nullptr && ftruncate(fileno(file_), 0) == 0) lseek(fileno(file_), 0, SEEK_SET);
}

std::string Messages::text() const {
  std::string all;
  if (file_ == nullptr) return all;
  char buffer[4096];
  off_t at = 0;
  for (ssize_t got; (got = pread(fileno(file_), buffer, sizeof buffer, at)) > 0; at += got)
    all.append(buffer, static_cast<size_t>(got));
  while (!all.empty() && all.back() == '\n') all.pop_back();
  return all;
}

Picture::Picture(const std::string& path) {
  // Not waiting at a FIFO put in the picture's place since it was looked at.
  fd_ = ::open(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  struct stat info;
  if (fd_ < 0 || fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) {
    why_ = fd_ < 0 ? reason(errno) : "not a regular file";
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    return;
  }
  const int flags = fcntl(fd_, F_GETFL);
  if (flags >= 0) fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK);
  const ssize_t got = pread(fd_, start_, sizeof start_, 0);
  start_size_ = got > 0 ? static_cast<size_t>(got) : 0;
  if (info.st_size > 0 && pread(fd_, &last_, 1, info.st_size - 1) != 1) last_ = '\n';
}

Picture::~Picture() {
  if (copy_ != nullptr) {
    std::fclose(copy_);
  } else if (fd_ >= 0) {
    close(fd_);
  }
}

bool Picture::open() const { return fd_ >= 0; }

bool Picture::add_line_end() {
  FILE* copy = std::tmpfile();
  if (copy == nullptr) {
    why_ = "no temporary file for its copy: " + reason(errno);
    return false;
  }
  fcntl(fileno(copy), F_SETFD, FD_CLOEXEC);
  char buffer[65536];
  off_t at = 0;
  ssize_t got = 0;
  while ((got = pread(fd_, buffer, sizeof buffer, at)) > 0) {
    if (std::fwrite(buffer, 1, static_cast<size_t>(got), copy) != static_cast<size_t>(got)) break;
    at += got;
  }
  const int error = errno;
  if (got != 0 || std::fputc('\n', copy) == EOF || std::fflush(copy) != 0) {
    why_ = "its copy cannot be made: " + reason(got < 0 ? error : errno);
    std::fclose(copy);
    return false;
  }
  close(fd_);
  copy_ = copy;
  fd_ = fileno(copy);
  return true;
}

void Picture::rewind() const { lseek(fd_, 0, SEEK_SET); }

Children::Children(size_t workers) : slots_(workers * kPerWorker) {
  for (auto& slot : slots_) slot.store(0);
}

void Children::end_all() noexcept {
  for (auto& slot : slots_) {
    const pid_t pid = slot.load();
    if (pid > 0) kill(pid, SIGTERM);
  }
}

namespace {

Children* running = nullptr;

void on_stop(int signal) {
  stop_signal.store(signal);
  if (running != nullptr) running->end_all();
}

// How a child ended, "" for status 0.
std::string ending(const std::string& program, int status) {
  if (WIFEXITED(status)) {
    if (WEXITSTATUS(status) == 0) return "";
    return program + " ended with status " + std::to_string(WEXITSTATUS(status));
  }
  if (WIFSIGNALED(status)) {
    return program + " was ended by signal " + std::to_string(WTERMSIG(status)) + " (" +
           strsignal(WTERMSIG(status)) + ")";
  }
  return program + " ended oddly";
}

// Starts `argv` with the given standard streams, recorded in `slot`.
bool start(const std::vector<std::string>& argv, int in, int out, int err, std::atomic<Child>& slot,
           std::string& why) {
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in, 0);
  posix_spawn_file_actions_adddup2(&actions, out, 1);
  posix_spawn_file_actions_adddup2(&actions, err, 2);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  for (const int signal : {SIGINT, SIGTERM, SIGPIPE}) sigaddset(&defaults, signal);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  pid_t pid = 0;
  const bool by_path = argv[0].find('/') != std::string::npos;
  const int error = by_path
                        ? posix_spawn(&pid, args[0], &actions, &attributes, args.data(), environ)
                        : posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (error != 0) {
    why = argv[0] + " cannot be run: " + reason(error);
    return false;
  }
  slot.store(pid);
  // A signal that came before the child was recorded ends it here.
  if (stop_signal.load() != 0) kill(pid, SIGTERM);
  return true;
}

// Waits for the child in `slot`; its slot is cleared before it is reaped,
// so a signal never ends another process that took its number.
int wait_for(std::atomic<Child>& slot) {
  const pid_t pid = slot.load();
  siginfo_t info;
  while (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
  }
  slot.store(0);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

}  // namespace

std::string run(const std::vector<std::string>& first, const std::vector<std::string>& second,
                const Picture* input, const Temporary* output, Messages& messages,
                std::atomic<Child>* slots) {
  int out = output != nullptr ? output->fd() : -1;
  const int errors = messages.fd();
  const int nothing = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  if (nothing < 0) return "/dev/null cannot be opened: " + reason(errno);
  if (out < 0) out = nothing;
  if (input != nullptr) input->rewind();
  const int in = input != nullptr ? input->fd() : nothing;
  std::string why;
  if (second.empty()) {
    if (start(first, in, out, errors, slots[0], why)) why = ending(first[0], wait_for(slots[0]));
    close(nothing);
    return why;
  }
  int pipe_ends[2];
  if (pipe2(pipe_ends, O_CLOEXEC) != 0) {
    close(nothing);
    return "no pipe: " + reason(errno);
  }
  const bool first_runs = start(first, in, pipe_ends[1], errors, slots[0], why);
  close(pipe_ends[1]);
  close(nothing);
  std::string second_why;
  const bool second_runs =
      first_runs && start(second, pipe_ends[0], out, errors, slots[1], second_why);
  close(pipe_ends[0]);
  std::string first_ending;
  if (first_runs) first_ending = ending(first[0], wait_for(slots[0]));
  std::string second_ending = second_why;
  if (second_runs) second_ending = ending(second[0], wait_for(slots[1]));
  if (!first_runs) return why;
  return !first_ending.empty() ? first_ending : second_ending;
}

void handle_stop_signals(Children& children) {
  running = &children;
  struct sigaction action {};
  action.sa_handler = on_stop;
  sigemptyset(&action.sa_mask);
  for (const int signal : {SIGINT, SIGTERM}) sigaction(signal, &action, nullptr);
  // A child's end of a pipe closing early is its failure, not the batch's.
  signal(SIGPIPE, SIG_IGN);
}

void end_by_signal(int signal) {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
  raise(signal);
  std::_Exit(128 + signal);
}

void binary_streams() {}

unsigned processors() {
  const long count = sysconf(_SC_NPROCESSORS_ONLN);
  return count > 0 ? static_cast<unsigned>(count) : 1;
}

bool error_is_terminal() { return isatty(2) != 0; }

std::string signal_name(int signal) { return strsignal(signal); }

bool runnable(const std::string& program, std::string& why) {
  if (access(program.c_str(), X_OK) == 0) return true;
  why = reason(errno);
  return false;
}

std::string grayface_beside(const char* argv0) {
  std::string path;
  char buffer[4096];
  const ssize_t size = readlink("/proc/self/exe", buffer, sizeof buffer);
  if (size > 0 && static_cast<size_t>(size) < sizeof buffer) {
    path.assign(buffer, static_cast<size_t>(size));
  } else if (argv0 != nullptr) {
    path = argv0;
  }
  const size_t slash = path.rfind('/');
  return (slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash)) + "/grayface";
}

}  // namespace batch
