#pragma once

#include "common/Text.h"

#include <vector>

namespace kelbo::io {

// The names of the regular files directly in `folder` ("" is the current folder), in no
// particular order; empty when the folder cannot be read.
std::vector<Text> FolderEntries(const Text& folder);

}  // namespace kelbo::io
