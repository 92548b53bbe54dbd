#pragma once

#include "Application.h"
#include "Ports.h"

#include <QStringList>
#include <QTest>

#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace kelbo::test {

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

 private:
  static void Handle(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg) warnings_ << text;
    if (previous_) previous_(type, context, text);
  }
  static inline QtMessageHandler previous_ = nullptr;
  static inline QStringList warnings_;
};

// Answers the file dialogs from a queue and remembers what each was asked to show.
class FakeFileDialogs final : public FileDialogs {
 public:
  std::optional<FileDialogAnswer> Open(const FileDialogRequest& request) override {
    requests.push_back(request);
    if (answers.empty()) return std::nullopt;
    std::optional<FileDialogAnswer> answer = answers.front();
    answers.pop_front();
    return answer;
  }
  void Confirm(QStringList files, int filterIndex = 0) {
    answers.push_back(FileDialogAnswer{std::move(files), filterIndex});
  }
  void Cancel() { answers.push_back(std::nullopt); }

  std::deque<std::optional<FileDialogAnswer>> answers;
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

}  // namespace kelbo::test

// A test program whose application object is the program's own, so its error display and
// quitting rules are the ones under test.
#ifdef KELBO_HAVE_ART
#define KELBO_INIT_ART() Q_INIT_RESOURCE(kelbo)
#else
#define KELBO_INIT_ART() (void)0
#endif
#define KELBO_QTEST_MAIN(TestClass)       \
  int main(int argc, char** argv) {       \
    KELBO_INIT_ART();                     \
    kelbo::Application app(argc, argv);   \
    TestClass tc;                         \
    QTEST_SET_MAIN_SOURCE_PATH            \
    return QTest::qExec(&tc, argc, argv); \
  }
