/*
 * Splits and joins paths as plain strings; only AbsolutePath and TempFolder ask the system or the
 * environment. The separators chosen per platform steer FileNameOf, FolderOf and JoinPath alike,
 * so what the first two take apart the third puts back together. Nothing here tells whether a path
 * exists.
 */
#include "Paths.h"

#include <cstdlib>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <vector>

#include <unistd.h>
#endif

namespace kelbo::io {
namespace {

#ifdef _WIN32
constexpr const char* kSeparators = "\\/";
constexpr char kSeparator = '\\';
#else
constexpr const char* kSeparators = "/";
constexpr char kSeparator = '/';
#endif

}  // namespace

bool IsSeparator(char c) { return Text(kSeparators).find(c) != Text::npos; }

Text FileNameOf(const Text& path) {
  const std::size_t at = path.find_last_of(kSeparators);
  return at == Text::npos ? path : path.substr(at + 1);
}

Text FolderOf(const Text& path) {
  const std::size_t at = path.find_last_of(kSeparators);
  if (at == Text::npos) return {};
  // "/a" gives "/"; an empty result would mean the current folder instead.
  if (at == 0) return path.substr(0, 1);  // the root folder
#ifdef _WIN32
  // Cut before its separator, "C:\a" would give "C:", which Windows reads as that drive's current
  // folder.
  if (at == 2 && path[1] == ':') return path.substr(0, 3);  // "C:\"
#endif
  return path.substr(0, at);
}

Text FileStem(const Text& path) {
  Text name = FileNameOf(path);
  const std::size_t dot = name.find_last_of('.');
  // A leading dot belongs to the name: ".profile" stays whole, while "a.tar.gz" gives "a.tar".
  if (dot != Text::npos && dot > 0) name.resize(dot);
  return name;
}

Text JoinPath(const Text& folder, const Text& name) {
  if (folder.empty()) return name;
  if (IsSeparator(folder.back())) return folder + name;
  return folder + kSeparator + name;
}

#ifdef _WIN32

Text AbsolutePath(const Text& path) {
  const DWORD length = GetFullPathNameA(path.c_str(), 0, nullptr, nullptr);
  if (length == 0) return {};
  Text full(length, '\0');
  const DWORD written = GetFullPathNameA(path.c_str(), length, full.data(), nullptr);
  // The first call counts the terminating null, the second does not, so a result this large means
  // the buffer no longer sufficed.
  if (written == 0 || written >= length) return {};
  full.resize(written);
  return full;
}

Text TempFolder() {
  char buffer[MAX_PATH + 1];
  const DWORD length = GetTempPathA(sizeof buffer, buffer);
  if (length == 0 || length > sizeof buffer) return ".";
  Text folder(buffer, length);
  while (folder.size() > 3 && IsSeparator(folder.back())) folder.pop_back();
  return folder;
}

#else

Text AbsolutePath(const Text& path) {
  if (!path.empty() && path[0] == '/') return path;
  std::vector<char> buffer(4096);
  // ERANGE means the buffer is too small: it doubles from 4096 to 8192 and on until the folder
  // fits.
  while (getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) return {};
    buffer.resize(buffer.size() * 2);
  }
  return JoinPath(buffer.data(), path);
}

Text TempFolder() {
  const char* tmpdir = std::getenv("TMPDIR");
  Text folder = tmpdir != nullptr && *tmpdir != '\0' ? tmpdir : "/tmp";
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

#endif

}  // namespace kelbo::io
