/*
 * Filters the files a run created down to the paths whose kind the request's open flags select.
 */
#include "Opening.h"

#include <algorithm>

namespace kelbo {

std::vector<Text> FilesToOpen(const std::vector<CreatedFile>& created,
                              const cli::AnalyzerRequest& request) {
  std::vector<Text> open;
  for (const CreatedFile& file : created) {
    bool wanted = false;
    switch (file.kind) {
      case OutputKind::ResultPage:
        wanted = request.openAll || request.openHtml;
        break;
      case OutputKind::Graph:
        wanted = request.openAll || request.openGraphs;
        break;
      case OutputKind::Log:
        wanted = request.openAll || request.openLogs;
        break;
      case OutputKind::Json:
        break;
    }
    // The search through `open` drops a path already taken, so two entries sharing one path open
    // once, at the first one's place.
    if (wanted && std::find(open.begin(), open.end(), file.path) == open.end()) {
      open.push_back(file.path);
    }
  }
  return open;
}

}  // namespace kelbo
