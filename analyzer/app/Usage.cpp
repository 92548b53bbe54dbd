#include "Usage.h"

namespace kelbo::app {

namespace {

constexpr const char* kUsage =
    "Usage: kelbo1.exe DEMO [/a] [/ag] [/ah] [/al] [/h] [/nk] [/nc] [/s] [/w] [/d] [/temp]\n"
    "                  [/nz] [/bX] /c:CONFIG [/tXX] [/l{i,c,h}] [/g{k,t}+]\n"
    "       kelbo1.exe --help | --version\n"
    "\n"
    "Reads a Quake (.dem), QuakeWorld (.qwd) or Quake 2 (.dm2) demo and writes what is asked\n"
    "for next to it. Nothing is quoted; the tokens come in this order, each at most once, and\n"
    "/c: is always there (its path may be empty).\n"
    "\n"
    "  /a         open every created file afterwards\n"
    "  /ag        open the graphs afterwards\n"
    "  /ah        open the result page afterwards\n"
    "  /al        open the log files afterwards\n"
    "  /h         write the result page, NAME.html\n"
    "  /nk        no kill charts\n"
    "  /nc        no clan information\n"
    "  /s         single demo analysis\n"
    "  /w         a kill chart for each weapon\n"
    "  /d         do not delete \"nullplayers\"\n"
    "  /temp      write into the temporary folder instead of the demo's\n"
    "  /nz        align the pages left instead of centred\n"
    "  /bX        kills by weapons chart type X (0-3)\n"
    "  /c:CONFIG  the configuration file\n"
    "  /tXX       only the top XX players\n"
    "  /lKINDS    logs: i NAME.log, c standard output, h NAME-log.html\n"
    "  /gKINDS+   graphs: k ways and kills, t kills over time\n"
    "  --help     print this text\n"
    "  --version  print the version\n"
    "\n"
    "Exit status: 0 done, 2 unreadable command line, 3 unusable demo, 4 unusable\n"
    "configuration file, 5 results not written. More in kelbo1.exe(1).\n";

}  // namespace

std::optional<Text> UsageAnswer(int argc, const char* const* argv) {
  // The front end always passes a demo and a /c: token after the program, so a line of one
  // argument is never one it composed: answering here leaves all of those to the grammar.
  if (argc != 2) return std::nullopt;
  const Text argument = argv[1];
  if (argument == "--help") return Text(kUsage);
  if (argument == "--version") return Text("kelbo1.exe (Kelbo Dravlon) " KELBO_VERSION "\n");
  return std::nullopt;
}

}  // namespace kelbo::app
