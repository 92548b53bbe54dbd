#include "HtmlLog.h"

#include "analyzer/render/DemoText.h"
#include "analyzer/render/Templates.h"

#include <ostream>
#include <sstream>

namespace kelbo::render {
namespace {

Text FileName(const Text& path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == Text::npos ? path : path.substr(slash + 1);
}

}  // namespace

void WriteConsolePage(std::ostream& out, const RenderFacts& facts) {
  static const stats::Match kNoMatch;
  const stats::Match& match = facts.match != nullptr ? *facts.match : kNoMatch;
  static const char* const kKinds[] = {"plain", "chat", "obituary", "centre"};
  static const char* const kLabels[] = {"", "chat", "death", "centre"};
  int counts[4] = {0, 0, 0, 0};
  List demos;
  int n = 0;
  for (const stats::Demo& d : match.demos) {
    for (int k = 0; k < 4; ++k) {
      counts[k] += static_cast<int>(d.console.Count(static_cast<stats::ConsoleLine::Kind>(k)));
    }
    demos.push_back(
        Object{{"id", "d" + std::to_string(++n)},
               {"file", FileName(d.file)},
               {"path", d.file},
               {"format", Text(FormatName(d.format)) + ", protocol " + std::to_string(d.protocol)},
               {"none", d.console.empty()}});
  }
  Object page{{"title", facts.config.title},
              {"charset", facts.charset},
              {"theme", facts.config.theme},
              {"alignLeft", facts.request.alignLeft},
              {"demos", demos},
              {"plains", counts[0]},
              {"chats", counts[1]},
              {"obituaries", counts[2]},
              {"centres", counts[3]},
              {"hasPlains", counts[0] > 0},
              {"hasChats", counts[1] > 0},
              {"hasObituaries", counts[2] > 0},
              {"hasCentres", counts[3] > 0}};

  // Line by line: the page of a long demo never holds all its lines.
  const Text demosLoop = "{{#demos}}\n<section", linesLoop = "{{#lines}}", linesEnd = "{{/lines}}",
             demosEnd = "{{/demos}}\n</main>";
  TemplatePiece head("console", {}, demosLoop);
  TemplatePiece demoHead("console", demosLoop, linesLoop);
  TemplatePiece lineRow("console", linesLoop, linesEnd);
  TemplatePiece demoTail("console", linesEnd, demosEnd);
  TemplatePiece tail("console", demosEnd, {});
  const TemplateData pageData(page);
  head.Render(out, {}, page);
  for (std::size_t i = 0; i < match.demos.size(); ++i) {
    const stats::Demo& d = match.demos[i];
    const Object& demo = demos[i].object;
    const TemplateData demoData(demo);
    demoHead.Render(out, {&pageData}, demo);
    d.console.ForEach([&](const stats::ConsoleLine& line) {
      using Kind = stats::ConsoleLine::Kind;
      const int k = static_cast<int>(line.kind);
      // Quake 1's chat and highlight marks lead the line; the kind column says what they did.
      Text text = line.text;
      while (!text.empty() && (text[0] == '\x01' || text[0] == '\x02')) text.erase(0, 1);
      lineRow.Render(out, {&pageData, &demoData},
                     Object{{"kind", kKinds[k]},
                            {"label", line.kind == Kind::Plain ? Text{} : Text(kLabels[k])},
                            {"clock", Clock(line.time, true)},
                            {"runs", RunsValue(text)}});
    });
    demoTail.Render(out, {&pageData}, demo);
  }
  tail.Render(out, {}, page);
}

Text BuildConsolePage(const RenderFacts& facts) {
  std::ostringstream out;
  WriteConsolePage(out, facts);
  return std::move(out).str();
}

}  // namespace kelbo::render
