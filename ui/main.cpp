#include "Application.h"
#include "Display.h"
#include "FontConfiguration.h"
#include "QtPorts.h"
#include "common/AnalyzerFacts.h"
#include "platform/StartAndWait.h"
#include "settings/Settings.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr const char* kUsage =
    "Usage: kelbo-dravlon [--help | --version]\n"
    "\n"
    "Desktop front end for the Kelbo analyzer (kelbo1.exe): open a demo, tick the options,\n"
    "press Run. Started without arguments, it opens its main window; it takes no others.\n"
    "\n"
    "  --help     print this text\n"
    "  --version  print the version\n"
    "\n"
    "More in kelbo-dravlon(1).\n";

// Answers --help and --version, refuses anything else; all before Qt starts, so neither
// needs a display and no toolkit option slips through as if it were ours. Returns the exit
// status, or -1 to go on with the window.
int AnswerArguments(int argc, char** argv) {
  if (argc <= 1) return -1;
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    std::fputs(kUsage, stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::fputs("kelbo-dravlon " KELBO_VERSION "\n", stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  if (argc == 2) {
    std::fprintf(stderr, "kelbo-dravlon: unknown argument '%s'\n", argv[1]);
  } else {
    std::fprintf(stderr, "kelbo-dravlon: %d arguments given, where it takes at most one\n",
                 argc - 1);
  }
  std::fputs("It takes no arguments but --help or --version; try kelbo-dravlon --help\n", stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (const int status = AnswerArguments(argc, argv); status >= 0) return status;
  if (auto message = kelbo::NoDisplayMessage(std::getenv("QT_QPA_PLATFORM"), std::getenv("DISPLAY"),
                                             std::getenv("WAYLAND_DISPLAY"))) {
    std::fputs(message->c_str(), stderr);
    return 1;
  }
  // The pictures are compiled into the window library, which a static link would drop.
  Q_INIT_RESOURCE(kelbo);
  kelbo::FontConfigurationReader fonts;
  kelbo::Application app(argc, argv);
  fonts.Wait();
  kelbo::QtMessageBoxes boxes;
  kelbo::QtFileDialogs dialogs;
  app.SetMessageBoxes(&boxes);

  kelbo::Services services;
  services.fileDialogs = &dialogs;
  services.messageBoxes = &boxes;
  services.LoadSettings = kelbo::LoadSettings;
  services.StoreSettings = kelbo::StoreSettings;
  services.MakeConfigFileName = kelbo::MakeConfigFileName;
  // The analyzer is the one program we start, and it wants its line as composed.
  services.StartAndWait = [](const kelbo::Text& program, const kelbo::Text& line) {
    return kelbo::StartAndWait(program, line, kelbo::kCommandLineVariable);
  };
  return app.Run(std::move(services));
}
