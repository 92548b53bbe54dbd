#pragma once

// What the staging and the commit are made of. StagedFiles.cpp holds the part every system
// shares; each system's primitives are in StagedFiles_posix.cpp or StagedFiles_win32.cpp.
#include "StagedFiles.h"

#include <cstddef>
#include <functional>
#include <streambuf>
#include <string_view>
#include <vector>

namespace kelbo::io::staging {

inline constexpr std::string_view kTemporaryMarker = ".kelbo-tmp-";
inline constexpr std::size_t kTemporaryUniqueLength = 6;
inline constexpr const char* kNothingWritten = "; no result file was written";
// The longest file name the systems we write on take, in bytes.
inline constexpr std::size_t kLongestFileName = 255;

// ".NAME.kelbo-tmp-" and exactly six letters or digits, NAME not empty: our temporaries alone.
bool IsOurTemporaryName(std::string_view name);

// The name a staged file is written under before it is renamed to `path`, its last six
// characters still to be filled in. It fits wherever the name of `path` fits: a long name is
// cut short in it, the unique characters keep it apart from the others.
Text TemporaryPattern(const Text& path);

// The folder a path is in, "." for the current one.
Text ListingFolder(const Text& path);

// The system's reason for the last failure, in words.
Text SystemReason();

// An output stream's buffer that hands full pieces to the platform's writer, and a piece the
// size of its own straight on; the first failure stops it, and the stream goes bad. The
// renderers gather their own large pieces, and the files are written side by side, each
// through one of these: it stays small.
class PieceWriter final : public std::streambuf {
 public:
  explicit PieceWriter(std::function<bool(const char*, std::size_t)> write);
  bool Failed() const { return failed_; }

 protected:
  std::streamsize xsputn(const char* data, std::streamsize n) override;
  int_type overflow(int_type c) override;
  int sync() override;

 private:
  bool Drain();
  std::function<bool(const char*, std::size_t)> write_;
  std::vector<char> buffer_;
  bool failed_ = false;
};

// Each system's primitives. WriteTemporary creates a temporary beside `path`, names it in
// `temporary` as soon as it exists (so that whatever happens next it is removed), writes it
// and flushes it to disk.
bool EntryExists(const Text& path);
bool RenameOver(const Text& from, const Text& to);
// Why renaming `from` over `to` would fail, or nothing when it can go through: checked for
// every file before the first is renamed, so that a run which cannot put all of them in
// place replaces none.
Text RenameBlocked(const Text& from, const Text& to);
void RemoveFile(const Text& path);
void ClearStaleTemporaries(const Text& folder);
void WriteTemporary(const Text& path, const StagedFiles::Writer& write, Text& temporary);

// The files a commit replaces, held until every rename is done and then let go together, each
// in a thread of its own: where a file's blocks are freed only once the disk has been told (a
// file system that discards them), those waits overlap rather than add up. Windows holds none.
class ReplacedFiles final {
 public:
  ReplacedFiles() = default;
  ReplacedFiles(const ReplacedFiles&) = delete;
  ReplacedFiles& operator=(const ReplacedFiles&) = delete;
  ~ReplacedFiles();
  void Hold(const Text& path);

 private:
  std::vector<int> held_;
};

}  // namespace kelbo::io::staging
