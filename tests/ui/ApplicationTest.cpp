#include "QtTestSupport.h"
#include "ui/Display.h"
#include "ui/ErrorDisplay.h"
#include "ui/QtPorts.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

#include <algorithm>
#include <stdexcept>

using namespace kelbo;
using namespace kelbo::testing;

namespace {

// Empty files of these names in `dir`.
bool MakeFiles(const QTemporaryDir& dir, std::initializer_list<const char*> names) {
  for (const char* name : names) {
    QFile file(dir.filePath(QString::fromLatin1(name)));
    if (!file.open(QIODevice::WriteOnly)) return false;
  }
  return true;
}

// Drives the real file dialog from inside its showing, as a user would, and notes what it
// showed: its title, its list of file types with the one selected, and the names it listed
// once at least `listedAtLeast` were there. Then it turns to the type `chooseEntry` (when not
// negative), types `typed` into the name field and confirms; with nothing to type it cancels.
struct FileDialogDriver {
  int listedAtLeast = 1;
  int chooseEntry = -1;
  QString typed;

  bool shown = false;
  QString title;
  QStringList entries;
  int selectedEntry = -1;
  QStringList listed;

  std::optional<FileDialogAnswer> Open(const FileDialogRequest& request) {
    QTimer::singleShot(0, [this] { Drive(); });
    QtFileDialogs dialogs;
    return dialogs.Open(request);
  }

 private:
  void Drive() {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!dialog) return;
    shown = true;
    title = dialog->windowTitle();
    auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    for (int i = 0; types && i < types->count(); ++i) entries << types->itemText(i);
    if (types) selectedEntry = types->currentIndex();
    if (auto* view = dialog->findChild<QListView*>(QStringLiteral("listView"))) {
      (void)QTest::qWaitFor(
          [&] { return view->model()->rowCount(view->rootIndex()) >= listedAtLeast; }, 5000);
      for (int i = 0; i < view->model()->rowCount(view->rootIndex()); ++i)
        listed << view->model()->index(i, 0, view->rootIndex()).data().toString();
    }
    if (types && chooseEntry >= 0) {
      // As the user's choice in the list of types does.
      types->setCurrentIndex(chooseEntry);
      Q_EMIT types->activated(chooseEntry);
    }
    if (typed.isEmpty()) {
      dialog->reject();
      return;
    }
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    name->selectAll();
    QTest::keyClicks(name, typed);
    // As the user's Open button does.
    QMetaObject::invokeMethod(dialog, "accept");
  }
};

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

class ApplicationTest final : public WatchedTest {
  Q_OBJECT

  Application& App() { return *static_cast<Application*>(QCoreApplication::instance()); }

 private slots:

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
    // Windows always has its desktop: nothing to complain of there.
    QTest::newRow("nothing set") << QByteArray() << QByteArray() << QByteArray() << !kWindows;
    QTest::newRow("all empty") << QByteArray("") << QByteArray("") << QByteArray("") << !kWindows;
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
    QVERIFY(MakeFiles(dir, {"a.dem", "B.DEM", "c.Dem", "d.qwd", "e.txt"}));
    FileDialogRequest request;
    request.title = QStringLiteral("Open Quake 1/2/QW Demo File");
    request.nameFilters = TForm1::DemoFilters();
    request.hideDetails = true;
    request.accept = FileDialogRequest::Accept::ExistingFiles;
    request.initialName = dir.filePath(QStringLiteral("a.dem"));
    FileDialogDriver driver;
    driver.listedAtLeast = 3;
    driver.typed = QStringLiteral("B.DEM");
    const std::optional<FileDialogAnswer> answer = driver.Open(request);
    QCOMPARE(driver.title, QStringLiteral("Open Quake 1/2/QW Demo File"));
    QCOMPARE(driver.entries, (QStringList{QStringLiteral("Quake 1 Demo File (*.DEM)"),
                                          QStringLiteral("QuakeWorld Demo File (*.QWD)"),
                                          QStringLiteral("Quake @ Demo File (*.DM2)")}));
    driver.listed.sort();
    QCOMPARE(driver.listed, (QStringList{QStringLiteral("B.DEM"), QStringLiteral("a.dem"),
                                         QStringLiteral("c.Dem")}));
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
    QVERIFY(MakeFiles(dir, {"a.dem", "d.qwd", "f.dm2"}));
    FileDialogRequest request;
    request.nameFilters = TForm1::DemoFilters();
    request.hideDetails = true;
    request.filterIndex = given;
    request.accept = FileDialogRequest::Accept::ExistingFiles;
    request.initialName = dir.filePath(listedFirst);
    FileDialogDriver driver;
    driver.chooseEntry = chosen;
    driver.typed = QStringLiteral("a.dem");
    const std::optional<FileDialogAnswer> answer = driver.Open(request);
    QCOMPARE(driver.selectedEntry, given);
    QCOMPARE(driver.listed, QStringList{listedFirst});
    QVERIFY(answer);
    QCOMPARE(answer->filterIndex, chosen);
  }

  // The program keeps nothing but its two settings: the file dialog's own memory of folders
  // and views lives only as long as the program.
  void FileDialogLeavesNothingInTheUsersFolder() {
    if (kWindows) {
      QSKIP(
          "On Windows Qt's file dialog keeps its folders and views in the registry "
          "(HKCU\\Software\\QtProject), where no settings path can move them");
    }
    const QString qtOwn =
        qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/QtProject.conf");
    QVERIFY(qtOwn.contains(QLatin1String(".home")));
    QFile::remove(qtOwn);
    FileDialogRequest request;
    request.initialName = QDir::tempPath() + QStringLiteral("/kelbo1.exe");
    FileDialogDriver driver;
    driver.listedAtLeast = 0;
    QVERIFY(!driver.Open(request));
    QVERIFY(driver.shown);
    QVERIFY(!QFile::exists(qtOwn));
  }

  // The program file dialog shows its one entry by name and lists kelbo1.exe in any case.
  // Windows' file names ignore case: there the folder holds one of the two.
  void ProgramDialogListsTheAnalyzerOnly() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QStringList analyzers =
        kWindows ? QStringList{QStringLiteral("KELBO1.EXE")}
                 : QStringList{QStringLiteral("KELBO1.EXE"), QStringLiteral("kelbo1.exe")};
    QVERIFY(kWindows ? MakeFiles(dir, {"KELBO1.EXE", "kelbo2.exe", "kelbo1.cfg"})
                     : MakeFiles(dir, {"kelbo1.exe", "KELBO1.EXE", "kelbo2.exe", "kelbo1.cfg"}));
    FakeFileDialogs fakes;
    FakeMessageBoxes boxes;
    Services services;
    services.fileDialogs = &fakes;
    services.messageBoxes = &boxes;
    TForm2 form(services);
    fakes.Cancel();
    QMetaObject::invokeMethod(&form, "Button3Click");
    FileDialogRequest request = fakes.requests.at(0);
    request.initialName = dir.filePath(QStringLiteral("kelbo1.exe"));
    FileDialogDriver driver;
    driver.listedAtLeast = static_cast<int>(analyzers.size());
    // A name that does not exist is accepted.
    driver.typed = QStringLiteral("missing.exe");
    const std::optional<FileDialogAnswer> answer = driver.Open(request);
    QCOMPARE(driver.entries, QStringList{QStringLiteral("Kelbo Program File (kelbo1.exe)")});
    driver.listed.sort();
    // Windows' dialog may show the one file in the case it was asked for by.
    if (kWindows) {
      QCOMPARE(driver.listed.join(u'|').toLower(), analyzers.join(u'|').toLower());
    } else {
      QCOMPARE(driver.listed, analyzers);
    }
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
  // main window closes even while the About window is shown. The program's default face is the
  // one it found, also in the menus, which take theirs from it. Last: it leaves the
  // application quitting.
  void RunsUntilTheMainWindowCloses() {
    FakeFileDialogs dialogs;
    FakeMessageBoxes boxes;
    App().SetMessageBoxes(&boxes);
    Services services;
    services.fileDialogs = &dialogs;
    services.messageBoxes = &boxes;
    const QFont standard = QGuiApplication::font();
    QVERIFY(App().CreateForms(services));
    QVERIFY(Form1 && Form2 && Form3);
    QVERIFY(Form1->isVisible());
    QVERIFY(!Form2->isVisible());
    QVERIFY(!Form3->isVisible());
    QCOMPARE(QGuiApplication::font(), standard);
    // The bar's two; on Windows Qt makes one more outside the bar, which the loop checks too.
    const auto menus = Form1->findChildren<QMenu*>();
    const auto inBar = std::count_if(menus.begin(), menus.end(), [](const QMenu* menu) {
      return Form1->menuBar()->actions().contains(menu->menuAction());
    });
    QCOMPARE(inBar, 2);
    for (const QMenu* menu : menus) QCOMPARE(menu->font(), QApplication::font(menu));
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
