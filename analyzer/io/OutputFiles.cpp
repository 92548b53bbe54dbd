#include "OutputFiles.h"

#include "common/AnalyzerFacts.h"
#include "platform/StartAndWait.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <mutex>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <streambuf>
#include <string_view>
#include <system_error>
#include <thread>

#ifdef _WIN32
#include <windows.h>
// Needs the types windows.h declares, so it comes second.
#include <shellapi.h>
#else
#include <dirent.h>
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

// The file name part of a path.
Text FileNameOf(const Text& path) {
  const std::size_t at = path.find_last_of(kSeparators);
  return at == Text::npos ? path : path.substr(at + 1);
}

constexpr std::string_view kTemporaryMarker = ".kelbo-tmp-";
constexpr std::size_t kTemporaryUniqueLength = 6;

bool IsUniqueCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// ".NAME.kelbo-tmp-" and exactly six letters or digits, NAME not empty: our temporaries alone.
bool IsOurTemporaryName(std::string_view name) {
  const std::size_t fixed = 1 + kTemporaryMarker.size() + kTemporaryUniqueLength;
  if (name.size() <= fixed || name.front() != '.') return false;
  const std::string_view unique = name.substr(name.size() - kTemporaryUniqueLength);
  if (!std::all_of(unique.begin(), unique.end(), IsUniqueCharacter)) return false;
  return name.substr(name.size() - kTemporaryUniqueLength - kTemporaryMarker.size(),
                     kTemporaryMarker.size()) == kTemporaryMarker;
}

// The name a staged file is written under before it is renamed to `path`, its last six
// characters still to be filled in.
Text TemporaryPattern(const Text& path) {
  return JoinPath(FolderOf(path), "." + FileNameOf(path) + Text(kTemporaryMarker) +
                                      Text(kTemporaryUniqueLength, 'X'));
}

Text ListingFolder(const Text& path) {
  const Text folder = FolderOf(path);
  return folder.empty() ? "." : folder;
}

constexpr const char* kNothingWritten = "; no result file was written";

// An output stream's buffer that hands full pieces to the platform's writer, and a piece the
// size of its own straight on; the first failure stops it, and the stream goes bad. The
// renderers gather their own large pieces, and the files are written side by side, each
// through one of these: it stays small.
class PieceWriter final : public std::streambuf {
 public:
  explicit PieceWriter(std::function<bool(const char*, std::size_t)> write)
      : write_(std::move(write)), buffer_(32 * 1024) {
    setp(buffer_.data(), buffer_.data() + buffer_.size());
  }
  bool Failed() const { return failed_; }

 protected:
  std::streamsize xsputn(const char* data, std::streamsize n) override {
    if (n < static_cast<std::streamsize>(buffer_.size())) return std::streambuf::xsputn(data, n);
    if (!Drain()) return 0;
    if (!write_(data, static_cast<std::size_t>(n))) {
      failed_ = true;
      return 0;
    }
    return n;
  }
  int_type overflow(int_type c) override {
    if (!Drain()) return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      *pptr() = traits_type::to_char_type(c);
      pbump(1);
    }
    return traits_type::not_eof(c);
  }
  int sync() override { return Drain() ? 0 : -1; }

 private:
  bool Drain() {
    const std::size_t n = static_cast<std::size_t>(pptr() - pbase());
    if (!failed_ && n > 0 && !write_(pbase(), n)) failed_ = true;
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    return !failed_;
  }
  std::function<bool(const char*, std::size_t)> write_;
  std::vector<char> buffer_;
  bool failed_ = false;
};

// The system's primitives the staging and the commit are made of; each platform has its own
// below. WriteTemporary creates a temporary beside `path`, names it in `temporary` as soon as
// it exists (so that whatever happens next it is removed), writes it and flushes it to disk.
bool EntryExists(const Text& path);
bool RenameOver(const Text& from, const Text& to);
void RemoveFile(const Text& path);
void ClearStaleTemporaries(const Text& folder);
void WriteTemporary(const Text& path, const StagedFiles::Writer& write, Text& temporary);

// The files a commit replaces, held until every rename is done and then let go together, each
// in a thread of its own: where a file's blocks are freed only once the disk has been told (a
// file system that discards them), those waits overlap rather than add up. Windows holds none.
class ReplacedFiles final {
 public:
  ReplacedFiles() = default;
  ReplacedFiles(const ReplacedFiles&) = delete;
  ReplacedFiles& operator=(const ReplacedFiles&) = delete;
  ~ReplacedFiles();
  void Hold(const Text& path);

 private:
  std::vector<int> held_;
};

}  // namespace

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

void StagedFiles::Add(const Text& path, const Text& contents) {
  Add(path, [&contents](std::ostream& out) {
    out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
  });
}

void StagedFiles::Add(const Text& path, const Writer& write) { AddTogether({{path, write}}); }

void StagedFiles::ClearFolderOnce(const Text& folder) {
  {
    const std::lock_guard<std::mutex> lock(foldersGuard_);
    if (std::find(clearedFolders_.begin(), clearedFolders_.end(), folder) != clearedFolders_.end())
      return;
    clearedFolders_.push_back(folder);
  }
  // Only long-left temporaries go, so the files staged there meanwhile are safe.
  ClearStaleTemporaries(folder);
}

void StagedFiles::AddTogether(const std::vector<Output>& outputs) {
  struct Outcome {
    Text temporary;
    std::exception_ptr error;
  };
  std::vector<Outcome> outcomes(outputs.size());
  const auto stage = [this, &outputs, &outcomes](std::size_t i) {
    try {
      ClearFolderOnce(ListingFolder(outputs[i].path));
      WriteTemporary(outputs[i].path, outputs[i].write, outcomes[i].temporary);
    } catch (...) {
      outcomes[i].error = std::current_exception();
    }
  };
  // The first is written here, beside the threads of the others; one whose thread cannot be
  // started waits its turn here.
  std::vector<std::thread> threads;
  threads.reserve(outputs.size());
  std::vector<std::size_t> later;
  for (std::size_t i = 1; i < outputs.size(); ++i) {
    try {
      threads.emplace_back(stage, i);
    } catch (const std::system_error&) {
      later.push_back(i);
    }
  }
  if (!outputs.empty()) stage(0);
  for (const std::size_t i : later) stage(i);
  for (std::thread& t : threads) t.join();
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    if (!outcomes[i].temporary.empty())
      entries_.push_back({outputs[i].path, outcomes[i].temporary});
  }
  for (const Outcome& o : outcomes) {
    if (o.error) std::rethrow_exception(o.error);
  }
}

void StagedFiles::Commit() {
  // A folder in a file's place fails its rename, whichever comes first: known before anything
  // moves, it costs nothing.
  for (const Entry& e : entries_) {
    if (IsFolder(e.target)) {
      throw std::runtime_error("cannot write " + e.target +
                               ": a folder of that name is in the way" + kNothingWritten);
    }
  }
  // New names first: until the first old file is replaced, a failure can still undo it all.
  std::vector<std::size_t> order;
  std::vector<bool> replaces(entries_.size());
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    replaces[i] = EntryExists(entries_[i].target);
    if (!replaces[i]) order.push_back(i);
  }
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    if (replaces[i]) order.push_back(i);
  }
  ReplacedFiles replaced;
  std::vector<std::size_t> done;
  for (const std::size_t i : order) {
    Entry& e = entries_[i];
    if (replaces[i]) replaced.Hold(e.target);
    if (!RenameOver(e.temporary, e.target)) {
      const Text reason = SystemReason();
      Text gone;
      for (const std::size_t j : done) {
        if (!replaces[j]) {
          RemoveFile(entries_[j].target);
        } else {
          gone += (gone.empty() ? "" : ", ") + entries_[j].target;
        }
      }
      const Text outcome =
          gone.empty() ? Text(kNothingWritten)
                       : "; already replaced: " + gone + "; no other result file was written";
      throw std::runtime_error(Text("cannot ") + (replaces[i] ? "replace " : "create ") + e.target +
                               ": " + reason + outcome);
    }
    e.committed = true;
    done.push_back(i);
  }
}

#ifdef _WIN32

bool PathExists(const Text& path) {
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool IsRegularFile(const Text& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsFolder(const Text& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

namespace {

struct FileIdentity {
  DWORD volume = 0, high = 0, low = 0;
  bool operator==(const FileIdentity&) const = default;
};

std::optional<FileIdentity> IdentityOf(const Text& path) {
  // No access asked for and every sharing mode allowed: the file may be open elsewhere.
  HANDLE file = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info;
  const bool ok = GetFileInformationByHandle(file, &info) != 0;
  CloseHandle(file);
  if (!ok) return std::nullopt;
  return FileIdentity{info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
}

bool EntryExists(const Text& path) { return PathExists(path); }

bool RenameOver(const Text& from, const Text& to) {
  return MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
}

void RemoveFile(const Text& path) { DeleteFileA(path.c_str()); }

ReplacedFiles::~ReplacedFiles() = default;

void ReplacedFiles::Hold(const Text&) {}

std::uint64_t FileTimeValue(const FILETIME& t) {
  return (static_cast<std::uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
}

void ClearStaleTemporaries(const Text& folder) {
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA(JoinPath(folder, "*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  // File times count hundreds of nanoseconds.
  const std::uint64_t age =
      static_cast<std::uint64_t>(StagedFiles::kStaleTemporaryAgeSeconds) * 10'000'000u;
  do {
    if (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))
      continue;
    if (!IsOurTemporaryName(found.cFileName)) continue;
    const std::uint64_t written = FileTimeValue(found.ftLastWriteTime);
    if (FileTimeValue(now) > written + age) DeleteFileA(JoinPath(folder, found.cFileName).c_str());
  } while (FindNextFileA(search, &found));
  FindClose(search);
}

// Six letters or digits that no other run is likely to choose at the same moment; a clash is
// still caught by creating the file exclusively.
void FillUnique(Text& pattern) {
  // Shared by the staging threads: each takes a step of its own.
  static std::atomic<std::uint64_t> state = 0;
  const std::uint64_t step = 0x9E3779B97F4A7C15u ^
                             (static_cast<std::uint64_t>(GetCurrentProcessId()) << 32) ^
                             GetTickCount64();
  std::uint64_t z = state.fetch_add(step) + step;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
  z ^= z >> 31;
  constexpr std::string_view kAlphabet =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  for (std::size_t i = pattern.size() - kTemporaryUniqueLength; i < pattern.size(); ++i) {
    pattern[i] = kAlphabet[z % kAlphabet.size()];
    z /= kAlphabet.size();
  }
}

void WriteTemporary(const Text& path, const StagedFiles::Writer& write, Text& temporary) {
  Text name = TemporaryPattern(path);
  HANDLE file = INVALID_HANDLE_VALUE;
  for (int attempt = 0; attempt < 100 && file == INVALID_HANDLE_VALUE; ++attempt) {
    FillUnique(name);
    file = CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
    if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) break;
  }
  if (file == INVALID_HANDLE_VALUE) {
    throw std::runtime_error("cannot create a file beside " + path + ": " + SystemReason() +
                             kNothingWritten);
  }
  temporary = name;
  PieceWriter piece([file](const char* data, std::size_t size) {
    DWORD written = 0;
    return WriteFile(file, data, static_cast<DWORD>(size), &written, nullptr) && written == size;
  });
  std::ostream out(&piece);
  try {
    write(out);
  } catch (...) {
    CloseHandle(file);
    throw;
  }
  out.flush();
  const bool ok = !piece.Failed() && out.good() && FlushFileBuffers(file);
  const Text reason = SystemReason();
  CloseHandle(file);
  if (!ok) throw std::runtime_error("cannot write " + path + ": " + reason + kNothingWritten);
}

}  // namespace

bool SameFile(const Text& a, const Text& b) {
  const auto first = IdentityOf(a);
  return first && first == IdentityOf(b);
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

bool IsFolder(const Text& path) {
  struct stat st;
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool SameFile(const Text& a, const Text& b) {
  struct stat first, second;
  return !a.empty() && !b.empty() && stat(a.c_str(), &first) == 0 &&
         stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

namespace {

bool EntryExists(const Text& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

bool RenameOver(const Text& from, const Text& to) {
  return std::rename(from.c_str(), to.c_str()) == 0;
}

void RemoveFile(const Text& path) { unlink(path.c_str()); }

void ReplacedFiles::Hold(const Text& path) {
#ifdef O_PATH
  // A reference to the file itself, opened for nothing: it reads nothing and never blocks.
  const int fd = open(path.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
  if (fd >= 0) held_.push_back(fd);
#else
  (void)path;
#endif
}

ReplacedFiles::~ReplacedFiles() {
  std::vector<std::thread> threads;
  for (const int fd : held_) {
    try {
      threads.emplace_back([fd] { close(fd); });
    } catch (...) {
      close(fd);
    }
  }
  for (std::thread& t : threads) t.join();
}

void ClearStaleTemporaries(const Text& folder) {
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return;
  const time_t now = std::time(nullptr);
  while (const dirent* entry = readdir(dir)) {
    if (!IsOurTemporaryName(entry->d_name)) continue;
    struct stat st;
    if (fstatat(dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISREG(st.st_mode) || st.st_uid != geteuid()) continue;
    if (now - st.st_mtime > StagedFiles::kStaleTemporaryAgeSeconds) {
      unlinkat(dirfd(dir), entry->d_name, 0);
    }
  }
  closedir(dir);
}

}  // namespace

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

namespace {

// What a result file's permissions are: the usual ones, as the mask leaves them. The mask is
// read by setting it, so the staging threads take turns, lest one read another's zero.
mode_t ResultFileMode() {
  static std::mutex guard;
  const std::lock_guard<std::mutex> lock(guard);
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

void WriteTemporary(const Text& path, const StagedFiles::Writer& write, Text& temporary) {
  Text pattern = TemporaryPattern(path);
  const int fd = mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) {
    throw std::runtime_error("cannot create a file beside " + path + ": " + SystemReason() +
                             kNothingWritten);
  }
  temporary = pattern;
  // mkostemp makes the file private; a result file gets the usual permissions.
  bool ok = fchmod(fd, ResultFileMode()) == 0;
  off_t written = 0, started = 0;
  PieceWriter piece([fd, &written, &started](const char* data, std::size_t left) {
    while (left > 0) {
      const ssize_t n = ::write(fd, data, left);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      data += n;
      left -= static_cast<std::size_t>(n);
      written += n;
    }
#ifdef __linux__
    // What is written sets off for the disk a good stretch at a time, while the rest is made,
    // so that the flush at the end has little left to wait for. The flush tells of any failure.
    if (written - started >= 256 * 1024) {
      sync_file_range(fd, started, written - started, SYNC_FILE_RANGE_WRITE);
      started = written;
    }
#else
    (void)started;
#endif
    return true;
  });
  std::ostream out(&piece);
  if (ok) {
    try {
      write(out);
    } catch (...) {
      close(fd);
      throw;
    }
    out.flush();
    ok = !piece.Failed() && out.good();
  }
  ok = ok && fsync(fd) == 0;
  const Text reason = ok ? Text() : SystemReason();
  if (close(fd) != 0 && ok) {
    throw std::runtime_error("cannot write " + path + ": " + SystemReason() + kNothingWritten);
  }
  if (!ok) throw std::runtime_error("cannot write " + path + ": " + reason + kNothingWritten);
}

}  // namespace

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
