#include "Analyzer.h"

#include "analyzer/cli/CommandGrammar.h"
#include "analyzer/cli/ConfigFile.h"
#include "analyzer/demo/DemoReader.h"
#include "analyzer/io/OutputFiles.h"
#include "analyzer/render/Report.h"
#include "core/AnalyzerFacts.h"

#include <ostream>

namespace kelbo {
namespace {

enum class FileKind { ResultPage, TextLog, HtmlLog };

struct PlannedFile {
  FileKind kind;
  Text path;
};

Text Contents(FileKind kind, const RunFacts& facts) {
  switch (kind) {
    case FileKind::ResultPage:
      return BuildResultPage(facts);
    case FileKind::TextLog:
      return BuildTextLog(facts);
    case FileKind::HtmlLog:
      return BuildHtmlLog(facts);
  }
  return {};
}

}  // namespace

int RunAnalyzer(const Text& commandLine, std::ostream& out, std::ostream& err) {
  const Text me = kAnalyzerFileName;
  AnalyzerRequest request;
  try {
    request = ParseAnalyzerCommandLine(commandLine, IsRegularFile, IsFolder);
  } catch (const CommandLineError& e) {
    err << me << ": " << e.what() << "\n"
        << "usage: " << me
        << " DEMO [/a] [/ag] [/ah] [/al] [/h] [/nk] [/nc] [/s] [/w] [/d] [/temp] [/nz] [/bX] "
           "/c:CONFIG [/tXX] [/l{i,c,h}] [/g{k,t}+]\n";
    return kExitBadCommandLine;
  }

  RunFacts facts;
  facts.request = request;
  facts.charset = LocalCharsetName();
  if (!IsRegularFile(request.demo)) {
    err << me << ": the demo file " << request.demo
        << (PathExists(request.demo) ? " is not a file\n" : " does not exist\n");
    if (request.demo.find(" /") != Text::npos) {
      err << me
          << ": (an unknown option, or one out of its order, reads as part of the demo "
             "path)\n";
    }
    return kExitBadDemo;
  }
  try {
    facts.demo = ReadDemoFile(request.demo);
  } catch (const std::exception& e) {
    err << me << ": cannot read the demo " << request.demo << ": " << e.what() << "\n";
    return kExitBadDemo;
  }
  if (facts.demo.cutOff) {
    // The match happened: its numbers up to the cut are worth having.
    err << me << ": warning: the demo " << request.demo << " is cut off ("
        << facts.demo.cutOffReason << "); it was read up to its last whole message\n";
  }
  try {
    facts.config = LoadConfig(request.configFile);
  } catch (const ConfigError& e) {
    err << me << ": the configuration file cannot be used: " << e.what() << "\n";
    return kExitBadConfig;
  }

  const Text folder = request.tempFolder ? TempFolder() : FolderOf(request.demo);
  const Text stem = FileStem(request.demo);
  std::vector<PlannedFile> files;
  if (request.html) files.push_back({FileKind::ResultPage, JoinPath(folder, stem + ".html")});
  if (request.logKinds.find('i') != Text::npos) {
    files.push_back({FileKind::TextLog, JoinPath(folder, stem + ".log")});
  }
  if (request.logKinds.find('h') != Text::npos) {
    files.push_back({FileKind::HtmlLog, JoinPath(folder, stem + "-log.html")});
  }
  for (const PlannedFile& f : files) {
    // A demo saved as NAME.log or NAME.html would otherwise be replaced by its own report.
    if (SameFile(f.path, request.demo)) {
      err << me << ": the result file " << f.path
          << " would replace the demo itself; no result file was written\n";
      return kExitWriteFailed;
    }
    facts.createdFiles.push_back(f.path);
  }

  try {
    StagedFiles staged;
    for (const PlannedFile& f : files) staged.Add(f.path, Contents(f.kind, facts));
    staged.Commit();
  } catch (const std::exception& e) {
    err << me << ": " << e.what() << "\n";
    return kExitWriteFailed;
  }

  if (request.logKinds.find('c') != Text::npos) out << BuildTextLog(facts) << std::flush;

  // Nothing of ours is a graph yet, so /ag finds nothing to open.
  for (const PlannedFile& f : files) {
    const bool isLog = f.kind != FileKind::ResultPage;
    const bool wanted =
        request.openAll || (!isLog && request.openHtml) || (isLog && request.openLogs);
    if (wanted && !OpenWithDesktop(f.path)) {
      err << me << ": note: no desktop opener could open " << f.path << "\n";
    }
  }
  return kExitSuccess;
}

}  // namespace kelbo
