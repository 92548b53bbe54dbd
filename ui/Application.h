#pragma once

#include "Ports.h"

#include <QApplication>
#include <QTemporaryDir>

#include <memory>

namespace kelbo {

class TForm1;
class TForm2;
class TForm3;

// The application object: title, the three windows, and the error display for errors that
// escape an event handler.
class Application final : public QApplication {
  Q_OBJECT

 public:
  Application(int& argc, char** argv);
  ~Application() override;

  // Creates the main window (shown), the configuration window and the About window, in that
  // order, then runs the message loop until the main window closes. An error while creating
  // them is shown and ends the program with a failure status.
  int Run(Services services);
  // Creates the windows without running the loop; false when that failed (the error shown).
  bool CreateForms(Services services);

  // True once the application has been told to end.
  bool IsQuitting() const { return quitting_; }
  // Where errors escaping a handler are shown; until set, they go to the standard error.
  void SetMessageBoxes(MessageBoxes* boxes) { boxes_ = boxes; }

  bool notify(QObject* receiver, QEvent* event) override;

 protected:
  bool event(QEvent* event) override;

 private:
  // Alt with a button's underlined letter, in one of the program's windows.
  static bool PressedByAltLetter(QObject* receiver, QEvent* event);

  // Where the toolkit keeps what its file dialog remembers (folders, views): for this run
  // only, since the program keeps nothing but its two settings.
  QTemporaryDir toolkitSettings_;
  MessageBoxes* boxes_ = nullptr;
  bool quitting_ = false;
  std::unique_ptr<TForm1> form1_;
  std::unique_ptr<TForm2> form2_;
  std::unique_ptr<TForm3> form3_;
};

}  // namespace kelbo
