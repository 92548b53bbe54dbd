#include "OpenWithDesktop.h"

#include <algorithm>
#include <cstdlib>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

extern char** environ;

namespace kelbo {
namespace {

bool IsExecutableFile(const Text& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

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
    if (IsExecutableFile(candidate)) return candidate;
    if (end == folders.size()) return {};
    start = end + 1;
  }
}

}  // namespace

bool OpenWithDesktop(const Text& path) {
  if (path.empty() || path[0] != '/') return false;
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

}  // namespace kelbo
