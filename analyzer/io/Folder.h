#pragma once

#include "common/Text.h"

#include <vector>

namespace kelbo::io {

// What stands at a name in a folder, links followed.
enum class EntryKind { File, Folder, Fifo, Device, Socket, BrokenLink, Other };

struct FolderEntry {
  Text name;
  EntryKind kind;
};

// Everything directly in `folder` ("" is the current folder) but "." and "..", in no
// particular order; empty when the folder cannot be read. Nothing is opened to tell a kind.
std::vector<FolderEntry> FolderEntries(const Text& folder);

// A kind that is not a file in words, for a warning: "a FIFO", "a folder", ...
Text KindInWords(EntryKind kind);

}  // namespace kelbo::io
