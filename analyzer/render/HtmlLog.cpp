/*
 * Writes the console page in two passes over the demos. The first counts the lines of each kind
 * and gathers one template object per demo, because the page's head is rendered before any line is
 * written. The second renders the per-demo pieces and streams the lines between them, so the lines
 * are not collected in the template data.
 */
#include "HtmlLog.h"

#include "analyzer/io/Paths.h"
#include "analyzer/render/DemoText.h"
#include "analyzer/render/MarkupWriter.h"
#include "analyzer/render/Templates.h"
#include "analyzer/stats/Clock.h"

#include <ostream>
#include <sstream>
#include <string_view>

namespace kelbo::render {

void WriteConsolePage(std::ostream& out, const RenderView& view) {
  static const stats::Match kNoMatch;
  const stats::Match& match = view.match != nullptr ? *view.match : kNoMatch;
  // Both tables and counts are indexed by the numeric value of the line's kind, so their order
  // must follow the enum and a fifth kind would need a fifth entry in each.
  static const char* const kKinds[] = {"plain", "chat", "obituary", "centre"};
  static const char* const kLabels[] = {"", "chat", "death", "centre"};
  int counts[4] = {0, 0, 0, 0};
  List demos;
  int n = 0;
  for (const stats::Demo& d : match.demos) {
    for (int k = 0; k < 4; ++k) {
      // Summed over all the demos: the has... flags below speak for the whole page, not for one
      // demo.
      counts[k] += static_cast<int>(d.console.Count(static_cast<stats::ConsoleLine::Kind>(k)));
    }
    demos.push_back(
        Object{{"id", "d" + std::to_string(++n)},
               {"file", io::FileNameOf(d.file)},
               {"path", d.file},
               {"format", Text(FormatName(d.format)) + ", protocol " + std::to_string(d.protocol)},
               {"none", d.console.empty()}});
  }
  Object page{{"title", view.title},
              {"charset", view.charset},
              {"theme", view.theme},
              {"alignLeft", view.alignLeft},
              {"demos", demos},
              {"plains", counts[0]},
              {"chats", counts[1]},
              {"obituaries", counts[2]},
              {"centres", counts[3]},
              {"hasPlains", counts[0] > 0},
              {"hasChats", counts[1] > 0},
              {"hasObituaries", counts[2] > 0},
              {"hasCentres", counts[3] > 0}};

  // Line by line, each written straight into the page: a long demo prints without end.
  const Text demosLoop = "{{#demos}}\n<section", lines = "{{! the demo's lines",
             demosEnd = "{{/demos}}\n</main>";
  // Each marker ends one piece and starts the next, so the four pieces follow one another through
  // the template. The loop over the demos is run here by hand, rendering the middle two once per
  // demo.
  TemplatePiece head("console", {}, demosLoop);
  TemplatePiece demoHead("console", demosLoop, lines);
  TemplatePiece demoTail("console", lines, demosEnd);
  TemplatePiece tail("console", demosEnd, {});
  const TemplateData pageData(page);
  head.Render(out, {}, page);
  for (std::size_t i = 0; i < match.demos.size(); ++i) {
    const stats::Demo& d = match.demos[i];
    // The list was filled in the order of match.demos, one object each, so one index serves both.
    const Object& demo = demos[i].object;
    demoHead.Render(out, {&pageData}, demo);
    {
      MarkupWriter w(out);
      Text clock;
      d.console.ForEach([&w, &clock](const stats::ConsoleLine& line) {
        const int k = static_cast<int>(line.kind);
        // Quake 1's chat and highlight marks lead the line; the kind column says what they did.
        std::string_view text = line.text;
        while (!text.empty() && (text[0] == '\x01' || text[0] == '\x02')) text.remove_prefix(1);
        // AppendClock adds to what is there; without the clear every line would repeat the earlier
        // stamps.
        clock.clear();
        stats::AppendClock(clock, line.time, true);
        w.Raw("<li class=\"l-")
            .Raw(kKinds[k])
            .Raw("\"><span class=\"ts\">")
            .Raw(clock)
            .Raw("</span><span class=\"kind\">")
            .Raw(kLabels[k])
            .Raw("</span><span class=\"tx\">");
        WriteRuns(w, text);
        w.Raw("</span></li>\n");
      });
    }
    demoTail.Render(out, {&pageData}, demo);
  }
  tail.Render(out, {}, page);
}

Text BuildConsolePage(const RenderView& view) {
  std::ostringstream out;
  WriteConsolePage(out, view);
  return std::move(out).str();
}

}  // namespace kelbo::render
