#include "Application.h"
#include "Display.h"
#include "QtPorts.h"
#include "core/AnalyzerFacts.h"
#include "platform/StartAndWait.h"
#include "settings/Settings.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (auto message = kelbo::NoDisplayMessage(std::getenv("QT_QPA_PLATFORM"), std::getenv("DISPLAY"),
                                             std::getenv("WAYLAND_DISPLAY"))) {
    std::fputs(message->c_str(), stderr);
    return 1;
  }
  // The pictures are compiled into the window library, which a static link would drop.
  Q_INIT_RESOURCE(kelbo);
  kelbo::Application app(argc, argv);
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
