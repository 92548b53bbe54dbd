#include "Report.h"

#include <cstdio>

namespace kelbo {
namespace {

Text Kinds(const Text& letters, const char* const* words, const char* alphabet) {
  Text out;
  for (char c : letters) {
    const Text a = alphabet;
    const std::size_t at = a.find(c);
    if (at == Text::npos) continue;
    if (!out.empty()) out += ", ";
    out += words[at];
  }
  return out;
}

const char* const kLogWords[] = {"Kelbo", "Console", "HTML"};
const char* const kGraphWords[] = {"Ways+Kills", "Kills/Time"};

Text ValueOrNone(const Text& value) { return value.empty() ? "(empty)" : value; }

Text Duration(double seconds) {
  char buffer[64];
  // A damaged clock can give any number; only a sane span gets minutes and seconds.
  if (!(seconds >= 0 && seconds < 1e9)) {
    std::snprintf(buffer, sizeof buffer, "%.1f s", seconds);
    return buffer;
  }
  const long whole = static_cast<long>(seconds);
  std::snprintf(buffer, sizeof buffer, "%.1f s (%ld:%02ld)", seconds, whole / 60, whole % 60);
  return buffer;
}

Text ConfigInWords(const AnalyzerConfig& config) {
  switch (config.source) {
    case AnalyzerConfig::Source::NotNamed:
      return "no configuration file was named; defaults used";
    case AnalyzerConfig::Source::Missing:
      return config.path + " does not exist; defaults used";
    case AnalyzerConfig::Source::Read:
      break;
  }
  return config.path + " read";
}

// The facts about the demo as label and value pairs, shared by every report.
std::vector<std::pair<Text, Text>> DemoFacts(const RunFacts& f) {
  const DemoInfo& d = f.demo;
  std::vector<std::pair<Text, Text>> rows;
  rows.emplace_back("Demo file", f.request.demo);
  rows.emplace_back("Format", FormatName(d.format));
  rows.emplace_back("Protocol", std::to_string(d.protocol));
  rows.emplace_back("Map", DemoTextForDisplay(d.mapName));
  rows.emplace_back("Level title", DemoTextForDisplay(d.levelTitle));
  if (!d.gameFolder.empty()) rows.emplace_back("Game folder", DemoTextForDisplay(d.gameFolder));
  if (d.format == DemoFormat::Quake1) {
    rows.emplace_back("Game type", d.deathmatch ? "deathmatch" : "cooperative or single player");
  }
  rows.emplace_back("Size", std::to_string(d.size) + " bytes");
  rows.emplace_back("Duration", d.durationSeconds ? Duration(*d.durationSeconds) : "unknown");
  rows.emplace_back(d.format == DemoFormat::QuakeWorld ? "Frames" : "Blocks",
                    std::to_string(d.blocks));
  if (d.cutOff)
    rows.emplace_back("Cut off", d.cutOffReason + "; read up to the last whole message");
  return rows;
}

const char* kNotProduced =
    "This version reads the demo's framing, protocol, map and players. Frags, kills, kill "
    "charts, clan information and graphs are not produced yet.";

Text GraphNote(const AnalyzerRequest& r) {
  if (r.graphKinds.empty()) return {};
  return "Graphs were asked for (" + Kinds(r.graphKinds, kGraphWords, "kt") +
         "); this version does not produce graphs, so none were written.";
}

}  // namespace

Text HtmlEscape(const Text& text) {
  Text out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

Text DemoTextForDisplay(const Text& text) {
  Text out;
  out.reserve(text.size());
  for (char raw : text) {
    const unsigned char c = static_cast<unsigned char>(raw) & 0x7F;
    if (c == 0x10) {
      out += '[';
    } else if (c == 0x11) {
      out += ']';
    } else if (c >= 0x12 && c <= 0x1B) {
      out += static_cast<char>('0' + (c - 0x12));
    } else if (c < 0x20 || c == 0x7F) {
      out += '_';
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

std::vector<Text> OptionsInWords(const AnalyzerRequest& r) {
  std::vector<Text> words;
  const auto flag = [&words](bool on, const char* caption) {
    if (on) words.emplace_back(caption);
  };
  flag(r.openAll, "Open all created files after analysis");
  flag(r.openGraphs, "Open graph(s) after analysis");
  flag(r.openHtml, "Open HTML after analysis");
  flag(r.openLogs, "Open log(s) after analysis");
  flag(r.html, "Write results to HTML-file(s)");
  flag(r.noKillcharts, "Don't output killcharts");
  flag(r.noClanInfo, "Don't output clan info.");
  flag(r.singleDemo, "Single demo analysis");
  flag(r.weaponKillcharts, "Show killchart for each weapon");
  flag(r.keepNullplayers, "Don't delete \"nullplayers\"");
  flag(r.tempFolder, "Create all files in tempdir");
  flag(r.alignLeft, "Don't align center, but align left");
  if (r.chartTypeGiven) {
    words.push_back("Kills by weapons chart type (0-3): " + ValueOrNone(r.chartType));
  }
  words.push_back("Config file: " + (r.configFile.empty() ? Text("(none named)") : r.configFile));
  if (r.topPlayersGiven) {
    words.push_back("Only output top X players: " + ValueOrNone(r.topPlayers));
  }
  if (!r.logKinds.empty()) words.push_back("Write log(s): " + Kinds(r.logKinds, kLogWords, "ich"));
  if (!r.graphKinds.empty()) {
    words.push_back("Write graph(s): " + Kinds(r.graphKinds, kGraphWords, "kt"));
  }
  return words;
}

std::vector<Text> LogLines(const RunFacts& f) {
  std::vector<Text> lines;
  lines.push_back("Kelbo analyzer: " + f.config.title);
  for (const auto& [label, value] : DemoFacts(f)) lines.push_back(label + ": " + value);
  Text players;
  for (const Text& name : f.demo.playerNames) {
    if (!players.empty()) players += ", ";
    players += DemoTextForDisplay(name);
  }
  lines.push_back("Players: " + (players.empty() ? Text("none named in the demo") : players));
  lines.emplace_back("Options:");
  for (const Text& option : OptionsInWords(f.request)) lines.push_back("  " + option);
  lines.push_back("Configuration: " + ConfigInWords(f.config));
  for (const Text& note : f.config.notes) lines.push_back("  " + note);
  for (const Text& warning : f.warnings) lines.push_back("Warning: " + warning);
  for (const Text& file : f.createdFiles) lines.push_back("Writes: " + file);
  const Text graphs = GraphNote(f.request);
  if (!graphs.empty()) lines.push_back(graphs);
  lines.emplace_back(kNotProduced);
  return lines;
}

Text BuildTextLog(const RunFacts& f) {
  Text out;
  for (const Text& line : LogLines(f)) out += line + "\n";
  return out;
}

}  // namespace kelbo
