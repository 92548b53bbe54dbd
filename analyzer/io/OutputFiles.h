#pragma once

#include "common/Text.h"

#include <functional>
#include <iosfwd>
#include <mutex>
#include <vector>

namespace kelbo {

// The analyzer's whole contact with the operating system: files, the temporary folder, its own
// command line and the desktop's opener.

bool PathExists(const Text& path);
bool IsRegularFile(const Text& path);
bool IsFolder(const Text& path);

// Whether two paths reach one and the same existing file, however they are spelt: "./" and
// doubled separators, links (hard or symbolic), letter case where the system ignores it. Told
// by the file's identity (device and inode; volume and file index on Windows), not its name.
bool SameFile(const Text& a, const Text& b);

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

// Writes a set of files so that none is ever seen half written and an old file stays until
// every new one is ready: each is written and flushed under a temporary name in its own folder,
// and only when all are written are they renamed into place, those that replace nothing first.
// Files staged together are written at once, each in a thread of its own.
// A failed rename takes back the names this run created; a file it had already replaced cannot
// come back and is named in the error. What is left uncommitted is removed on destruction.
//
// Temporary names have a shape no user file has, ".NAME.kelbo-tmp-XXXXXX" (six letters or
// digits), and the first file staged into a folder clears ours that a killed run left there:
// that exact shape, a plain file of this user's, last written more than
// kStaleTemporaryAgeSeconds ago. A run holds its temporaries only for the seconds it takes to
// write them, so no live run's are of that age.
class StagedFiles final {
 public:
  static constexpr int kStaleTemporaryAgeSeconds = 10 * 60;

  StagedFiles() = default;
  StagedFiles(const StagedFiles&) = delete;
  StagedFiles& operator=(const StagedFiles&) = delete;
  ~StagedFiles();

  using Writer = std::function<void(std::ostream&)>;
  struct Output {
    Text path;
    Writer write;
  };

  // Throws std::runtime_error naming the file, the system's reason and what is left on disk.
  void Add(const Text& path, const Text& contents);
  // The same, the contents written by `write` straight into the temporary file, so that no
  // output need ever be held whole in memory. What `write` throws is passed on.
  void Add(const Text& path, const Writer& write);
  // Every one of `outputs` at once, each written and flushed in a thread of its own, so that
  // they take about as long as the slowest; the writers must be safe to run side by side.
  // Returns once all are done; when any failed, throws what the first of them in this order
  // threw.
  void AddTogether(const std::vector<Output>& outputs);
  void Commit();

 private:
  struct Entry {
    Text target;
    Text temporary;
    bool committed = false;
  };
  // The first caller for a folder clears it; the others go on at once.
  void ClearFolderOnce(const Text& folder);

  std::vector<Entry> entries_;
  std::mutex foldersGuard_;  // the staging threads share the folders cleared so far
  std::vector<Text> clearedFolders_;
};

// Asks the desktop to open a file (xdg-open found on PATH, started detached; ShellExecuteA on
// Windows). Returns false when there is no opener or it could not be started; never waits.
bool OpenWithDesktop(const Text& path);

}  // namespace kelbo
