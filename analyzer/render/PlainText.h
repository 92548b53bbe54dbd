#pragma once

#include "common/Text.h"

#include <string_view>

namespace kelbo::render {

// A demo's text as plain ASCII for the text files: the alternate font's high bit masked, its
// bracket and digit glyphs as those characters, every other control byte as '_'.
Text ReadableText(const Text& raw);
// The same, appended to `out`.
void AppendReadableText(Text& out, std::string_view raw);

// A path or other text of the user's for a console or a text file: control characters shown
// as \xHH, so a file name cannot move the cursor or end a line.
Text EscapedControls(const Text& text);

// Text of the user's (the configuration's title) for every output: valid UTF-8 kept, each byte
// of an invalid sequence and each control character (a NUL among them) as U+FFFD.
Text CleanUserText(const Text& text);

}  // namespace kelbo::render
