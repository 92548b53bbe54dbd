#include "OutputLock.h"

#include <windows.h>

namespace kelbo::io {

OutputLock::OutputLock(const Text& folder, const Text& stem, Wait wait)
    : path_(OutputLockPath(folder, stem)) {
  // The lock is the file opened with no sharing; the system closes it, and so removes it,
  // when the run ends in any way. A file still being removed answers "access denied" for a
  // moment; a folder that refuses us does so for good, so that is tried a while only.
  int denied = 0;
  for (;;) {
    const HANDLE file =
        CreateFileA(path_.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                    FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      handle_ = file;
      return;
    }
    const DWORD error = GetLastError();
    if (wait == Wait::No) return;
    if (error == ERROR_ACCESS_DENIED) {
      if (++denied > 100) return;
    } else if (error != ERROR_SHARING_VIOLATION) {
      return;
    }
    Sleep(20);
  }
}

OutputLock::~OutputLock() {
  if (handle_ != nullptr) CloseHandle(static_cast<HANDLE>(handle_));
}

bool OutputLock::Held() const { return handle_ != nullptr; }

}  // namespace kelbo::io
