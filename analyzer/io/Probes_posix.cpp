/*
 * Answers the path questions with a fresh stat, which follows links: a dangling link counts as
 * missing, and an empty path or failed stat gives false.
 */
#include "Probes.h"

#include <sys/stat.h>

namespace kelbo::io {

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

// Inode numbers are unique only within one device, so both must match.
bool SameFile(const Text& a, const Text& b) {
  struct stat first, second;
  return !a.empty() && !b.empty() && stat(a.c_str(), &first) == 0 &&
         stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

Text LocalCharsetName() { return "utf-8"; }

}  // namespace kelbo::io
