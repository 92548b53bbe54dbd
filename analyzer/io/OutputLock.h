#pragma once

#include "common/Text.h"

namespace kelbo::io {

// Runs that write the same set of outputs take turns, so the set left is always one run's:
// each holds the lock of the set (".STEM.kelbo-lock" beside the outputs) from its first file
// staged to its last renamed. The system lets go of it when the run ends, however it ends, a
// kill included; the file itself goes with the holder that lets go normally.
class OutputLock final {
 public:
  enum class Wait { Yes, No };

  // Takes the lock of the outputs named after `stem` in `folder` (""is the current one),
  // waiting for another run to let go of it, or not. Where no lock file can be made (a folder
  // no one may write in), nothing is held and the run goes on: its writing says what is wrong.
  OutputLock(const Text& folder, const Text& stem, Wait wait = Wait::Yes);
  OutputLock(const OutputLock&) = delete;
  OutputLock& operator=(const OutputLock&) = delete;
  ~OutputLock();

  bool Held() const;

 private:
  Text path_;
  int fd_ = -1;             // POSIX
  void* handle_ = nullptr;  // Windows
};

// The lock file of a set of outputs; cut short, like a temporary's, to fit where the outputs'
// names fit.
Text OutputLockPath(const Text& folder, const Text& stem);

}  // namespace kelbo::io
