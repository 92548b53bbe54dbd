#pragma once

#include "core/Text.h"

#include <vector>

namespace kelbo {

// The analyzer's whole contact with the operating system: files, the temporary folder, its own
// command line and the desktop's opener.

bool PathExists(const Text& path);
bool IsRegularFile(const Text& path);

// Whether two paths name the same file as far as their text tells (case-insensitively on
// Windows).
bool SamePath(const Text& a, const Text& b);

// The folder part of a path ("" when it has none) and the file name without its extension.
Text FolderOf(const Text& path);
Text FileStem(const Text& path);
// `folder` and `name` joined with the system's separator; an empty folder gives `name`.
Text JoinPath(const Text& folder, const Text& name);

// TMPDIR (or /tmp) on POSIX, GetTempPathA on Windows, without a trailing separator.
Text TempFolder();

// The command line as the starter composed it: GetCommandLineA on Windows. On POSIX the line
// the front end leaves in KELBO_COMMAND_LINE when it is the one these arguments were split
// from; otherwise (started by hand) the arguments joined with single blanks, which gives a
// composed line back as long as its paths hold no runs of blanks, tabs or quotes.
Text RawCommandLine(int argc, char** argv);

// The name of the local 8-bit character set, for the HTML files' charset declaration.
Text LocalCharsetName();

// Writes a set of files so that either all of them appear complete or none does: each is
// written and flushed under a temporary name in its own folder, and only when all are written
// are they renamed into place. Whatever is left uncommitted is removed on destruction.
class StagedFiles final {
 public:
  StagedFiles() = default;
  StagedFiles(const StagedFiles&) = delete;
  StagedFiles& operator=(const StagedFiles&) = delete;
  ~StagedFiles();

  // Throws std::runtime_error naming the file and the system's reason.
  void Add(const Text& path, const Text& contents);
  void Commit();

 private:
  struct Entry {
    Text target;
    Text temporary;
    bool committed = false;
  };
  std::vector<Entry> entries_;
};

// Asks the desktop to open a file (xdg-open found on PATH, started detached; ShellExecuteA on
// Windows). Returns false when there is no opener or it could not be started; never waits.
bool OpenWithDesktop(const Text& path);

}  // namespace kelbo
