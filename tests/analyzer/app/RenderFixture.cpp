// Writes the HTML and SVG files of a hand-built match for a command line's options, as the
// analyzer would for a real demo: the pages' browser check and the README's picture run on it.
//   kelbo_render_fixture FOLDER STEM single|series|plain|crowd "OPTION TOKENS"
// (plain: the series with ordinary names, for pictures; crowd: 50 players on one map)
#include "MatchFixture.h"
#include "analyzer/app/OutputPlan.h"
#include "analyzer/app/RunView.h"
#include "analyzer/cli/CommandGrammar.h"
#include "analyzer/cli/ConfigFile.h"
#include "analyzer/cli/OptionValues.h"
#include "analyzer/io/Probes.h"

#include <fstream>
#include <iostream>

int main(int argc, char** argv) {
  using namespace kelbo;
  if (argc != 5) {
    std::cerr
        << "usage: kelbo_render_fixture FOLDER STEM single|series|plain|crowd \"OPTION TOKENS\"\n";
    return 2;
  }
  const Text folder = argv[1], stem = argv[2], tokens = argv[4];
  try {
    const cli::AnalyzerRequest request = cli::ParseAnalyzerCommandLine(
        "kelbo1.exe " + folder + "/" + stem + ".qwd" + tokens, [](const Text&) { return true; },
        [](const Text&) { return true; });
    const Text kind = argv[3];
    const stats::Match match =
        fixture::AsShown(kind == "crowd" ? fixture::OneSection(fixture::CrowdSection(50))
                                         : fixture::RichMatch(kind != "single", kind != "plain"),
                         request);
    const cli::AnalyzerConfig config =
        cli::LoadConfig(request.configFile, io::PathExists, io::IsRegularFile);
    std::vector<app::PlannedOutput> planned;
    // The pages and graphs only: the fixture is for what a browser shows.
    for (const app::PlannedOutput& p : app::PlanOutputs(request, false, folder, stem)) {
      if (p.what != render::Output::TextLog && p.what != render::Output::ConsoleText) {
        planned.push_back(p);
      }
    }
    std::vector<Text> files;
    for (const auto& p : planned) files.push_back(p.path);
    const render::RenderView view =
        app::ViewOf(match, request, config, cli::ReadOptionValues(request).chartType, files);
    for (const auto& p : planned) {
      std::ofstream out(p.path, std::ios::binary);
      out << render::RenderOutput(p.what, view);
      if (!out.flush()) {
        std::cerr << "cannot write " << p.path << "\n";
        return 5;
      }
      std::cout << p.path << "\n";
    }
  } catch (const std::exception& e) {
    std::cerr << e.what() << "\n";
    return 2;
  }
  return 0;
}
