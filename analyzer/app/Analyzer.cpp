#include "Analyzer.h"

#include "analyzer/app/Opening.h"
#include "analyzer/cli/CommandGrammar.h"
#include "analyzer/cli/ConfigFile.h"
#include "analyzer/cli/OptionValues.h"
#include "analyzer/demo/DemoReader.h"
#include "analyzer/io/Folder.h"
#include "analyzer/io/OutputFiles.h"
#include "analyzer/render/ConsoleText.h"
#include "analyzer/render/Json.h"
#include "analyzer/render/Outputs.h"
#include "analyzer/render/Palette.h"
#include "analyzer/render/PlainText.h"
#include "analyzer/render/Report.h"
#include "analyzer/render/TextLog.h"
#include "analyzer/stats/Counter.h"
#include "analyzer/stats/Series.h"
#include "core/AnalyzerFacts.h"

#include <optional>
#include <ostream>

namespace kelbo {
namespace {

using render::EscapedControls;

enum class FileKind { Html, TextLog, Console, Json };

struct PlannedFile {
  FileKind kind;
  Text path;
  render::HtmlOutput html = render::HtmlOutput::ResultPage;  // which, for FileKind::Html
};

OutputKind OpeningKind(const PlannedFile& f) {
  switch (f.kind) {
    case FileKind::Html:
      switch (f.html) {
        case render::HtmlOutput::ResultPage:
          return OutputKind::ResultPage;
        case render::HtmlOutput::WaysGraph:
        case render::HtmlOutput::TimeGraph:
          return OutputKind::Graph;
        case render::HtmlOutput::ConsolePage:
          return OutputKind::Log;
      }
      break;
    case FileKind::TextLog:
    case FileKind::Console:
      return OutputKind::Log;
    case FileKind::Json:
      return OutputKind::Json;
  }
  return OutputKind::Log;
}

// One pass over the file: the reader's summary for the pages, the count for everything else.
stats::Demo CountDemo(const Text& path, bool keepConsole, DemoInfo* summary = nullptr) {
  stats::DemoCounter counter(path, {keepConsole});
  const DemoInfo info = ReadDemoFile(path, &counter);
  if (summary) *summary = info;
  return counter.Finish();
}

Text ConfigInWords(const AnalyzerConfig& config) {
  switch (config.source) {
    case AnalyzerConfig::Source::NotNamed:
      return "no configuration file was named; defaults used";
    case AnalyzerConfig::Source::Missing:
      return EscapedControls(config.path) + " does not exist; defaults used";
    case AnalyzerConfig::Source::Read:
      break;
  }
  return EscapedControls(config.path) + " read";
}

}  // namespace

int RunAnalyzer(const Text& commandLine, std::ostream& out, std::ostream& err) {
  const Text me = kAnalyzerFileName;
  AnalyzerRequest request;
  try {
    request = ParseAnalyzerCommandLine(commandLine, IsRegularFile, IsFolder);
  } catch (const CommandLineError& e) {
    err << me << ": " << EscapedControls(e.what()) << "\n"
        << "usage: " << me
        << " DEMO [/a] [/ag] [/ah] [/al] [/h] [/nk] [/nc] [/s] [/w] [/d] [/temp] [/nz] [/bX] "
           "/c:CONFIG [/tXX] [/l{i,c,h}] [/g{k,t}+]\n";
    return kExitBadCommandLine;
  }
  const Text shownDemo = EscapedControls(request.demo);

  if (!IsRegularFile(request.demo)) {
    err << me << ": the demo file " << shownDemo
        << (PathExists(request.demo) ? " is not a file\n" : " does not exist\n");
    if (request.demo.find(" /") != Text::npos) {
      err << me
          << ": (an unknown option, or one out of its order, reads as part of the demo "
             "path)\n";
    }
    return kExitBadDemo;
  }
  const bool wantConsole = request.logKinds.find('c') != Text::npos;
  // The console text is kept for the text file and for the HTML console page alike.
  const bool keepConsole = wantConsole || request.logKinds.find('h') != Text::npos;
  stats::Match match;
  DemoInfo summary;
  try {
    match.demos.push_back(CountDemo(request.demo, keepConsole, &summary));
  } catch (const std::exception& e) {
    err << me << ": cannot read the demo " << shownDemo << ": " << e.what() << "\n";
    return kExitBadDemo;
  }
  RunFacts facts;
  facts.request = request;
  facts.charset = LocalCharsetName();
  try {
    facts.config = LoadConfig(request.configFile);
  } catch (const ConfigError& e) {
    err << me << ": the configuration file cannot be used: " << EscapedControls(e.what()) << "\n";
    return kExitBadConfig;
  }

  const OptionValues values = ReadOptionValues(request);
  for (const Text& w : values.warnings) match.warnings.push_back(w);

  // The other demos of the series count too; one that cannot be read is left out, said so.
  if (!request.singleDemo) {
    const Text folder = FolderOf(request.demo);
    const std::vector<Text> members =
        stats::SeriesMembers(FileNameOf(request.demo), FolderEntries(folder));
    for (std::size_t i = 1; i < members.size(); ++i) {
      const Text path = JoinPath(folder, members[i]);
      try {
        match.demos.push_back(CountDemo(path, keepConsole));
      } catch (const std::exception& e) {
        match.warnings.push_back("the demo " + EscapedControls(path) +
                                 " of the series cannot be read and is left out: " + e.what());
      }
    }
  }
  std::vector<stats::Alias> aliases;
  for (const AnalyzerConfig::Alias& a : facts.config.aliases) aliases.push_back({a.from, a.to});
  match.combined = stats::Combine(match.demos, aliases);
  // Each section shows the joined names too: one name and one colour per player in the run.
  for (stats::Demo& d : match.demos) {
    for (stats::Section& s : d.sections) {
      for (stats::Player& p : s.players) p.name = stats::JoinedName(p.name, aliases);
    }
  }
  facts.demo = summary;
  for (stats::Demo& d : match.demos) {
    for (stats::Section& s : d.sections) {
      s = stats::ShownPlayers(std::move(s), request.keepNullplayers, values.topPlayers);
    }
  }
  match.combined =
      stats::ShownPlayers(std::move(match.combined), request.keepNullplayers, values.topPlayers);

  const Text folder = request.tempFolder ? TempFolder() : FolderOf(request.demo);
  const Text stem = FileStem(request.demo);
  std::vector<PlannedFile> files;
  const auto html = render::PlanHtmlOutputs(request, folder, stem);
  for (const auto& h : html) {
    if (h.what == render::HtmlOutput::ResultPage) files.push_back({FileKind::Html, h.path, h.what});
  }
  if (request.logKinds.find('i') != Text::npos) {
    files.push_back({FileKind::TextLog, JoinPath(folder, stem + ".log")});
  }
  if (wantConsole) files.push_back({FileKind::Console, JoinPath(folder, stem + "-console.txt")});
  for (const auto& h : html) {
    if (h.what != render::HtmlOutput::ResultPage) files.push_back({FileKind::Html, h.path, h.what});
  }
  if (facts.config.json) files.push_back({FileKind::Json, JoinPath(folder, stem + ".json")});
  for (const PlannedFile& f : files) {
    // A demo saved as NAME.log or NAME.html would otherwise be replaced by its own report.
    if (SameFile(f.path, request.demo)) {
      err << me << ": the result file " << EscapedControls(f.path)
          << " would replace the demo itself; no result file was written\n";
      return kExitWriteFailed;
    }
    facts.createdFiles.push_back(f.path);
  }

  // Warnings of the run and of each demo go to standard error as well; a section's own
  // (frags that disagree, names it could not tell) only into the log.
  std::vector<Text> runWarnings = match.warnings;
  for (const stats::Demo& d : match.demos) {
    for (const Text& w : d.warnings) {
      runWarnings.push_back("the demo " + EscapedControls(d.file) + " " + w);
    }
  }

  render::RunNotes notes;
  notes.title = facts.config.title;
  notes.configuration = ConfigInWords(facts.config);
  notes.configNotes = facts.config.notes;
  notes.files = facts.createdFiles;
  notes.victimTables = !request.noKillcharts;
  notes.teams = !request.noClanInfo;
  notes.victimTablesByWeapon = request.weaponKillcharts;
  render::RenderFacts pages;
  pages.match = &match;
  pages.request = request;
  pages.config = facts.config;
  pages.createdFiles = facts.createdFiles;
  pages.charset = facts.charset;
  // One set of colours for the page and the graphs alike, worked out once.
  std::optional<render::RunColours> colours;
  if (!html.empty()) pages.colours = &colours.emplace(match);
  // Each file is written into its temporary as it is made, never held whole.
  const auto write = [&](const PlannedFile& f, std::ostream& o) {
    switch (f.kind) {
      case FileKind::Html:
        render::WriteHtmlOutput(o, f.html, pages);
        return;
      case FileKind::TextLog:
        render::WriteKelboLog(o, match, notes);
        return;
      case FileKind::Console:
        render::WriteConsoleText(o, match);
        return;
      case FileKind::Json:
        render::WriteJson(o, match);
        return;
    }
  };

  try {
    // The files are written side by side: the renderers only read the match and the facts.
    std::vector<StagedFiles::Output> outputs;
    for (const PlannedFile& f : files) {
      outputs.push_back({f.path, [&write, &f](std::ostream& o) { write(f, o); }});
    }
    StagedFiles staged;
    staged.AddTogether(outputs);
    staged.Commit();
  } catch (const std::exception& e) {
    err << me << ": " << EscapedControls(e.what()) << "\n";
    return kExitWriteFailed;
  }
  for (const Text& w : runWarnings) err << me << ": warning: " << w << "\n";
  out << std::flush;

  std::vector<CreatedFile> created;
  for (const PlannedFile& f : files) created.push_back({OpeningKind(f), f.path});
  for (const Text& path : FilesToOpen(created, request)) {
    if (!OpenWithDesktop(path)) {
      err << me << ": note: no desktop opener could open " << EscapedControls(path) << "\n";
    }
  }
  return kExitSuccess;
}

}  // namespace kelbo
