#include "Display.h"
#include "ErrorDisplay.h"
#include "QtPorts.h"
#include "QtTestSupport.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QMainWindow>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

#include <stdexcept>

using namespace kelbo;
using namespace kelbo::test;

namespace {

// An object whose handler fails, as a handler does when the registry refuses a write.
class FailingReceiver final : public QObject {
 public:
  int handled = 0;
  bool event(QEvent* event) override {
    if (event->type() != QEvent::User) return QObject::event(event);
    ++handled;
    throw std::runtime_error("Failed to set data for 'Kelbo Path'");
  }
};

}  // namespace

class ApplicationTest final : public QObject {
  Q_OBJECT

  Application& App() { return *static_cast<Application*>(QCoreApplication::instance()); }

 private slots:
  void initTestCase() { WarningWatch::Install(); }
  void cleanup() { WarningWatch::ExpectNone(); }

  void NamesItselfWithoutChangingCaptions() {
    QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("Kelbo Dravlon"));
    // A display name would be appended to every caption on X11.
    QCOMPARE(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationName());
    QCOMPARE(QFont::substitute(QStringLiteral("MS Sans Serif")).toLower(), QStringLiteral("arial"));
  }

  void ShowsAnErrorEscapingAHandlerAndCarriesOn() {
    FakeMessageBoxes boxes;
    App().SetMessageBoxes(&boxes);
    FailingReceiver receiver;
    QEvent first(QEvent::User);
    QCoreApplication::sendEvent(&receiver, &first);
    QEvent second(QEvent::User);
    QCoreApplication::sendEvent(&receiver, &second);
    App().SetMessageBoxes(nullptr);
    QCOMPARE(receiver.handled, 2);
    QCOMPARE(boxes.shown.size(), std::size_t(2));
    QCOMPARE(boxes.shown[0].caption, QStringLiteral("Kelbo Dravlon"));
    QCOMPARE(boxes.shown[0].text, QStringLiteral("Failed to set data for 'Kelbo Path'"));
    QCOMPARE(boxes.shown[0].icon, QMessageBox::Critical);
    QCOMPARE(boxes.shown[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
  }

  void TellsWhenThereIsNoDisplay_data() {
    QTest::addColumn<QByteArray>("platform");
    QTest::addColumn<QByteArray>("display");
    QTest::addColumn<QByteArray>("wayland");
    QTest::addColumn<bool>("complains");
    QTest::newRow("nothing set") << QByteArray() << QByteArray() << QByteArray() << true;
    QTest::newRow("all empty") << QByteArray("") << QByteArray("") << QByteArray("") << true;
    QTest::newRow("X11") << QByteArray() << QByteArray(":0") << QByteArray() << false;
    QTest::newRow("Wayland") << QByteArray() << QByteArray() << QByteArray("wayland-0") << false;
    QTest::newRow("platform chosen")
        << QByteArray("offscreen") << QByteArray() << QByteArray() << false;
  }
  void TellsWhenThereIsNoDisplay() {
    QFETCH(QByteArray, platform);
    QFETCH(QByteArray, display);
    QFETCH(QByteArray, wayland);
    QFETCH(bool, complains);
    auto arg = [](const QByteArray& value) { return value.isNull() ? nullptr : value.constData(); };
    const std::optional<Text> message = NoDisplayMessage(arg(platform), arg(display), arg(wayland));
    QCOMPARE(message.has_value(), complains);
    if (message) {
      QVERIFY(message->find("no display") != Text::npos);
      QVERIFY(message->find("xvfb-run") != Text::npos);
      QVERIFY(message->find("QT_QPA_PLATFORM=offscreen") != Text::npos);
    }
  }

  // The real dialog shows the descriptions without their patterns, matches any case, and
  // hands back the full path of the first chosen file.
  void DemoDialogListsDemosOfAnyCase() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    for (const char* name : {"a.dem", "B.DEM", "c.Dem", "d.qwd", "e.txt"}) {
      QFile file(dir.filePath(QString::fromLatin1(name)));
      QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QtFileDialogs dialogs;
    FileDialogRequest request;
    request.title = QStringLiteral("Open Quake 1/2/QW Demo File");
    request.nameFilters = TForm1::DemoFilters();
    request.hideDetails = true;
    request.accept = FileDialogRequest::Accept::ExistingFiles;
    request.initialName = dir.filePath(QStringLiteral("a.dem"));
    QStringList entries;
    QStringList listed;
    QString title;
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (!dialog) return;
      title = dialog->windowTitle();
      auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
      for (int i = 0; types && i < types->count(); ++i) entries << types->itemText(i);
      auto* view = dialog->findChild<QListView*>(QStringLiteral("listView"));
      (void)QTest::qWaitFor([&] { return view->model()->rowCount(view->rootIndex()) >= 3; }, 5000);
      for (int i = 0; i < view->model()->rowCount(view->rootIndex()); ++i)
        listed << view->model()->index(i, 0, view->rootIndex()).data().toString();
      // Typed as a user would.
      auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      name->selectAll();
      QTest::keyClicks(name, QStringLiteral("B.DEM"));
      // As the user's Open button does.
      QMetaObject::invokeMethod(dialog, "accept");
    });
    const std::optional<FileDialogAnswer> answer = dialogs.Open(request);
    QCOMPARE(title, QStringLiteral("Open Quake 1/2/QW Demo File"));
    QCOMPARE(entries, (QStringList{"Quake 1 Demo File (*.DEM)", "QuakeWorld Demo File (*.QWD)",
                                   "Quake @ Demo File (*.DM2)"}));
    listed.sort();
    QCOMPARE(listed, (QStringList{"B.DEM", "a.dem", "c.Dem"}));
    QVERIFY(answer);
    QCOMPARE(answer->files, QStringList{dir.filePath(QStringLiteral("B.DEM"))});
    QCOMPARE(answer->filterIndex, 0);
  }

  // The entry asked for is the one selected and listing, and the entry the user turns to is
  // the one reported back, so the next showing can start with it.
  void DemoDialogStartsWithTheGivenEntryAndReportsTheLastOne_data() {
    QTest::addColumn<int>("given");
    QTest::addColumn<int>("chosen");
    QTest::addColumn<QString>("listedFirst");
    QTest::newRow("Quake 1 to QuakeWorld") << 0 << 1 << "a.dem";
    QTest::newRow("QuakeWorld to Quake 2") << 1 << 2 << "d.qwd";
    QTest::newRow("Quake 2 to Quake 1") << 2 << 0 << "f.dm2";
  }
  void DemoDialogStartsWithTheGivenEntryAndReportsTheLastOne() {
    QFETCH(int, given);
    QFETCH(int, chosen);
    QFETCH(QString, listedFirst);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    for (const char* name : {"a.dem", "d.qwd", "f.dm2"}) {
      QFile file(dir.filePath(QString::fromLatin1(name)));
      QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QtFileDialogs dialogs;
    FileDialogRequest request;
    request.nameFilters = TForm1::DemoFilters();
    request.hideDetails = true;
    request.filterIndex = given;
    request.accept = FileDialogRequest::Accept::ExistingFiles;
    request.initialName = dir.filePath(listedFirst);
    int selected = -1;
    QStringList listed;
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (!dialog) return;
      auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
      selected = types->currentIndex();
      auto* view = dialog->findChild<QListView*>(QStringLiteral("listView"));
      (void)QTest::qWaitFor([&] { return view->model()->rowCount(view->rootIndex()) >= 1; }, 5000);
      for (int i = 0; i < view->model()->rowCount(view->rootIndex()); ++i)
        listed << view->model()->index(i, 0, view->rootIndex()).data().toString();
      // As the user's choice in the list of types does.
      types->setCurrentIndex(chosen);
      Q_EMIT types->activated(chosen);
      auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      name->selectAll();
      QTest::keyClicks(name, QStringLiteral("a.dem"));
      QMetaObject::invokeMethod(dialog, "accept");
    });
    const std::optional<FileDialogAnswer> answer = dialogs.Open(request);
    QCOMPARE(selected, given);
    QCOMPARE(listed, QStringList{listedFirst});
    QVERIFY(answer);
    QCOMPARE(answer->filterIndex, chosen);
  }

  // The program keeps nothing but its two settings: the file dialog's own memory of folders
  // and views lives only as long as the program.
  void FileDialogLeavesNothingInTheUsersFolder() {
    const QString qtOwn =
        qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/QtProject.conf");
    QVERIFY(qtOwn.contains(QLatin1String(".home")));
    QFile::remove(qtOwn);
    bool shown = false;
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (!dialog) return;
      shown = true;
      dialog->reject();
    });
    QtFileDialogs dialogs;
    FileDialogRequest request;
    request.initialName = QDir::tempPath() + QStringLiteral("/kelbo1.exe");
    QVERIFY(!dialogs.Open(request));
    QVERIFY(shown);
    QVERIFY(!QFile::exists(qtOwn));
  }

  // The program file dialog shows its one entry by name and lists kelbo1.exe in any case.
  void ProgramDialogListsTheAnalyzerOnly() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    for (const char* name : {"kelbo1.exe", "KELBO1.EXE", "kelbo2.exe", "kelbo1.cfg"}) {
      QFile file(dir.filePath(QString::fromLatin1(name)));
      QVERIFY(file.open(QIODevice::WriteOnly));
    }
    FakeFileDialogs fakes;
    FakeMessageBoxes boxes;
    QtFileDialogs dialogs;
    Services services;
    services.fileDialogs = &fakes;
    services.messageBoxes = &boxes;
    TForm2 form(services);
    fakes.Cancel();
    QMetaObject::invokeMethod(&form, "Button3Click");
    FileDialogRequest request = fakes.requests.at(0);
    request.initialName = dir.filePath(QStringLiteral("kelbo1.exe"));
    QStringList entries;
    QStringList listed;
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (!dialog) return;
      auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
      for (int i = 0; types && i < types->count(); ++i) entries << types->itemText(i);
      auto* view = dialog->findChild<QListView*>(QStringLiteral("listView"));
      (void)QTest::qWaitFor([&] { return view->model()->rowCount(view->rootIndex()) >= 2; }, 5000);
      for (int i = 0; i < view->model()->rowCount(view->rootIndex()); ++i)
        listed << view->model()->index(i, 0, view->rootIndex()).data().toString();
      // A name that does not exist is accepted.
      auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      name->selectAll();
      QTest::keyClicks(name, QStringLiteral("missing.exe"));
      QMetaObject::invokeMethod(dialog, "accept");
    });
    const std::optional<FileDialogAnswer> answer = dialogs.Open(request);
    QCOMPARE(entries, QStringList{QStringLiteral("Kelbo Program File (kelbo1.exe)")});
    listed.sort();
    QCOMPARE(listed, (QStringList{"KELBO1.EXE", "kelbo1.exe"}));
    QVERIFY(answer);
    QCOMPARE(answer->files, QStringList{dir.filePath(QStringLiteral("missing.exe"))});
  }

  // A box shown right after a window closed, before any other has the keyboard (an error
  // while loading the settings after the configuration window): once dismissed, the keyboard
  // goes to the main window rather than nowhere.
  void GivesTheKeyboardToTheMainWindowAfterABoxBetweenWindows() {
    QMainWindow main;
    main.resize(200, 100);
    main.show();
    main.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&main));
    QDialog closing;
    closing.show();
    closing.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&closing));
    closing.hide();
    bool shown = false;
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box) return;
      shown = true;
      box->button(QMessageBox::Ok)->click();
    });
    QtMessageBoxes boxes;
    MessageRequest request;
    request.text = QStringLiteral("No key");
    QCOMPARE(boxes.Show(request), QMessageBox::Ok);
    QVERIFY(shown);
    QTRY_COMPARE(QApplication::activeWindow(), &main);
  }

  // Start-up creates the three windows, shows only the main one, and the loop ends when the
  // main window closes even while the About window is shown. Last: it leaves the application
  // quitting.
  void RunsUntilTheMainWindowCloses() {
    FakeFileDialogs dialogs;
    FakeMessageBoxes boxes;
    App().SetMessageBoxes(&boxes);
    Services services;
    services.fileDialogs = &dialogs;
    services.messageBoxes = &boxes;
    QVERIFY(App().CreateForms(services));
    QVERIFY(Form1 && Form2 && Form3);
    QVERIFY(Form1->isVisible());
    QVERIFY(!Form2->isVisible());
    QVERIFY(!Form3->isVisible());
    QVERIFY(!App().IsQuitting());
    bool aboutShown = false;
    QTimer::singleShot(0, [&] {
      Form1->findChild<QAction*>(QStringLiteral("About1"))->trigger();
      aboutShown = Form3->isVisible();
      Form1->findChild<QAction*>(QStringLiteral("Exit1"))->trigger();
    });
    QTimer::singleShot(5000, [] { QCoreApplication::exit(7); });
    QCOMPARE(QCoreApplication::exec(), 0);
    QVERIFY(aboutShown);
    QVERIFY(App().IsQuitting());
    App().SetMessageBoxes(nullptr);
  }
};

KELBO_QTEST_MAIN(ApplicationTest)
#include "ApplicationTest.moc"
