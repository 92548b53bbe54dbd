/*
 * Lists a folder's entries with the kind of each, through the Windows search calls or through
 * readdir and stat elsewhere, and puts a kind into words. Windows tells only files and folders
 * apart, from attributes the search already returns; elsewhere each entry costs a stat of its
 * joined path.
 */
#include "Folder.h"

#include "Paths.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dirent.h>
#include <sys/stat.h>
#endif

namespace kelbo::io {

#ifdef _WIN32

std::vector<FolderEntry> FolderEntries(const Text& folder) {
  std::vector<FolderEntry> entries;
  const Text where = folder.empty() ? Text(".") : folder;
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA(JoinPath(where, "*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return entries;
  // The search call has already filled in the first entry, so the body runs before the next is
  // fetched; `continue` still goes on to that fetch.
  do {
    const Text name = found.cFileName;
    if (name == "." || name == "..") continue;
    entries.push_back({name, (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0
                                 ? EntryKind::Folder
                                 : EntryKind::File});
  } while (FindNextFileA(search, &found));
  FindClose(search);
  return entries;
}

#else

namespace {

EntryKind KindOf(const Text& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) {
    // stat follows links, so it fails on one whose target is gone, while lstat still sees the link
    // itself. An entry deleted since it was listed fails both and is Other.
    return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode) ? EntryKind::BrokenLink
                                                                : EntryKind::Other;
  }
  if (S_ISREG(st.st_mode)) return EntryKind::File;
  if (S_ISDIR(st.st_mode)) return EntryKind::Folder;
  if (S_ISFIFO(st.st_mode)) return EntryKind::Fifo;
  if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return EntryKind::Device;
  if (S_ISSOCK(st.st_mode)) return EntryKind::Socket;
  return EntryKind::Other;
}

}  // namespace

std::vector<FolderEntry> FolderEntries(const Text& folder) {
  std::vector<FolderEntry> entries;
  // opendir fails on an empty path, so the current folder has to be named.
  const Text where = folder.empty() ? Text(".") : folder;
  DIR* dir = opendir(where.c_str());
  if (dir == nullptr) return entries;
  while (const dirent* entry = readdir(dir)) {
    const Text name = entry->d_name;
    if (name == "." || name == "..") continue;
    entries.push_back({name, KindOf(JoinPath(where, name))});
  }
  closedir(dir);
  return entries;
}

#endif

Text KindInWords(EntryKind kind) {
  switch (kind) {
    case EntryKind::File:
      return "a file";
    case EntryKind::Folder:
      return "a folder";
    case EntryKind::Fifo:
      return "a FIFO";
    case EntryKind::Device:
      return "a device";
    case EntryKind::Socket:
      return "a socket";
    case EntryKind::BrokenLink:
      return "a link to nothing";
    case EntryKind::Other:
      break;
  }
  return "no regular file";
}

}  // namespace kelbo::io
