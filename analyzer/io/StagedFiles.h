#pragma once

#include "common/Text.h"

#include <functional>
#include <iosfwd>
#include <mutex>
#include <vector>

namespace kelbo::io {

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

}  // namespace kelbo::io
