#include "QtTestSupport.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QStringList>

using namespace kelbo;
using namespace kelbo::testing;

namespace {

// Shows the configuration window modally and runs `steps` inside its showing; true when the
// showing ended by itself afterwards.
bool ShowAndRun(Windows& w, std::function<void()> steps) {
  // Set once the steps have returned, so it stays false if the showing ended without reaching
  // them.
  bool ran = false;
  WhenModal(w.form2.get(), [&] {
    steps();
    ran = true;
  });
  // Ends the showing after five seconds if the steps left the window open, so that ShowModal
  // returns. form2 as context drops the timer if the window is destroyed first. An ordinary close
  // does not cancel it, so the timer of a first showing also bounds a second one in the same test.
  QTimer::singleShot(5000, w.form2.get(), [&] { w.form2->done(QDialog::Rejected); });
  w.form2->ShowModal();
  return ran;
}

}  // namespace

class ConfigurationWindowTest final : public WatchedTest {
  Q_OBJECT

 private slots:

  void StartsEmptyWithOkUnavailable() {
    Windows w;
    QCOMPARE(w.form2->windowTitle(), QStringLiteral("Configuration"));
    QCOMPARE(w.form2->size(), QSize(219, 88));
    // Equal minimum and maximum sizes are what keep the window from being resized.
    QCOMPARE(w.form2->minimumSize(), w.form2->maximumSize());
    QCOMPARE(w.form2->font().family(), QStringLiteral("MS Sans Serif"));
    QCOMPARE(w.form2->font().pixelSize(), 11);
    auto* edit = w.In2<QLineEdit>("Edit1");
    QVERIFY(edit->isReadOnly());
    QCOMPARE(edit->text(), QString());
    QCOMPARE(edit->geometry(), QRect(8, 24, 121, 21));
    auto* label = w.In2<QLabel>("Label1");
    QCOMPARE(label->text(), QStringLiteral("Kelbo Program File"));
    // Measured for the window's first showing.
    QRect shownLabel;
    // Findings are gathered in locals and compared after the showing: a failing QCOMPARE inside
    // the lambda would return from the lambda alone, skip close() and leave the window up until
    // the timer.
    QStringList notInWindowFace;
    ShowAndRun(w, [&] {
      shownLabel = label->geometry();
      // Shown, every control is drawn in the window's face, the text field included.
      for (QWidget* control : w.form2->findChildren<QWidget*>()) {
        if (control->font() != w.form2->font()) notInWindowFace << control->objectName();
      }
      w.form2->close();
    });
    // The width follows the label's own size hint, so the check holds with whatever font metrics
    // the machine has; the position and the height of 13 are fixed.
    QCOMPARE(shownLabel, QRect(QPoint(8, 8), QSize(label->sizeHint().width(), 13)));
    QCOMPARE(notInWindowFace, QStringList());
    QCOMPARE(w.In2<QPushButton>("Button1")->text(), QStringLiteral("&Ok"));
    QCOMPARE(w.In2<QPushButton>("Button2")->text(), QStringLiteral("&Cancel"));
    QCOMPARE(w.In2<QPushButton>("Button3")->text(), QStringLiteral("&Browse"));
    QVERIFY(!w.In2<QPushButton>("Button1")->isEnabled());
    // With neither flag set, Enter in the dialog has no button to press; EscAndEnterCloseNothing
    // checks the effect.
    for (const char* name : {"Button1", "Button2", "Button3"}) {
      QVERIFY(!w.In2<QPushButton>(name)->isDefault());
      QVERIFY(!w.In2<QPushButton>(name)->autoDefault());
    }
    // Tab order: Ok, Cancel, the path, Browse.
    QCOMPARE(w.In2<QPushButton>("Button1")->nextInFocusChain(), w.In2<QPushButton>("Button2"));
    // nextInFocusChain gives the direct neighbour, so nothing, not even the label, may sit between
    // these stops.
    QCOMPARE(w.In2<QPushButton>("Button2")->nextInFocusChain(), w.In2<QLineEdit>("Edit1"));
    QCOMPARE(w.In2<QLineEdit>("Edit1")->nextInFocusChain(), w.In2<QPushButton>("Button3"));
  }

  void BrowseFillsThePathAndOffersItAgain() {
    Windows w;
    w.dialogs.Cancel();
    w.In2<QPushButton>("Button3")->click();
    const FileDialogRequest& first = w.dialogs.requests.at(0);
    QCOMPARE(first.title, QStringLiteral("Open Kelbo Program File"));
    QCOMPARE(first.nameFilters.size(), 1);
    QVERIFY(first.nameFilters[0].startsWith(QStringLiteral("Kelbo Program File (kelbo1.exe) (")));
    QVERIFY(first.hideDetails);
    QCOMPARE(first.accept, FileDialogRequest::Accept::AnyFile);
    QCOMPARE(first.initialName, QString());
    QCOMPARE(w.In2<QLineEdit>("Edit1")->text(), QString());
    QVERIFY(!w.In2<QPushButton>("Button1")->isEnabled());

    w.dialogs.Confirm({QStringLiteral("/games/kelbo/kelbo1.exe")});
    w.In2<QPushButton>("Button3")->click();
    QCOMPARE(w.In2<QLineEdit>("Edit1")->text(), OnThisSystemQ("/games/kelbo/kelbo1.exe"));
    QVERIFY(w.In2<QPushButton>("Button1")->isEnabled());

    w.dialogs.Cancel();
    w.In2<QPushButton>("Button3")->click();
    QCOMPARE(w.dialogs.requests.at(2).initialName, OnThisSystemQ("/games/kelbo/kelbo1.exe"));
    QCOMPARE(w.In2<QLineEdit>("Edit1")->text(), OnThisSystemQ("/games/kelbo/kelbo1.exe"));
    QVERIFY(w.In2<QPushButton>("Button1")->isEnabled());
  }

  void OkStoresAndCloses() {
    Windows w;
    w.dialogs.Confirm({QStringLiteral("/games/kelbo/kelbo1.exe")});
    const bool ran = ShowAndRun(w, [&] {
      w.In2<QPushButton>("Button3")->click();
      w.In2<QPushButton>("Button1")->click();
    });
    QVERIFY(ran);
    QVERIFY(!w.form2->isVisible());
    QCOMPARE(w.stores.size(), std::size_t(1));
    QCOMPARE(w.stores[0].first, OnThisSystem("/games/kelbo/kelbo1.exe"));
    // The double's config name rule marks that the dialog's file name was its input.
    QCOMPARE(w.stores[0].second, OnThisSystem("/games/kelbo/kelbo1.exe.cfg"));

    // The next showing keeps the path, and OK without Browse stores it again.
    ShowAndRun(w, [&] {
      QCOMPARE(w.In2<QLineEdit>("Edit1")->text(), OnThisSystemQ("/games/kelbo/kelbo1.exe"));
      w.In2<QPushButton>("Button1")->click();
    });
    QCOMPARE(w.stores.size(), std::size_t(2));
    QCOMPARE(w.stores[1], w.stores[0]);
  }

  void AFailedStoreLeavesTheWindowShown() {
    Windows w;
    w.dialogs.Confirm({QStringLiteral("/games/kelbo/kelbo1.exe")});
    // Makes the store fail with the message that the box has to repeat.
    w.onStore = [] { throw ERegistryException("Failed to set data for 'Kelbo Config File'"); };
    bool stillShown = false;
    ShowAndRun(w, [&] {
      w.In2<QPushButton>("Button3")->click();
      w.In2<QPushButton>("Button1")->click();
      // Read before Cancel is clicked, because after the showing the window is hidden in either
      // case.
      stillShown = w.form2->isVisible();
      w.In2<QPushButton>("Button2")->click();
    });
    QVERIFY(stillShown);
    QCOMPARE(w.boxes.shown.size(), std::size_t(1));
    QCOMPARE(w.boxes.shown[0].text, QStringLiteral("Failed to set data for 'Kelbo Config File'"));
    QCOMPARE(w.boxes.shown[0].caption, QStringLiteral("Kelbo Dravlon"));
    QCOMPARE(w.boxes.shown[0].icon, QMessageBox::Critical);
    QVERIFY(!w.form2->isVisible());
  }

  // OK with an empty path, reached by a way around the disabled button: the box, then the
  // window closes unless the answer was OK.
  void EmptyPathAsksAndClosesOnCancel_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("staysShown");
    QTest::newRow("OK") << int(QMessageBox::Ok) << true;
    QTest::newRow("Cancel") << int(QMessageBox::Cancel) << false;
    // Closing the box answers with its escape button.
    QTest::newRow("closed") << int(QMessageBox::Cancel) << false;
  }
  void EmptyPathAsksAndClosesOnCancel() {
    QFETCH(int, answer);
    QFETCH(bool, staysShown);
    Windows w;
    // Queued before the showing, because the box is asked for inside it.
    w.boxes.answers.push_back(QMessageBox::StandardButton(answer));
    bool shownAfter = false;
    ShowAndRun(w, [&] {
      // Calls the slot by name, since click() on a disabled button does nothing.
      QMetaObject::invokeMethod(w.form2.get(), "Button1Click");
      shownAfter = w.form2->isVisible();
      // In the OK row the window is still open and needs Cancel to end the showing; in the other
      // two it has closed already.
      if (shownAfter) w.In2<QPushButton>("Button2")->click();
    });
    QCOMPARE(shownAfter, staysShown);
    QCOMPARE(w.boxes.shown.size(), std::size_t(1));
    const MessageRequest& box = w.boxes.shown[0];
    QCOMPARE(box.text, QStringLiteral("Click Browse and choose the path!"));
    QCOMPARE(box.caption, QStringLiteral("ERROR"));
    QCOMPARE(box.buttons, QMessageBox::Ok | QMessageBox::Cancel);
    QCOMPARE(box.icon, QMessageBox::NoIcon);
    QVERIFY(w.stores.empty());
  }

  void EscAndEnterCloseNothing() {
    Windows w;
    w.dialogs.Confirm({QStringLiteral("/k/kelbo1.exe")});
    // Chooses a path first so that Ok is enabled; with it disabled, a key that wrongly reached Ok
    // would go unnoticed.
    w.In2<QPushButton>("Button3")->click();
    bool afterEsc = false;
    bool afterEnterOnPath = false;
    ShowAndRun(w, [&] {
      QTest::keyClick(w.form2.get(), Qt::Key_Escape);
      afterEsc = w.form2->isVisible();
      w.In2<QLineEdit>("Edit1")->setFocus();
      // The line edit lets Return through to the dialog, which has no default button to press.
      QTest::keyClick(w.In2<QLineEdit>("Edit1"), Qt::Key_Return);
      afterEnterOnPath = w.form2->isVisible();
      w.In2<QPushButton>("Button2")->setFocus();
      QTest::keyClick(w.In2<QPushButton>("Button2"), Qt::Key_Return);
    });
    QVERIFY(afterEsc);
    QVERIFY(afterEnterOnPath);
    QVERIFY(w.stores.empty());
    QVERIFY(!w.form2->isVisible());
  }

  // A key goes to the window it is given to, even while the toolkit still counts another
  // window as the active one, as it does for a moment when a window has just got the keyboard.
  // Alt+C then pressed the main window's Clear instead of this window's Cancel.
  void AltLetterActsInTheWindowGivenTheKey() {
    Windows w;
    QVERIFY(w.ShowMain());
    auto* writeHtml = w.form1->findChild<QCheckBox*>(QStringLiteral("CheckBox12"));
    writeHtml->toggle();  // a change Clear would undo
    w.form2->show();
    // Forces the mismatch: form1 counts as active while the key below is sent to a button of
    // form2.
    QApplication::setActiveWindow(w.form1.get());
    QCOMPARE(QApplication::activeWindow(), w.form1.get());
    QTest::keyClick(w.In2<QPushButton>("Button2"), Qt::Key_C, Qt::AltModifier);
    QTRY_VERIFY(!w.form2->isVisible());
    // CheckBox12 starts checked and the toggle unchecked it, so a Clear in the main window would
    // show as a checked box here.
    QVERIFY(!writeHtml->isChecked());
    QCOMPARE(w.form1->Request().options.Checked(Switch::CheckBox12), false);
  }

  // Alt+F4 is the system menu's Close: the window closes as by Cancel, from any control.
  void AltF4ClosesAsCancel() {
    Windows w;
    w.dialogs.Confirm({QStringLiteral("/k/kelbo1.exe")});
    w.In2<QPushButton>("Button3")->click();
    bool shownAfter = true;
    ShowAndRun(w, [&] {
      w.In2<QLineEdit>("Edit1")->setFocus();
      QTest::keyClick(w.In2<QLineEdit>("Edit1"), Qt::Key_F4, Qt::AltModifier);
      shownAfter = w.form2->isVisible();
    });
    QVERIFY(!shownAfter);
    QVERIFY(w.stores.empty());
    QCOMPARE(w.In2<QLineEdit>("Edit1")->text(), OnThisSystemQ("/k/kelbo1.exe"));
  }

  // With the real store: what OK writes is what the next load reads, in this test's own store
  // (a hive file of its own; on Windows, the test prefix's registry). Qt's dialog hands back
  // '/' on every system; what is stored is in the system's own form, the configuration file in
  // the chosen program's folder.
  void OkStoresIntoTheStore_data() {
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("config");
    if (kWindows) {
      QTest::newRow("forward slashes")
          << QStringLiteral("Z:/dir/kelbo1.exe") << QByteArray("Z:\\dir\\kelbo1.exe")
          << QByteArray("Z:\\dir\\kelbo1.cfg");
      QTest::newRow("backslashes")
          << QStringLiteral("C:\\Kelbo Games\\kelbo1.exe")
          << QByteArray("C:\\Kelbo Games\\kelbo1.exe") << QByteArray("C:\\Kelbo Games\\kelbo1.cfg");
      QTest::newRow("mixed") << QStringLiteral("C:/a\\b/kelbo1.exe")
                             << QByteArray("C:\\a\\b\\kelbo1.exe")
                             << QByteArray("C:\\a\\b\\kelbo1.cfg");
    } else {
      QTest::newRow("slashes") << QStringLiteral("/opt/Kelbo Games/kelbo1.exe")
                               << QByteArray("/opt/Kelbo Games/kelbo1.exe")
                               << QByteArray("/opt/Kelbo Games/kelbo1.cfg");
      // A backslash is an ordinary character of a POSIX file name, not a folder's end.
      QTest::newRow("backslash in a name")
          << QStringLiteral("/opt/a\\b/kelbo1.exe") << QByteArray("/opt/a\\b/kelbo1.exe")
          << QByteArray("/opt/a\\b/kelbo1.cfg");
    }
  }
  void OkStoresIntoTheStore() {
    QFETCH(QString, chosen);
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, config);
    if (kWindows) {
      QSettings(QStringLiteral("HKEY_CURRENT_USER\\Software\\Kelbo Dravlon"),
                QSettings::NativeFormat)
          .clear();
    } else {
      QVERIFY(qEnvironmentVariable("XDG_CONFIG_HOME").contains(QLatin1String(".home")));
      QFile::remove(qEnvironmentVariable("XDG_CONFIG_HOME") +
                    QStringLiteral("/kelbo-dravlon/HKEY_CURRENT_USER.reg"));
    }
    FakeFileDialogs dialogs;
    FakeMessageBoxes boxes;
    Services services;
    services.fileDialogs = &dialogs;
    services.messageBoxes = &boxes;
    services.StoreSettings = kelbo::StoreSettings;
    services.MakeConfigFileName = kelbo::MakeConfigFileName;
    TForm2 form(services);
    int showings = 0;
    Text storedPath;
    Text storedConfig;
    dialogs.Confirm({chosen});
    const bool loaded = kelbo::LoadSettings(storedPath, storedConfig, [&] {
      ++showings;
      WhenModal(&form, [&] {
        form.findChild<QPushButton*>(QStringLiteral("Button3"))->click();
        form.findChild<QPushButton*>(QStringLiteral("Button1"))->click();
      });
      form.ShowModal();
      return showings < 3;
    });
    QVERIFY(loaded);
    QCOMPARE(showings, 1);
    QCOMPARE(storedPath, path.toStdString());
    QCOMPARE(storedConfig, config.toStdString());
    QVERIFY(boxes.shown.empty());
  }

  void ComesBackWhereItWasClosed() {
    Windows w;
    QPoint first;
    ShowAndRun(w, [&] {
      first = w.form2->pos();
      // An offset tells remembering from placing afresh: closed at (140, 110) after opening at
      // (100, 80), the window must return to (140, 110).
      w.form2->move(first + QPoint(40, 30));
      w.form2->close();
    });
    QVERIFY(first.x() >= 0 && first.y() >= 0);
    QPoint second;
    ShowAndRun(w, [&] {
      second = w.form2->pos();
      w.form2->close();
    });
    QCOMPARE(second, first + QPoint(40, 30));
  }
};

// The Q_OBJECT class lives in a source file, so the moc output for it is included below, after the
// class it refers to.
KELBO_QTEST_MAIN(ConfigurationWindowTest)
#include "ConfigurationWindowTest.moc"
