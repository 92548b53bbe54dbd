#pragma once

#include "common/Text.h"

#include <vector>

namespace kelbo {

// The names of the regular files directly in `folder` ("" is the current folder), in no
// particular order; empty when the folder cannot be read.
std::vector<Text> FolderEntries(const Text& folder);

// The last part of a path: "final2.dem" of "/demos/final2.dem".
Text FileNameOf(const Text& path);

}  // namespace kelbo
