#pragma once

#include "analyzer/stats/Match.h"
#include "common/Text.h"

#include <iosfwd>

namespace kelbo::render {

// NAME.json: the match's numbers for league sites and tests, in the schema analyzer/README.md
// documents. UTF-8; names both readable and as the demo's bytes.
Text BuildJson(const stats::Match& match);
void WriteJson(std::ostream& out, const stats::Match& match);

// A JSON string literal of UTF-8 text.
Text JsonString(const Text& utf8);

// The demo's bytes as a JSON string whose code points U+0000-U+00FF are those bytes.
Text JsonRawBytes(const Text& raw);

}  // namespace kelbo::render
