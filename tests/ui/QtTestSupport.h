#pragma once

#include "ui/Application.h"
#include "ui/Ports.h"

#include <QFont>
#include <QFontDatabase>
#include <QStringList>
#include <QTest>

#include <algorithm>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace kelbo::testing {

// Whether the program runs on Windows, where paths use '\\', file names ignore case and there
// is always a display.
#ifdef Q_OS_WIN
constexpr bool kWindows = true;
#else
constexpr bool kWindows = false;
#endif

// A path written with '/', as this system writes it: what the windows are to pass on when a
// dialog hands back the '/' form (Qt's own on every system).
inline Text OnThisSystem(Text path) {
  if (kWindows) std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}
inline QString OnThisSystemQ(const char* path) { return QString::fromLatin1(OnThisSystem(path)); }

// Every Qt warning fails the test that caused it: uic connects handlers by their names, and a
// misspelt one only warns.
class WarningWatch final {
 public:
  static void Install() { previous_ = qInstallMessageHandler(&Handle); }
  static QStringList Take() {
    QStringList taken = warnings_;
    warnings_.clear();
    return taken;
  }
  // For each test class's cleanup(): fails the test just run if it caused a warning.
  static void ExpectNone() {
    const QStringList warnings = Take();
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
  }

 private:
  static void Handle(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    // The offscreen platform names what it cannot do (size hints, raising): no fault of ours.
    const bool platformNote = text.startsWith(QLatin1String("This plugin does not support "));
    if ((type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg) && !platformNote)
      warnings_ << text;
    if (previous_) previous_(type, context, text);
  }
  static inline QtMessageHandler previous_ = nullptr;
  static inline QStringList warnings_;
};

// The base of every window test class: each test fails if it caused a Qt warning.
class WatchedTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { WarningWatch::Install(); }
  void cleanup() { WarningWatch::ExpectNone(); }
};

// Answers the file dialogs from a queue and remembers what each was asked to show.
class FakeFileDialogs final : public FileDialogs {
 public:
  std::optional<FileDialogAnswer> Open(const FileDialogRequest& request) override {
    requests.push_back(request);
    if (answers.empty()) return std::nullopt;
    const Answer answer = answers.front();
    answers.pop_front();
    if (!answer.confirmed) return std::nullopt;
    return answer.choice;
  }
  void Confirm(QStringList files, int filterIndex = 0) {
    answers.push_back({true, FileDialogAnswer{std::move(files), filterIndex}});
  }
  void Cancel() { answers.push_back({false, {}}); }

  struct Answer {
    bool confirmed = false;
    FileDialogAnswer choice;
  };
  std::deque<Answer> answers;
  std::vector<FileDialogRequest> requests;
};

// Answers message boxes from a queue (OK when it runs dry) and remembers each box.
class FakeMessageBoxes final : public MessageBoxes {
 public:
  QMessageBox::StandardButton Show(const MessageRequest& request) override {
    shown.push_back(request);
    if (onShow) onShow(request);
    if (answers.empty()) return QMessageBox::Ok;
    const QMessageBox::StandardButton answer = answers.front();
    answers.pop_front();
    return answer;
  }
  std::deque<QMessageBox::StandardButton> answers;
  std::vector<MessageRequest> shown;
  std::function<void(const MessageRequest&)> onShow;
};

}  // namespace kelbo::testing

namespace kelbo::testing {

// The windows are laid out in Arial. Where the fonts at hand lack it (the offscreen platform
// under wine reads only the font folder it is given) its metric twin stands in, as fontconfig
// makes it do on Linux.
inline void StandInForArial() {
  if (!QFontDatabase::hasFamily(QStringLiteral("Arial")))
    QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
}

}  // namespace kelbo::testing

// A test program whose application object is the program's own, so its error display and
// quitting rules are the ones under test.
#define KELBO_INIT_ART() Q_INIT_RESOURCE(kelbo)
#define KELBO_QTEST_MAIN(TestClass)       \
  int main(int argc, char** argv) {       \
    KELBO_INIT_ART();                     \
    kelbo::Application app(argc, argv);   \
    kelbo::testing::StandInForArial();    \
    TestClass tc;                         \
    QTEST_SET_MAIN_SOURCE_PATH            \
    return QTest::qExec(&tc, argc, argv); \
  }

#include "platform/Registry.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"
#include "ui/Unit3.h"

#include <QApplication>
#include <QTimer>

#include <memory>

namespace kelbo::testing {

// The three windows over doubles of everything outside them: dialogs and boxes answer from
// queues, the store and the launcher are recorded.
struct Windows {
  struct StartCall {
    Text program;
    Text commandLine;
  };

  FakeFileDialogs dialogs;
  FakeMessageBoxes boxes;
  int loadCalls = 0;
  // Runs in place of the settings load; by default stores these two texts.
  std::function<bool(Text&, Text&, const ShowConfigurationWindow&)> load;
  Text storedPath = "/opt/kelbo/kelbo1.exe";
  Text storedConfig = "/opt/kelbo/kelbo1.cfg";
  std::vector<std::pair<Text, Text>> stores;
  std::function<void()> onStore;
  std::vector<StartCall> starts;
  std::function<void()> duringStart;
  bool quitting = false;

  std::unique_ptr<TForm1> form1;
  std::unique_ptr<TForm2> form2;
  std::unique_ptr<TForm3> form3;

  Windows() {
    load = [this](Text& path, Text& config, const ShowConfigurationWindow&) {
      path = storedPath;
      config = storedConfig;
      return true;
    };
    Services services;
    services.fileDialogs = &dialogs;
    services.messageBoxes = &boxes;
    services.LoadSettings = [this](Text& path, Text& config, const ShowConfigurationWindow& show) {
      ++loadCalls;
      return load(path, config, show);
    };
    services.StoreSettings = [this](const Text& path, const Text& config) {
      if (onStore) onStore();
      stores.emplace_back(path, config);
    };
    services.MakeConfigFileName = [](const Text& file) { return file + ".cfg"; };
    services.StartAndWait = [this](const Text& program,
                                   const Text& commandLine) -> std::optional<std::int32_t> {
      starts.push_back({program, commandLine});
      if (duringStart) duringStart();
      return 0;
    };
    services.IsQuitting = [this] { return quitting; };
    form1 = std::make_unique<TForm1>(services);
    form2 = std::make_unique<TForm2>(services);
    form3 = std::make_unique<TForm3>();
    form1->Attach(form2.get(), form3.get());
    static_cast<Application*>(QCoreApplication::instance())->SetMessageBoxes(&boxes);
  }
  ~Windows() { static_cast<Application*>(QCoreApplication::instance())->SetMessageBoxes(nullptr); }

  // Shows the main window and waits until it has the keyboard.
  bool ShowMain() {
    form1->show();
    form1->activateWindow();
    return QTest::qWaitForWindowActive(form1.get());
  }

  template <typename T>
  T* In1(const char* name) const {
    return form1->findChild<T*>(QString::fromLatin1(name));
  }
  template <typename T>
  T* In2(const char* name) const {
    return form2->findChild<T*>(QString::fromLatin1(name));
  }
  template <typename T>
  T* In3(const char* name) const {
    return form3->findChild<T*>(QString::fromLatin1(name));
  }
};

// Runs `step` once the modal window `window` is shown, from inside its own loop.
inline void WhenModal(QWidget* window, std::function<void()> step) {
  // Owned by the window, so a showing that never comes leaves no timer behind.
  auto* timer = new QTimer(window);
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, [timer, window, step] {
    if (QApplication::activeModalWidget() != window) return;
    timer->stop();
    timer->deleteLater();
    step();
  });
  timer->start();
}

}  // namespace kelbo::testing
