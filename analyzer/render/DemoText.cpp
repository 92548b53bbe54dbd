#include "DemoText.h"

#include "analyzer/render/PlainText.h"

namespace kelbo::render {

std::vector<TextRun> DisplayRuns(const Text& raw) {
  std::vector<TextRun> runs;
  std::size_t start = 0;
  while (start < raw.size()) {
    const bool alternate = (static_cast<unsigned char>(raw[start]) & 0x80) != 0;
    std::size_t end = start;
    while (end < raw.size() && ((static_cast<unsigned char>(raw[end]) & 0x80) != 0) == alternate) {
      ++end;
    }
    runs.push_back({ReadableText(raw.substr(start, end - start)), alternate});
    start = end;
  }
  return runs;
}

Value RunsValue(const Text& raw) {
  List list;
  for (const TextRun& run : DisplayRuns(raw)) {
    list.push_back(Object{{"text", run.text}, {"alt", run.alternate}});
  }
  return list;
}

void WriteRuns(MarkupWriter& w, std::string_view raw) {
  for (std::size_t start = 0; start < raw.size();) {
    const bool alternate = (static_cast<unsigned char>(raw[start]) & 0x80) != 0;
    std::size_t end = start;
    while (end < raw.size() && ((static_cast<unsigned char>(raw[end]) & 0x80) != 0) == alternate) {
      ++end;
    }
    const std::string_view run = raw.substr(start, end - start);
    if (alternate) {
      w.Raw("<span class=\"alt\">").EscReadable(run).Raw("</span>");
    } else {
      w.EscReadable(run);
    }
    start = end;
  }
}

Text PlainText(const Text& raw) { return ReadableText(raw); }

}  // namespace kelbo::render
