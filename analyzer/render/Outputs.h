#pragma once

#include "analyzer/render/View.h"

#include <iosfwd>

namespace kelbo::render {

// The files a run can write.
enum class Output { ResultPage, TextLog, ConsoleText, WaysGraph, TimeGraph, ConsolePage, Json };

// Which of the opening switches opens a file: " /ah", " /al", " /ag"; " /a" opens every one
// but those for programs.
enum class OpenedBy { ResultPage, Logs, Graphs, Nothing };

struct OutputKind {
  Output what;
  const char* suffix;  // after the demo's stem
  OpenedBy openedBy;
};

// Every output, in the order a run writes and opens them.
inline constexpr OutputKind kOutputs[] = {
    {Output::ResultPage, ".html", OpenedBy::ResultPage},
    {Output::TextLog, ".log", OpenedBy::Logs},
    {Output::ConsoleText, "-console.txt", OpenedBy::Logs},
    {Output::WaysGraph, "-ways.svg", OpenedBy::Graphs},
    {Output::TimeGraph, "-time.svg", OpenedBy::Graphs},
    {Output::ConsolePage, "-console.html", OpenedBy::Logs},
    {Output::Json, ".json", OpenedBy::Nothing},
};

const OutputKind& KindOf(Output what);

// One output's contents, written into `out` as it is made. The result page shows the graphs
// this run writes inline.
void WriteOutput(std::ostream& out, Output what, const RenderView& view);
// The same, whole.
Text RenderOutput(Output what, const RenderView& view);

}  // namespace kelbo::render
