#pragma once

#include "analyzer/render/MarkupWriter.h"
#include "analyzer/render/Templates.h"
#include "common/Text.h"

#include <string_view>
#include <vector>

namespace kelbo::render {

// A stretch of demo text that is all in the normal font or all in the alternate one (the high
// bit), already turned into readable ASCII.
struct TextRun {
  Text text;
  bool alternate = false;
};

std::vector<TextRun> DisplayRuns(const Text& raw);

// The runs as the templates take them: a list of {text, alt}; the "run" template shows them.
Value RunsValue(const Text& raw);

// The same runs written as the "run" template shows them: the alternate font marked, the text
// of every run through the escaper.
void WriteRuns(MarkupWriter& w, std::string_view raw);

// The text as one plain string (the alternate font shown as the normal one), for SVG labels,
// sorting and the colour assignment.
Text PlainText(const Text& raw);

}  // namespace kelbo::render
