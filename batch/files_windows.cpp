// SPDX-License-Identifier: MIT
// The batch's files and children on Windows. Names are UTF-8 in the
// program and UTF-16 at the system; a reparse point (a symbolic link or a
// junction) is never followed below a folder given, and an output is moved
// into place by MoveFileExW without MOVEFILE_REPLACE_EXISTING, which never
// replaces a file. Children get only the handles named for them.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include "files.h"

namespace batch {

std::atomic<int> stop_signal{0};

namespace {

std::wstring wide(const std::string& text) {
  if (text.empty()) return {};
  const int size =
      MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring converted(static_cast<size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), converted.data(),
                      size);
  return converted;
}

std::string narrow(const std::wstring& text) {
  if (text.empty()) return {};
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string converted(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), converted.data(),
                      size, nullptr, nullptr);
  return converted;
}

std::string system_reason(DWORD error) {
  wchar_t* text = nullptr;
  const DWORD size = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string said = size > 0 ? narrow(std::wstring(text, size)) : "error " + std::to_string(error);
  if (text != nullptr) LocalFree(text);
  while (!said.empty() && (said.back() == '\n' || said.back() == '\r' || said.back() == '.'))
    said.pop_back();
  return said;
}

std::wstring in(const Folder& folder, const std::string& name) {
  return wide(folder.path() + "/" + name);
}

DWORD attributes_of(const std::wstring& path) { return GetFileAttributesW(path.c_str()); }

// The entry itself, a link not followed: its volume and file number.
bool identity(const std::wstring& path, BY_HANDLE_FILE_INFORMATION& info) {
  const HANDLE handle = CreateFileW(
      path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  const bool known = GetFileInformationByHandle(handle, &info) != 0;
  CloseHandle(handle);
  return known;
}

}  // namespace

std::string reason(int error) { return std::strerror(error); }

Folder open_folder(const std::string& path, std::string& why) {
  const DWORD attributes = attributes_of(wide(path));
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    why = system_reason(GetLastError());
    return Folder();
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    why = "not a folder";
    return Folder();
  }
  return Folder(path);
}

Folder open_under(const Folder& base, const std::vector<std::string>& parts, bool create,
                  std::string& why) {
  std::string path = base.path();
  for (const std::string& part : parts) {
    path += "/" + part;
    DWORD attributes = attributes_of(wide(path));
    if (attributes == INVALID_FILE_ATTRIBUTES && create) {
      if (CreateDirectoryW(wide(path).c_str(), nullptr) == 0 &&
          GetLastError() != ERROR_ALREADY_EXISTS) {
        why = "cannot make the folder: " + system_reason(GetLastError());
        return Folder();
      }
      attributes = attributes_of(wide(path));
    }
    if (attributes == INVALID_FILE_ATTRIBUTES) {
      why = system_reason(GetLastError());
      return Folder();
    }
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
      why = "a folder on the way is a symbolic link, not followed";
      return Folder();
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
      why = "not a folder";
      return Folder();
    }
  }
  return Folder(path);
}

Kind kind_of(const Folder& folder, const std::string& name) {
  const DWORD attributes = attributes_of(in(folder, name));
  if (attributes == INVALID_FILE_ATTRIBUTES) return Kind::missing;
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return Kind::link;
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return Kind::folder;
  if ((attributes & FILE_ATTRIBUTE_DEVICE) != 0) return Kind::other;
  return Kind::file;
}

bool names_in(const Folder& folder, std::vector<std::string>& names, std::string& why) {
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileW(wide(folder.path() + "/*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) {
    if (GetLastError() == ERROR_FILE_NOT_FOUND) return true;
    why = system_reason(GetLastError());
    return false;
  }
  do {
    const std::string name = narrow(found.cFileName);
    if (name != "." && name != "..") names.push_back(name);
  } while (FindNextFileW(search, &found) != 0);
  const DWORD error = GetLastError();
  FindClose(search);
  if (error != ERROR_NO_MORE_FILES) {
    why = system_reason(error);
    return false;
  }
  std::sort(names.begin(), names.end());
  return true;
}

bool same_folder(const Folder& folder, const std::string& name, const Folder& other) {
  BY_HANDLE_FILE_INFORMATION entry;
  BY_HANDLE_FILE_INFORMATION target;
  return other.open() && identity(in(folder, name), entry) &&
         identity(wide(other.path()), target) &&
         entry.dwVolumeSerialNumber == target.dwVolumeSerialNumber &&
         entry.nFileIndexHigh == target.nFileIndexHigh &&
         entry.nFileIndexLow == target.nFileIndexLow;
}

FILE* open_file(const Folder& folder, const std::string& name, std::string& why) {
  const HANDLE handle =
      CreateFileW(in(folder, name).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    why = system_reason(GetLastError());
    return nullptr;
  }
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY | _O_BINARY);
  FILE* file = fd < 0 ? nullptr : _fdopen(fd, "rb");
  if (file == nullptr) {
    why = "cannot be opened";
    if (fd >= 0) {
      _close(fd);
    } else {
      CloseHandle(handle);
    }
  }
  return file;
}

Temporary::Temporary(const Folder& folder, const std::string& final_name)
    : folder_(folder), final_(final_name) {
  DWORD error = 0;
  for (int attempt = 0; attempt < 100 && !made_; ++attempt) {
    const TemporaryNames names = next_temporary_names(final_, GetCurrentProcessId());
    name_ = names.beside;
    handle_ = CreateFileW(in(folder_, name_).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                          FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle_ == INVALID_HANDLE_VALUE && GetLastError() == ERROR_FILENAME_EXCED_RANGE) {
      name_ = names.alone;
      handle_ = CreateFileW(in(folder_, name_).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
    }
    made_ = handle_ != INVALID_HANDLE_VALUE;
    if (!made_) {
      error = GetLastError();
      handle_ = nullptr;
      if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) break;
    }
  }
  if (!made_) why_ = "cannot make a temporary file beside the output: " + system_reason(error);
}

Temporary::~Temporary() { remove(); }

void Temporary::remove() {
  if (!made_) return;
  if (handle_ != nullptr) CloseHandle(handle_);
  handle_ = nullptr;
  made_ = false;
  DeleteFileW(in(folder_, name_).c_str());
}

bool Temporary::empty() const {
  LARGE_INTEGER size;
  return GetFileSizeEx(handle_, &size) == 0 || size.QuadPart == 0;
}

std::string Temporary::place(bool replace) {
  CloseHandle(handle_);
  handle_ = nullptr;
  const DWORD how =
      replace && kind_of(folder_, final_) == Kind::file ? MOVEFILE_REPLACE_EXISTING : 0;
  if (MoveFileExW(in(folder_, name_).c_str(), in(folder_, final_).c_str(), how) != 0) {
    made_ = false;
    return "";
  }
  const DWORD error = GetLastError();
  remove();
  if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS)
    return "a file of the output's name appeared meanwhile: left alone";
  return system_reason(error);
}

namespace {

// A file in the user's temporary folder, gone when it is closed; null if
// none can be made.
HANDLE temporary_file() {
  wchar_t folder[MAX_PATH + 1];
  wchar_t name[MAX_PATH + 1];
  if (GetTempPathW(MAX_PATH + 1, folder) == 0 || GetTempFileNameW(folder, L"gfb", 0, name) == 0)
    return nullptr;
  const HANDLE handle = CreateFileW(
      name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  return handle != INVALID_HANDLE_VALUE ? handle : nullptr;
}

}  // namespace

Messages::Messages() : handle_(temporary_file()) {}

Messages::~Messages() {
  if (handle_ != nullptr) CloseHandle(handle_);
}

void Messages::clear() {
  if (handle_ == nullptr) return;
  SetFilePointer(handle_, 0, nullptr, FILE_BEGIN);
  SetEndOfFile(handle_);
}

std::string Messages::text() const {
  std::string all;
  if (handle_ == nullptr) return all;
  SetFilePointer(handle_, 0, nullptr, FILE_BEGIN);
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(handle_, buffer, sizeof buffer, &got, nullptr) != 0 && got > 0)
    all.append(buffer, got);
  all.erase(std::remove(all.begin(), all.end(), '\r'), all.end());
  while (!all.empty() && all.back() == '\n') all.pop_back();
  return all;
}

Picture::Picture(const std::string& path) {
  const HANDLE handle = CreateFileW(wide(path).c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    why_ = system_reason(GetLastError());
    return;
  }
  handle_ = handle;
  DWORD got = 0;
  if (ReadFile(handle_, start_, sizeof start_, &got, nullptr) != 0) start_size_ = got;
  LARGE_INTEGER size{};
  LARGE_INTEGER at{};
  if (GetFileSizeEx(handle_, &size) != 0 && size.QuadPart > 0) {
    at.QuadPart = size.QuadPart - 1;
    if (SetFilePointerEx(handle_, at, nullptr, FILE_BEGIN) == 0 ||
        ReadFile(handle_, &last_, 1, &got, nullptr) == 0 || got != 1)
      last_ = '\n';
  }
}

Picture::~Picture() {
  if (handle_ != nullptr) CloseHandle(handle_);
}

bool Picture::open() const { return handle_ != nullptr; }

bool Picture::add_line_end() {
  const HANDLE copy = temporary_file();
  if (copy == nullptr) {
    why_ = "no temporary file for its copy: " + system_reason(GetLastError());
    return false;
  }
  rewind();
  char buffer[65536];
  DWORD got = 0;
  DWORD put = 0;
  bool whole = true;
  while ((whole = ReadFile(handle_, buffer, sizeof buffer, &got, nullptr) != 0) && got > 0) {
    if (WriteFile(copy, buffer, got, &put, nullptr) == 0 || put != got) {
      whole = false;
      break;
    }
  }
  if (!whole || WriteFile(copy, "\n", 1, &put, nullptr) == 0 || put != 1) {
    why_ = "its copy cannot be made: " + system_reason(GetLastError());
    CloseHandle(copy);
    return false;
  }
  CloseHandle(handle_);
  handle_ = copy;
  return true;
}

void Picture::rewind() const { SetFilePointer(handle_, 0, nullptr, FILE_BEGIN); }

namespace {

// The slots are read by the console's handler, on a thread of its own,
// while a worker closes a child's handle: one lock keeps a handle from
// being ended after it is closed.
std::mutex slots_lock;
Children* running = nullptr;

BOOL WINAPI on_stop(DWORD event) {
  stop_signal.store(event == CTRL_C_EVENT ? SIGINT : SIGTERM);
  if (running != nullptr) running->end_all();
  return TRUE;
}

// An argument as the C runtime's parser reads it back from a command line.
std::wstring quoted_argument(const std::wstring& argument) {
  if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos)
    return argument;
  std::wstring quoted = L"\"";
  for (auto at = argument.begin();; ++at) {
    size_t backslashes = 0;
    while (at != argument.end() && *at == L'\\') {
      ++at;
      ++backslashes;
    }
    if (at == argument.end()) {
      quoted.append(backslashes * 2, L'\\');
      break;
    }
    quoted.append(*at == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    quoted.push_back(*at);
  }
  quoted.push_back(L'"');
  return quoted;
}

bool start(const std::vector<std::string>& argv, HANDLE input, HANDLE output, HANDLE errors,
           std::atomic<Child>& slot, std::string& why) {
  std::wstring line;
  for (const std::string& argument : argv) {
    if (!line.empty()) line += L' ';
    line += quoted_argument(wide(argument));
  }
  HANDLE handles[3] = {input, output, errors};
  size_t count = 0;
  for (HANDLE handle : {input, output, errors}) {
    SetHandleInformation(handle, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    if (std::find(handles, handles + count, handle) == handles + count) handles[count++] = handle;
  }
  SIZE_T size = 0;
  InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
  std::vector<char> list_space(size);
  auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(list_space.data());
  STARTUPINFOEXW startup{};
  startup.StartupInfo.cb = sizeof startup;
  startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  startup.StartupInfo.hStdInput = input;
  startup.StartupInfo.hStdOutput = output;
  startup.StartupInfo.hStdError = errors;
  PROCESS_INFORMATION process{};
  const bool listed = InitializeProcThreadAttributeList(list, 1, 0, &size) != 0 &&
                      UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles,
                                                count * sizeof(HANDLE), nullptr, nullptr) != 0;
  startup.lpAttributeList = list;
  const bool started = listed && CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE,
                                                EXTENDED_STARTUPINFO_PRESENT, nullptr, nullptr,
                                                &startup.StartupInfo, &process) != 0;
  const DWORD error = GetLastError();
  if (listed) DeleteProcThreadAttributeList(list);
  if (!started) {
    why = argv[0] + " cannot be run: " + system_reason(error);
    return false;
  }
  CloseHandle(process.hThread);
  slot.store(process.hProcess);
  if (stop_signal.load() != 0) TerminateProcess(process.hProcess, 130);
  return true;
}

std::string wait_for(const std::string& program, std::atomic<Child>& slot) {
  const HANDLE process = slot.load();
  WaitForSingleObject(process, INFINITE);
  DWORD code = 1;
  GetExitCodeProcess(process, &code);
  {
    const std::lock_guard<std::mutex> hold(slots_lock);
    slot.store(nullptr);
    CloseHandle(process);
  }
  return code == 0 ? "" : program + " ended with status " + std::to_string(code);
}

}  // namespace

Children::Children(size_t workers) : slots_(workers * kPerWorker) {
  for (auto& slot : slots_) slot.store(nullptr);
}

void Children::end_all() noexcept {
  const std::lock_guard<std::mutex> hold(slots_lock);
  for (auto& slot : slots_) {
    const HANDLE process = slot.load();
    if (process != nullptr) TerminateProcess(process, 130);
  }
}

std::string run(const std::vector<std::string>& first, const std::vector<std::string>& second,
                const Picture* input, const Temporary* out, Messages& messages,
                std::atomic<Child>* slots) {
  const HANDLE nothing =
      CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                  OPEN_EXISTING, 0, nullptr);
  if (nothing == INVALID_HANDLE_VALUE)
    return "NUL cannot be opened: " + system_reason(GetLastError());
  const HANDLE output = out != nullptr ? out->handle() : nothing;
  const HANDLE errors = messages.handle() != nullptr ? messages.handle() : nothing;
  if (input != nullptr) input->rewind();
  const HANDLE in = input != nullptr ? input->handle() : nothing;
  std::string why;
  if (second.empty()) {
    if (start(first, in, output, errors, slots[0], why)) why = wait_for(first[0], slots[0]);
    CloseHandle(nothing);
    return why;
  }
  HANDLE pipe_read = nullptr;
  HANDLE pipe_write = nullptr;
  if (CreatePipe(&pipe_read, &pipe_write, nullptr, 0) == 0) {
    CloseHandle(nothing);
    return "no pipe: " + system_reason(GetLastError());
  }
  const bool first_runs = start(first, in, pipe_write, errors, slots[0], why);
  CloseHandle(pipe_write);
  std::string second_why;
  const bool second_runs =
      first_runs && start(second, pipe_read, output, errors, slots[1], second_why);
  CloseHandle(pipe_read);
  CloseHandle(nothing);
  std::string first_ending;
  if (first_runs) first_ending = wait_for(first[0], slots[0]);
  std::string second_ending = second_why;
  if (second_runs) second_ending = wait_for(second[0], slots[1]);
  if (!first_runs) return why;
  return !first_ending.empty() ? first_ending : second_ending;
}

void handle_stop_signals(Children& children) {
  running = &children;
  SetConsoleCtrlHandler(on_stop, TRUE);
}

void end_by_signal(int signal) { std::_Exit(128 + signal); }

std::string grayface_beside(const char* /*argv0*/) {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD size = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (size < path.size()) {
      path.resize(size);
      break;
    }
    path.resize(path.size() * 2);
  }
  const size_t slash = path.find_last_of(L"\\/");
  return narrow(slash == std::wstring::npos ? L"." : path.substr(0, slash)) + "\\grayface.exe";
}

bool runnable(const std::string& program, std::string& why) {
  if (attributes_of(wide(program)) != INVALID_FILE_ATTRIBUTES) return true;
  why = system_reason(GetLastError());
  return false;
}

void binary_streams() {
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
}

unsigned processors() {
  const unsigned count = std::thread::hardware_concurrency();
  return count > 0 ? count : 1;
}

bool error_is_terminal() { return _isatty(_fileno(stderr)) != 0; }

std::string signal_name(int signal) { return signal == SIGINT ? "Interrupt" : "Terminated"; }

}  // namespace batch
