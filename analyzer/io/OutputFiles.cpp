#include "OutputFiles.h"

#include "core/AnalyzerFacts.h"
#include "platform/StartAndWait.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#ifdef _WIN32
#include <windows.h>
// Needs the types windows.h declares, so it comes second.
#include <shellapi.h>
#else
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>
extern char** environ;
#endif

namespace kelbo {
namespace {

#ifdef _WIN32
constexpr const char* kSeparators = "\\/";
constexpr char kSeparator = '\\';
#else
constexpr const char* kSeparators = "/";
constexpr char kSeparator = '/';
#endif

Text SystemReason() {
#ifdef _WIN32
  return "system error " + std::to_string(GetLastError());
#else
  return std::strerror(errno);
#endif
}

}  // namespace

bool SamePath(const Text& a, const Text& b) {
#ifdef _WIN32
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto fold = [](char c) {
      if (c == '/') return '\\';
      return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    };
    if (fold(a[i]) != fold(b[i])) return false;
  }
  return true;
#else
  return a == b;
#endif
}

Text FolderOf(const Text& path) {
  const std::size_t at = path.find_last_of(kSeparators);
  if (at == Text::npos) return {};
  if (at == 0) return path.substr(0, 1);  // the root folder
#ifdef _WIN32
  if (at == 2 && path[1] == ':') return path.substr(0, 3);  // "C:\"
#endif
  return path.substr(0, at);
}

Text FileStem(const Text& path) {
  const std::size_t at = path.find_last_of(kSeparators);
  Text name = at == Text::npos ? path : path.substr(at + 1);
  const std::size_t dot = name.find_last_of('.');
  if (dot != Text::npos && dot > 0) name.resize(dot);
  return name;
}

Text JoinPath(const Text& folder, const Text& name) {
  if (folder.empty()) return name;
  if (Text(kSeparators).find(folder.back()) != Text::npos) return folder + name;
  return folder + kSeparator + name;
}

#ifdef _WIN32

bool PathExists(const Text& path) {
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool IsRegularFile(const Text& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

Text TempFolder() {
  char buffer[MAX_PATH + 1];
  const DWORD length = GetTempPathA(sizeof buffer, buffer);
  if (length == 0 || length > sizeof buffer) return ".";
  Text folder(buffer, length);
  while (folder.size() > 3 && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
  return folder;
}

Text RawCommandLine(int, char**) { return GetCommandLineA(); }

Text LocalCharsetName() {
  const UINT codePage = GetACP();
  if (codePage == 65001) return "utf-8";
  return "windows-" + std::to_string(codePage);
}

void StagedFiles::Add(const Text& path, const Text& contents) {
  static unsigned counter = 0;
  const Text temporary =
      path + ".tmp" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(counter++);
  HANDLE file = CreateFileA(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    throw std::runtime_error("cannot create " + temporary + ": " + SystemReason());
  }
  entries_.push_back({path, temporary});
  DWORD written = 0;
  const bool ok =
      WriteFile(file, contents.data(), static_cast<DWORD>(contents.size()), &written, nullptr) &&
      written == contents.size() && FlushFileBuffers(file);
  const Text reason = SystemReason();
  CloseHandle(file);
  if (!ok) throw std::runtime_error("cannot write " + temporary + ": " + reason);
}

void StagedFiles::Commit() {
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    if (!MoveFileExA(entries_[i].temporary.c_str(), entries_[i].target.c_str(),
                     MOVEFILE_REPLACE_EXISTING)) {
      const Text reason = SystemReason();
      // All or nothing: what this run has already put in place goes again.
      for (std::size_t j = 0; j < i; ++j) DeleteFileA(entries_[j].target.c_str());
      throw std::runtime_error("cannot create " + entries_[i].target + ": " + reason);
    }
    entries_[i].committed = true;
  }
}

StagedFiles::~StagedFiles() {
  for (const Entry& e : entries_) {
    if (!e.committed) DeleteFileA(e.temporary.c_str());
  }
}

bool OpenWithDesktop(const Text& path) {
  const HINSTANCE result =
      ShellExecuteA(nullptr, "open", path.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
  return reinterpret_cast<INT_PTR>(result) > 32;
}

#else

bool PathExists(const Text& path) {
  struct stat st;
  return !path.empty() && stat(path.c_str(), &st) == 0;
}

bool IsRegularFile(const Text& path) {
  struct stat st;
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

Text TempFolder() {
  const char* tmpdir = std::getenv("TMPDIR");
  Text folder = tmpdir != nullptr && *tmpdir != '\0' ? tmpdir : "/tmp";
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

Text RawCommandLine(int argc, char** argv) {
  // The front end hands over the line as composed; it is taken only when it is the line these
  // very arguments were split from, so a variable left over from elsewhere cannot mislead.
  if (const char* raw = std::getenv(kCommandLineVariable)) {
    const std::vector<Text> split = SplitCommandLine(raw);
    if (split.size() == static_cast<std::size_t>(argc) &&
        std::equal(split.begin(), split.end(), argv))
      return raw;
  }
  Text line;
  for (int i = 0; i < argc; ++i) {
    if (i > 0) line += ' ';
    line += argv[i];
  }
  return line;
}

Text LocalCharsetName() { return "utf-8"; }

void StagedFiles::Add(const Text& path, const Text& contents) {
  Text pattern = path + ".XXXXXX";
  const int fd = mkstemp(pattern.data());
  if (fd < 0)
    throw std::runtime_error("cannot create a file beside " + path + ": " + SystemReason());
  entries_.push_back({path, pattern});
  // mkstemp makes the file private; a result file gets the usual permissions.
  const mode_t mask = umask(0);
  umask(mask);
  bool ok = fchmod(fd, 0666 & ~mask) == 0;
  const char* data = contents.data();
  std::size_t left = contents.size();
  while (ok && left > 0) {
    const ssize_t n = write(fd, data, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
      break;
    }
    data += n;
    left -= static_cast<std::size_t>(n);
  }
  ok = ok && fsync(fd) == 0;
  const Text reason = ok ? Text() : SystemReason();
  if (close(fd) != 0 && ok)
    throw std::runtime_error("cannot write " + path + ": " + SystemReason());
  if (!ok) throw std::runtime_error("cannot write " + path + ": " + reason);
}

void StagedFiles::Commit() {
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    if (std::rename(entries_[i].temporary.c_str(), entries_[i].target.c_str()) != 0) {
      const Text reason = SystemReason();
      // All or nothing: what this run has already put in place goes again.
      for (std::size_t j = 0; j < i; ++j) unlink(entries_[j].target.c_str());
      throw std::runtime_error("cannot create " + entries_[i].target + ": " + reason);
    }
    entries_[i].committed = true;
  }
}

StagedFiles::~StagedFiles() {
  for (const Entry& e : entries_) {
    if (!e.committed) unlink(e.temporary.c_str());
  }
}

namespace {

// The first executable `name` along PATH; empty when there is none.
Text FindOnPath(const Text& name) {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return {};
  const Text folders = path;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = std::min(folders.find(':', start), folders.size());
    // An empty entry means the current folder, by long-standing convention.
    const Text folder = end > start ? folders.substr(start, end - start) : ".";
    const Text candidate = folder + "/" + name;
    if (IsRegularFile(candidate) && access(candidate.c_str(), X_OK) == 0) return candidate;
    if (end == folders.size()) return {};
    start = end + 1;
  }
}

}  // namespace

bool OpenWithDesktop(const Text& path) {
  const Text opener = FindOnPath("xdg-open");
  if (opener.empty()) return false;
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  if (posix_spawn_file_actions_init(&actions) != 0) return false;
  if (posix_spawnattr_init(&attributes) != 0) {
    posix_spawn_file_actions_destroy(&actions);
    return false;
  }
  // The opener lives on after us: keep it off our terminal and our standard streams, so
  // whoever waits for our output is not held by it.
  for (int fd = 0; fd <= 2; ++fd) {
    posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
  }
#ifdef POSIX_SPAWN_SETSID
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
#endif
  Text arg0 = "xdg-open";
  Text arg1 = path;
  char* argv[] = {arg0.data(), arg1.data(), nullptr};
  pid_t child = 0;
  const int rc = posix_spawn(&child, opener.c_str(), &actions, &attributes, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  return rc == 0;
}

#endif

}  // namespace kelbo
