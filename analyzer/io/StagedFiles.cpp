#include "StagedFiles.h"

#include "Paths.h"
#include "Probes.h"
#include "StagedFilesSystem.h"

#include <algorithm>
#include <exception>
#include <new>
#include <ostream>
#include <stdexcept>
#include <system_error>
#include <thread>

namespace kelbo::io {
namespace staging {
namespace {

bool IsUniqueCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

}  // namespace

bool IsOurTemporaryName(std::string_view name) {
  const std::size_t fixed = 1 + kTemporaryMarker.size() + kTemporaryUniqueLength;
  if (name.size() <= fixed || name.front() != '.') return false;
  const std::string_view unique = name.substr(name.size() - kTemporaryUniqueLength);
  if (!std::all_of(unique.begin(), unique.end(), IsUniqueCharacter)) return false;
  return name.substr(name.size() - kTemporaryUniqueLength - kTemporaryMarker.size(),
                     kTemporaryMarker.size()) == kTemporaryMarker;
}

Text TemporaryPattern(const Text& path) {
  const std::size_t added = 1 + kTemporaryMarker.size() + kTemporaryUniqueLength;
  Text name = FileNameOf(path);
  if (name.size() + added > kLongestFileName) name.resize(kLongestFileName - added);
  return JoinPath(FolderOf(path),
                  "." + name + Text(kTemporaryMarker) + Text(kTemporaryUniqueLength, 'X'));
}

Text ListingFolder(const Text& path) {
  const Text folder = FolderOf(path);
  return folder.empty() ? "." : folder;
}

PieceWriter::PieceWriter(std::function<bool(const char*, std::size_t)> write)
    : write_(std::move(write)), buffer_(32 * 1024) {
  setp(buffer_.data(), buffer_.data() + buffer_.size());
}

std::streamsize PieceWriter::xsputn(const char* data, std::streamsize n) {
  if (n < static_cast<std::streamsize>(buffer_.size())) return std::streambuf::xsputn(data, n);
  if (!Drain()) return 0;
  if (!write_(data, static_cast<std::size_t>(n))) {
    failed_ = true;
    return 0;
  }
  return n;
}

PieceWriter::int_type PieceWriter::overflow(int_type c) {
  if (!Drain()) return traits_type::eof();
  if (!traits_type::eq_int_type(c, traits_type::eof())) {
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
  }
  return traits_type::not_eof(c);
}

int PieceWriter::sync() { return Drain() ? 0 : -1; }

bool PieceWriter::Drain() {
  const std::size_t n = static_cast<std::size_t>(pptr() - pbase());
  if (!failed_ && n > 0 && !write_(pbase(), n)) failed_ = true;
  setp(buffer_.data(), buffer_.data() + buffer_.size());
  return !failed_;
}

}  // namespace staging

using namespace staging;

StagedFiles::~StagedFiles() {
  for (const Entry& e : entries_) {
    if (!e.committed) RemoveFile(e.temporary);
  }
}

void StagedFiles::Add(const Text& path, const Text& contents) {
  Add(path, [&contents](std::ostream& out) {
    out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
  });
}

void StagedFiles::Add(const Text& path, const Writer& write) { AddTogether({{path, write}}); }

void StagedFiles::ClearFolderOnce(const Text& folder) {
  {
    const std::lock_guard<std::mutex> lock(foldersGuard_);
    if (std::find(clearedFolders_.begin(), clearedFolders_.end(), folder) != clearedFolders_.end())
      return;
    clearedFolders_.push_back(folder);
  }
  // Only long-left temporaries go, so the files staged there meanwhile are safe.
  ClearStaleTemporaries(folder);
}

void StagedFiles::AddTogether(const std::vector<Output>& outputs) {
  struct Outcome {
    Text temporary;
    std::exception_ptr error;
  };
  std::vector<Outcome> outcomes(outputs.size());
  entries_.reserve(entries_.size() + outputs.size());
  const auto stage = [this, &outputs, &outcomes](std::size_t i) {
    try {
      ClearFolderOnce(ListingFolder(outputs[i].path));
      WriteTemporary(outputs[i].path, outputs[i].write, outcomes[i].temporary);
    } catch (...) {
      outcomes[i].error = std::current_exception();
    }
  };
  // The first is written here, beside the threads of the others; one whose thread cannot be
  // started waits its turn here.
  std::vector<std::thread> threads;
  threads.reserve(outputs.size());
  std::vector<std::size_t> later;
  later.reserve(outputs.size());
  for (std::size_t i = 1; i < outputs.size(); ++i) {
    try {
      threads.emplace_back(stage, i);
    } catch (...) {  // no thread (or no memory for one): written here, in turn
      later.push_back(i);
    }
  }
  if (!outputs.empty()) stage(0);
  for (const std::size_t i : later) stage(i);
  for (std::thread& t : threads) t.join();
  try {
    for (std::size_t i = 0; i < outputs.size(); ++i) {
      if (outcomes[i].temporary.empty()) continue;
      entries_.push_back({outputs[i].path, outcomes[i].temporary});
      outcomes[i].temporary.clear();
    }
  } catch (...) {
    // No memory to keep a name: the temporaries not yet kept go at once.
    for (const Outcome& o : outcomes) {
      if (!o.temporary.empty()) RemoveFile(o.temporary);
    }
    throw;
  }
  for (const Outcome& o : outcomes) {
    if (o.error) std::rethrow_exception(o.error);
  }
}

void StagedFiles::Commit() {
  // A folder in a file's place fails its rename, whichever comes first: known before anything
  // moves, it costs nothing.
  for (const Entry& e : entries_) {
    if (IsFolder(e.target)) {
      throw std::runtime_error("cannot write " + e.target +
                               ": a folder of that name is in the way" + kNothingWritten);
    }
  }
  // New names first: until the first old file is replaced, a failure can still undo it all.
  std::vector<std::size_t> order;
  std::vector<bool> replaces(entries_.size());
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    replaces[i] = EntryExists(entries_[i].target);
    if (!replaces[i]) order.push_back(i);
  }
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    if (replaces[i]) order.push_back(i);
  }
  // A rename that cannot go through (another user's file in a sticky folder, a temporary gone)
  // is found before any old file is replaced.
  for (const std::size_t i : order) {
    const Text blocked = RenameBlocked(entries_[i].temporary, entries_[i].target);
    if (!blocked.empty()) {
      throw std::runtime_error(Text("cannot ") + (replaces[i] ? "replace " : "create ") +
                               entries_[i].target + ": " + blocked + kNothingWritten);
    }
  }
  ReplacedFiles replaced;
  std::vector<std::size_t> done;
  done.reserve(order.size());  // a name put in place is always known
  // The names this run created go again; what it replaced cannot come back.
  const auto takeBack = [&] {
    for (const std::size_t j : done) {
      if (!replaces[j]) RemoveFile(entries_[j].target);
    }
  };
  for (const std::size_t i : order) {
    Entry& e = entries_[i];
    if (replaces[i]) {
      try {
        replaced.Hold(e.target);
      } catch (const std::bad_alloc&) {
        takeBack();
        throw;
      }
    }
    if (!RenameOver(e.temporary, e.target)) {
      const Text reason = SystemReason();
      takeBack();
      Text gone;
      for (const std::size_t j : done) {
        if (replaces[j]) gone += (gone.empty() ? "" : ", ") + entries_[j].target;
      }
      const Text outcome =
          gone.empty() ? Text(kNothingWritten)
                       : "; already replaced: " + gone + "; no other result file was written";
      throw std::runtime_error(Text("cannot ") + (replaces[i] ? "replace " : "create ") + e.target +
                               ": " + reason + outcome);
    }
    e.committed = true;
    done.push_back(i);
  }
}

}  // namespace kelbo::io
