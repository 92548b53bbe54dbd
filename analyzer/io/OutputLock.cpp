/*
 * Derives the lock's path from folder and stem alone, so equal inputs give equal paths.
 */
#include "OutputLock.h"

#include "Paths.h"
#include "StagedFilesSystem.h"

namespace kelbo::io {

Text OutputLockPath(const Text& folder, const Text& stem) {
  constexpr std::string_view kMarker = ".kelbo-lock";
  Text name = stem;
  // Long stems alike up to the cut share one lock.
  if (1 + name.size() + kMarker.size() > staging::kLongestFileName) {
    name.resize(staging::kLongestFileName - 1 - kMarker.size());
  }
  return JoinPath(folder, "." + name + Text(kMarker));
}

}  // namespace kelbo::io
