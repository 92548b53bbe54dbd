#pragma once

#include "common/Text.h"

namespace kelbo::io {

// What the file system holds at a path, links followed.
bool PathExists(const Text& path);
bool IsRegularFile(const Text& path);
bool IsFolder(const Text& path);

// Whether two paths reach one and the same existing file, however they are spelt: "./" and
// doubled separators, links (hard or symbolic), letter case where the system ignores it. Told
// by the file's identity (device and inode; volume and file index on Windows), not its name.
bool SameFile(const Text& a, const Text& b);

// The name of the local 8-bit character set, for the HTML files' charset declaration.
Text LocalCharsetName();

}  // namespace kelbo::io
