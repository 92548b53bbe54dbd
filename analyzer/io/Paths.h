#pragma once

#include "common/Text.h"

namespace kelbo::io {

// The path rules of the system we run on, the only place they are written: '/' separates
// the parts of a path, and on Windows '\' does as well.
bool IsSeparator(char c);

// The last part of a path: "final2.dem" of "/demos/final2.dem".
Text FileNameOf(const Text& path);
// The folder part of a path ("" when it has none); the root keeps its separator.
Text FolderOf(const Text& path);
// The file name without its extension.
Text FileStem(const Text& path);
// `folder` and `name` joined with the system's separator; an empty folder gives `name`.
Text JoinPath(const Text& folder, const Text& name);

// The path from the root: a relative one joined to the current folder (GetFullPathNameA on
// Windows); empty when the current folder cannot be told.
Text AbsolutePath(const Text& path);

// TMPDIR (or /tmp) on POSIX, GetTempPathA on Windows, without a trailing separator.
Text TempFolder();

}  // namespace kelbo::io
