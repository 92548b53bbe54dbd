/*
 * Answers questions about paths from their attributes, and sameness from an identity read through
 * a briefly opened handle. Nothing is cached, and a failed query counts as no.
 */
#include "Probes.h"

#include <optional>

#include <windows.h>

namespace kelbo::io {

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

// The backup flag lets folders be opened too. The handle is closed before the outcome is looked
// at, so neither way out leaks it.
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

}  // namespace

bool SameFile(const Text& a, const Text& b) {
  const auto first = IdentityOf(a);
  // Two empty optionals compare equal, so without the first test two missing files would count as
  // the same.
  return first && first == IdentityOf(b);
}

Text LocalCharsetName() {
  const UINT codePage = GetACP();
  // 65001 is the UTF-8 code page; others are named by number, 1252 giving "windows-1252".
  if (codePage == 65001) return "utf-8";
  return "windows-" + std::to_string(codePage);
}

}  // namespace kelbo::io
