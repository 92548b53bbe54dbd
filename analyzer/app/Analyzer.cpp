#include "Analyzer.h"

#include "analyzer/app/OutputPlan.h"
#include "analyzer/app/RunView.h"
#include "analyzer/cli/CommandGrammar.h"
#include "analyzer/cli/ConfigFile.h"
#include "analyzer/cli/OptionValues.h"
#include "analyzer/demo/DemoInput.h"
#include "analyzer/demo/DemoReader.h"
#include "analyzer/demo/PipedSink.h"
#include "analyzer/io/Folder.h"
#include "analyzer/io/OutputLock.h"
#include "analyzer/io/Paths.h"
#include "analyzer/io/Probes.h"
#include "analyzer/io/SpoolStore.h"
#include "analyzer/io/StagedFiles.h"
#include "analyzer/render/Outputs.h"
#include "analyzer/render/Palette.h"
#include "analyzer/render/PlainText.h"
#include "analyzer/stats/Counter.h"
#include "analyzer/stats/Series.h"
#include "common/AnalyzerFacts.h"
#include "common/Switches.h"
#include "platform/OpenWithDesktop.h"

#include <algorithm>
#include <map>
#include <new>
#include <optional>
#include <ostream>
#include <set>

namespace kelbo::app {
namespace {

using render::EscapedControls;

// A stage that cannot go on has said why on the error stream; the run ends with `status`.
struct Stopped {
  int status;
};

// The request and the demo it names, which must be a file.
cli::AnalyzerRequest Parse(const Text& commandLine, std::ostream& err) {
  cli::AnalyzerRequest request;
  try {
    request = cli::ParseAnalyzerCommandLine(commandLine, io::IsRegularFile, io::IsFolder);
  } catch (const cli::CommandLineError& e) {
    err << kAnalyzerFileName << ": " << EscapedControls(e.what()) << "\n"
        << "usage: " << kAnalyzerFileName
        << " DEMO [/a] [/ag] [/ah] [/al] [/h] [/nk] [/nc] [/s] [/w] [/d] [/temp] [/nz] [/bX] "
           "/c:CONFIG [/tXX] [/l{i,c,h}] [/g{k,t}+]\n";
    throw Stopped{kExitBadCommandLine};
  }
  if (!io::IsRegularFile(request.demo)) {
    err << kAnalyzerFileName << ": the demo file " << EscapedControls(request.demo)
        << (io::PathExists(request.demo) ? " is not a file\n" : " does not exist\n");
    if (request.demo.find(" /") != Text::npos) {
      err << kAnalyzerFileName
          << ": (an unknown option, or one out of its order, reads as part of the demo "
             "path)\n";
    }
    throw Stopped{kExitBadDemo};
  }
  return request;
}

// One pass over the file, the counting on a thread of its own beside the reading.
stats::Demo CountDemo(const Text& path, bool keepConsole,
                      const std::vector<stats::KillText>& killTexts) {
  stats::DemoCounter counter(path,
                             {keepConsole, std::make_shared<io::TemporaryFileSpools>(), killTexts});
  demo::FileSource source(path);
  demo::PipedSink piped(counter);
  demo::ReadDemoEvents(source, path, piped);
  piped.Drain();
  return counter.Finish();
}

struct Counted {
  stats::Match match;
  cli::AnalyzerConfig config;
  cli::OptionValues values;
};

// The named demo, the configuration, the option values and the rest of the series, in that
// order: the first of them that fails decides the status.
Counted Count(const cli::AnalyzerRequest& request, std::ostream& err) {
  // The console text is kept for the text file and for the HTML console page alike.
  const bool keepConsole = request.logKinds.find(kind::kConsoleLog) != Text::npos ||
                           request.logKinds.find(kind::kHtmlLog) != Text::npos;
  Counted run;
  stats::Match& match = run.match;
  // The configuration's kill texts are needed to count; a demo that cannot be read still
  // decides the status before a configuration that cannot be used.
  std::optional<Text> configError;
  try {
    run.config = cli::LoadConfig(request.configFile, io::PathExists, io::IsRegularFile);
  } catch (const cli::ConfigError& e) {
    configError = e.what();
  }
  std::vector<stats::KillText> killTexts;
  for (const cli::AnalyzerConfig::KillText& k : run.config.killTexts) {
    killTexts.push_back({k.head, k.mid, k.tail, k.victimFirst,
                         k.weapon.empty() ? stats::kUnknownWeapon : k.weapon});
  }
  try {
    match.demos.push_back(CountDemo(request.demo, keepConsole, killTexts));
  } catch (const std::bad_alloc&) {
    throw;  // no fault of the demo's
  } catch (const std::exception& e) {
    err << kAnalyzerFileName << ": cannot read the demo " << EscapedControls(request.demo) << ": "
        << e.what() << "\n";
    throw Stopped{kExitBadDemo};
  }
  if (configError) {
    err << kAnalyzerFileName
        << ": the configuration file cannot be used: " << EscapedControls(*configError) << "\n";
    throw Stopped{kExitBadConfig};
  }
  run.values = cli::ReadOptionValues(request);
  for (const Text& w : run.values.warnings) match.warnings.push_back(w);

  std::vector<stats::Alias> aliases;
  for (const cli::AnalyzerConfig::Alias& a : run.config.aliases) aliases.push_back({a.from, a.to});

  // The other demos of the series count too; one that cannot be read is left out, said so.
  if (!request.singleDemo) {
    const Text folder = io::FolderOf(request.demo);
    std::vector<Text> names;
    std::map<Text, io::EntryKind> kinds;
    for (const io::FolderEntry& e : io::FolderEntries(folder)) {
      names.push_back(e.name);
      kinds[e.name] = e.kind;
    }
    const std::vector<Text> members = stats::SeriesMembers(io::FileNameOf(request.demo), names);
    const std::set<Text> players = stats::PlayerNames(match.demos.front(), aliases);
    for (std::size_t i = 1; i < members.size(); ++i) {
      const Text path = io::JoinPath(folder, members[i]);
      // Only a file is opened: a FIFO would hold the run up, a device never end.
      if (const io::EntryKind kind = kinds[members[i]]; kind != io::EntryKind::File) {
        match.warnings.push_back("the demo " + EscapedControls(path) +
                                 " of the series cannot be read and is left out: it is " +
                                 io::KindInWords(kind) + ", not a file");
        continue;
      }
      // Who played is known only once the demo is read; it is read once, and one that turns
      // out to be another match is let go before the next is read.
      try {
        stats::Demo other = CountDemo(path, keepConsole, killTexts);
        if (stats::SharesAPlayer(other, players, aliases)) {
          match.demos.push_back(std::move(other));
        } else {
          match.notes.push_back("the demo " + EscapedControls(path) +
                                " is left out of the series: none of its players played in " +
                                EscapedControls(request.demo));
        }
      } catch (const std::bad_alloc&) {
        throw;
      } catch (const std::exception& e) {
        match.warnings.push_back("the demo " + EscapedControls(path) +
                                 " of the series cannot be read and is left out: " + e.what());
      }
    }
  }
  for (const stats::Alias& a : stats::UnmatchedAliases(match.demos, aliases)) {
    match.warnings.push_back("the alias " + EscapedControls(a.from) + " => " +
                             EscapedControls(a.to) + " matched no player of the run");
  }
  match.combined = stats::Combine(match.demos, aliases);
  // Each section shows the joined names too: one name and one colour per player in the run.
  for (stats::Demo& d : match.demos) {
    for (stats::Section& s : d.sections) stats::JoinNames(s, aliases);
  }
  return run;
}

// Only the players the request shows, in every section and the combined one.
void Select(stats::Match& match, const cli::AnalyzerRequest& request,
            const cli::OptionValues& values) {
  for (stats::Demo& d : match.demos) {
    for (stats::Section& s : d.sections) {
      s = stats::ShownPlayers(std::move(s), request.keepNullplayers, values.topPlayers);
    }
  }
  match.combined =
      stats::ShownPlayers(std::move(match.combined), request.keepNullplayers, values.topPlayers);
}

// The files asked for, all named after the demo in one folder: its own or the temporary one.
struct OutputSet {
  Text folder, stem;
  std::vector<PlannedOutput> files;
};

// The files asked for; none may be the demo.
OutputSet Plan(const cli::AnalyzerRequest& request, const cli::AnalyzerConfig& config,
               std::ostream& err) {
  OutputSet set;
  set.folder = request.tempFolder ? io::TempFolder() : io::FolderOf(request.demo);
  set.stem = io::FileStem(request.demo);
  set.files = PlanOutputs(request, config.json, set.folder, set.stem);
  for (const PlannedOutput& f : set.files) {
    // A demo saved as NAME.log or NAME.html would otherwise be replaced by its own report.
    if (io::SameFile(f.path, request.demo)) {
      err << kAnalyzerFileName << ": the result file " << EscapedControls(f.path)
          << " would replace the demo itself; no result file was written\n";
      throw Stopped{kExitWriteFailed};
    }
  }
  return set;
}

// Every file at once, each into its temporary as it is made, never held whole; then all are
// put in place together, while no other run writes the same set.
void Write(const OutputSet& set, const Counted& run, const cli::AnalyzerRequest& request,
           std::ostream& err) {
  const std::vector<PlannedOutput>& files = set.files;
  if (files.empty()) return;
  const io::OutputLock lock(set.folder, set.stem);
  std::vector<Text> paths;
  for (const PlannedOutput& f : files) paths.push_back(f.path);
  render::RenderView view =
      ViewOf(run.match, request, run.config, run.values.chartType, paths, io::LocalCharsetName());
  // One set of colours for the page and the graphs alike, worked out once.
  std::optional<render::RunColours> colours;
  const bool coloured = std::any_of(files.begin(), files.end(), [](const PlannedOutput& f) {
    return f.what == render::Output::ResultPage || f.what == render::Output::WaysGraph ||
           f.what == render::Output::TimeGraph;
  });
  if (coloured) view.colours = &colours.emplace(run.match);
  try {
    // The files are written side by side: the renderers only read the match and the view.
    std::vector<io::StagedFiles::Output> outputs;
    for (const PlannedOutput& f : files) {
      outputs.push_back(
          {f.path, [&view, &f](std::ostream& o) { render::WriteOutput(o, f.what, view); }});
    }
    io::StagedFiles staged;
    staged.AddTogether(outputs);
    staged.Commit();
  } catch (const std::bad_alloc&) {
    throw;  // the staged files are gone with `staged`
  } catch (const std::exception& e) {
    err << kAnalyzerFileName << ": " << EscapedControls(e.what()) << "\n";
    throw Stopped{kExitWriteFailed};
  }
}

// Warnings of the run and of each demo go to standard error as well; a section's own (frags
// that disagree, names it could not tell) only into the log.
void Warn(const stats::Match& match, std::ostream& err) {
  std::vector<Text> warnings = match.warnings;
  for (const stats::Demo& d : match.demos) {
    for (const Text& w : d.warnings)
      warnings.push_back("the demo " + EscapedControls(d.file) + " " + w);
  }
  for (const Text& w : warnings) err << kAnalyzerFileName << ": warning: " << w << "\n";
  for (const Text& n : match.notes) err << kAnalyzerFileName << ": note: " << n << "\n";
}

void Open(const std::vector<PlannedOutput>& files, const cli::AnalyzerRequest& request,
          std::ostream& err) {
  for (const Text& path : FilesToOpen(files, request)) {
    // A name alone could read to the opener as an option ("-x.html") or an address
    // ("https:x.html"); the whole path is always a file.
    const Text whole = io::AbsolutePath(path);
    if (whole.empty() || !OpenWithDesktop(whole)) {
      err << kAnalyzerFileName << ": note: no desktop opener could open " << EscapedControls(path)
          << "\n";
    }
  }
}

}  // namespace

int RunAnalyzer(const Text& commandLine, std::ostream& out, std::ostream& err) {
  bool written = false;
  try {
    const cli::AnalyzerRequest request = Parse(commandLine, err);
    Counted run = Count(request, err);
    Select(run.match, request, run.values);
    const OutputSet outputs = Plan(request, run.config, err);
    Write(outputs, run, request, err);
    written = true;
    Warn(run.match, err);
    out << std::flush;
    Open(outputs.files, request, err);
  } catch (const Stopped& stopped) {
    return stopped.status;
  } catch (const std::bad_alloc&) {
    // Whatever was staged has been taken back on the way here; what was put in place stays.
    err << (written ? kOutOfMemoryAfterWriting : kOutOfMemoryMessage);
    return kExitOutOfMemory;
  }
  return kExitSuccess;
}

}  // namespace kelbo::app
