#include "HtmlLog.h"

#include "analyzer/render/DemoText.h"
#include "analyzer/render/Templates.h"

namespace kelbo::render {
namespace {

Text FileName(const Text& path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == Text::npos ? path : path.substr(slash + 1);
}

}  // namespace

Text BuildConsolePage(const RenderFacts& facts) {
  static const stats::Match kNoMatch;
  const stats::Match& match = facts.match != nullptr ? *facts.match : kNoMatch;
  int counts[4] = {0, 0, 0, 0};
  List demos;
  int n = 0;
  for (const stats::Demo& d : match.demos) {
    List lines;
    for (const stats::ConsoleLine& line : d.console) {
      using Kind = stats::ConsoleLine::Kind;
      static const char* const kKinds[] = {"plain", "chat", "obituary", "centre"};
      static const char* const kLabels[] = {"", "chat", "death", "centre"};
      const int k = static_cast<int>(line.kind);
      ++counts[k];
      // Quake 1's chat and highlight marks lead the line; the kind column says what they did.
      Text text = line.text;
      while (!text.empty() && (text[0] == '\x01' || text[0] == '\x02')) text.erase(0, 1);
      lines.push_back(Object{{"kind", kKinds[k]},
                             {"label", line.kind == Kind::Plain ? Text{} : Text(kLabels[k])},
                             {"clock", Clock(line.time, true)},
                             {"runs", RunsValue(text)}});
    }
    demos.push_back(
        Object{{"id", "d" + std::to_string(++n)},
               {"file", FileName(d.file)},
               {"path", d.file},
               {"format", Text(FormatName(d.format)) + ", protocol " + std::to_string(d.protocol)},
               {"none", lines.empty()},
               {"lines", lines}});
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
  return RenderTemplate("console", page);
}

}  // namespace kelbo::render
