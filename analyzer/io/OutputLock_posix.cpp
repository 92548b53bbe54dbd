#include "OutputLock.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelbo::io {

OutputLock::OutputLock(const Text& folder, const Text& stem, Wait wait)
    : path_(OutputLockPath(folder, stem)) {
  // The holder before us removes the file as it lets go, so a run that was waiting on it may
  // hold a lock on a file no longer there: the lock is ours only while the name still leads to
  // the file we locked. A few rounds settle any such race.
  for (int round = 0; round < 100; ++round) {
    const int fd = open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return;
    int rc = 0;
    do {
      rc = flock(fd, LOCK_EX | (wait == Wait::No ? LOCK_NB : 0));
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
      close(fd);
      return;
    }
    struct stat locked, named;
    if (fstat(fd, &locked) == 0 && stat(path_.c_str(), &named) == 0 &&
        locked.st_dev == named.st_dev && locked.st_ino == named.st_ino) {
      fd_ = fd;
      return;
    }
    close(fd);
  }
}

OutputLock::~OutputLock() {
  if (fd_ < 0) return;
  // Removed while still held, so no run can lock the name's file and find it gone after.
  unlink(path_.c_str());
  close(fd_);
}

bool OutputLock::Held() const { return fd_ >= 0; }

}  // namespace kelbo::io
