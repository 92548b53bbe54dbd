/*
 * Creates, flushes, renames and deletes staged files through the Win32 calls whose names end in A.
 * WriteTemporary takes a pattern, lets FillUnique choose its last characters, creates the file
 * exclusively and streams the writer's output into it through a PieceWriter. ClearStaleTemporaries
 * removes old files of that same name shape from a folder. Failures are worded from the thread's
 * last error, so SystemReason has to be called before another system call replaces it.
 */
#include "Paths.h"
#include "Probes.h"
#include "StagedFilesSystem.h"

#include <atomic>
#include <cstdint>
#include <ostream>
#include <stdexcept>
#include <string_view>

#include <windows.h>

namespace kelbo::io {
namespace staging {

Text SystemReason() { return "system error " + std::to_string(GetLastError()); }

bool EntryExists(const Text& path) { return PathExists(path); }

bool RenameOver(const Text& from, const Text& to) {
  // Without the replace flag the call fails when `to` already exists.
  return MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
}

Text RenameBlocked(const Text& from, const Text& to) {
  if (GetFileAttributesA(from.c_str()) == INVALID_FILE_ATTRIBUTES) return SystemReason();
  // A read-only file is never replaced by a rename.
  const DWORD target = GetFileAttributesA(to.c_str());
  // INVALID_FILE_ATTRIBUTES has every bit set, the read-only one too, so a missing target must be
  // ruled out before the bit is tested.
  if (target != INVALID_FILE_ATTRIBUTES && (target & FILE_ATTRIBUTE_READONLY) != 0) {
    return "the file is read-only";
  }
  return {};
}

void RemoveFile(const Text& path) { DeleteFileA(path.c_str()); }

ReplacedFiles::~ReplacedFiles() = default;

void ReplacedFiles::Hold(const Text&) {}

namespace {

std::uint64_t FileTimeValue(const FILETIME& t) {
  // The high half is widened before the shift, as shifting a 32-bit value by 32 is undefined.
  return (static_cast<std::uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
}

}  // namespace

void ClearStaleTemporaries(const Text& folder) {
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA(JoinPath(folder, "*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  // File times count hundreds of nanoseconds.
  const std::uint64_t age =
      static_cast<std::uint64_t>(StagedFiles::kStaleTemporaryAgeSeconds) * 10'000'000u;
  do {
    if (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))
      continue;
    if (!IsOurTemporaryName(found.cFileName)) continue;
    const std::uint64_t written = FileTimeValue(found.ftLastWriteTime);
    // The age is added to the write time rather than subtracted from now: a file dated in the
    // future would wrap an unsigned difference and look very old. The limit here is 600 s, or
    // 6,000,000,000 units, which needs 64 bits.
    if (FileTimeValue(now) > written + age) DeleteFileA(JoinPath(folder, found.cFileName).c_str());
  } while (FindNextFileA(search, &found));
  FindClose(search);
}

namespace {

// Six letters or digits that no other run is likely to choose at the same moment; a clash is
// still caught by creating the file exclusively.
void FillUnique(Text& pattern) {
  // Shared by the staging threads: each takes a step of its own.
  static std::atomic<std::uint64_t> state = 0;
  const std::uint64_t step = 0x9E3779B97F4A7C15u ^
                             (static_cast<std::uint64_t>(GetCurrentProcessId()) << 32) ^
                             GetTickCount64();
  // fetch_add returns the value before the addition, so adding `step` again gives the new state
  // without a second read that another thread could get in between.
  std::uint64_t z = state.fetch_add(step) + step;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
  z ^= z >> 31;
  constexpr std::string_view kAlphabet =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  for (std::size_t i = pattern.size() - kTemporaryUniqueLength; i < pattern.size(); ++i) {
    pattern[i] = kAlphabet[z % kAlphabet.size()];
    z /= kAlphabet.size();
  }
}

}  // namespace

void WriteTemporary(const Text& path, const StagedFiles::Writer& write, Text& temporary) {
  Text name = TemporaryPattern(path);
  HANDLE file = INVALID_HANDLE_VALUE;
  for (int attempt = 0; attempt < 100 && file == INVALID_HANDLE_VALUE; ++attempt) {
    FillUnique(name);
    file = CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
    // A name already taken is worth another try; other errors would most likely come back with a
    // new name too, so they end the loop.
    if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) break;
  }
  if (file == INVALID_HANDLE_VALUE) {
    throw std::runtime_error("cannot create a file beside " + path + ": " + SystemReason() +
                             kNothingWritten);
  }
  temporary = name;
  PieceWriter piece([file](const char* data, std::size_t size) {
    DWORD written = 0;
    return WriteFile(file, data, static_cast<DWORD>(size), &written, nullptr) && written == size;
  });
  std::ostream out(&piece);
  try {
    write(out);
  } catch (...) {
    // The file was opened without sharing, so it can't be deleted by name until this handle is
    // closed.
    CloseHandle(file);
    throw;
  }
  out.flush();
  const bool ok = !piece.Failed() && out.good() && FlushFileBuffers(file);
  // Read before CloseHandle, which may change the last error.
  const Text reason = SystemReason();
  CloseHandle(file);
  if (!ok) throw std::runtime_error("cannot write " + path + ": " + reason + kNothingWritten);
}

}  // namespace staging
}  // namespace kelbo::io
