#include "Folder.h"

#include "Paths.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dirent.h>
#include <sys/stat.h>
#endif

namespace kelbo::io {

std::vector<Text> FolderEntries(const Text& folder) {
  std::vector<Text> names;
  const Text where = folder.empty() ? Text(".") : folder;
#ifdef _WIN32
  WIN32_FIND_DATAA found;
  const Text pattern = JoinPath(where, "*");
  HANDLE search = FindFirstFileA(pattern.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
      names.emplace_back(found.cFileName);
  } while (FindNextFileA(search, &found));
  FindClose(search);
#else
  DIR* dir = opendir(where.c_str());
  if (dir == nullptr) return names;
  while (const dirent* entry = readdir(dir)) {
    const Text name = entry->d_name;
    struct stat st;
    const Text full = JoinPath(where, name);
    if (stat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode)) names.push_back(name);
  }
  closedir(dir);
#endif
  return names;
}

}  // namespace kelbo::io
