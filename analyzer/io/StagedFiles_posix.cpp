#include "Paths.h"
#include "StagedFilesSystem.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <ostream>
#include <stdexcept>
#include <thread>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelbo::io {
namespace staging {

Text SystemReason() { return std::strerror(errno); }

bool EntryExists(const Text& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

bool RenameOver(const Text& from, const Text& to) {
  return std::rename(from.c_str(), to.c_str()) == 0;
}

Text RenameBlocked(const Text& from, const Text& to) {
  struct stat source, target, folder;
  if (lstat(from.c_str(), &source) != 0) return SystemReason();
  if (lstat(to.c_str(), &target) != 0) return {};  // a new name, in a folder we just wrote in
  if (stat(ListingFolder(to).c_str(), &folder) != 0) return {};
  // In a sticky folder only the file's owner, the folder's or the superuser may replace it.
  const uid_t me = geteuid();
  if ((folder.st_mode & S_ISVTX) != 0 && me != 0 && target.st_uid != me && folder.st_uid != me) {
    return std::strerror(EPERM);
  }
  return {};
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

}  // namespace

void WriteTemporary(const Text& path, const StagedFiles::Writer& write, Text& temporary) {
  Text pattern = TemporaryPattern(path);
  const int fd = mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) {
    throw std::runtime_error("cannot create a file beside " + path + ": " + SystemReason() +
                             kNothingWritten);
  }
  temporary = std::move(pattern);  // no allocation between the file made and its name kept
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

}  // namespace staging
}  // namespace kelbo::io
