/*
 * Drives the main window and its two companion windows through Qt Test, comparing what the widgets
 * show with the option set behind them. Input goes in as clicks, keys or toggles, reaches the
 * options read back through form1's Request(), and MirrorMismatch then checks that the widgets
 * still agree with them. Running the analyzer is observed from outside: the Windows fixture takes
 * replaceable hooks for loading the settings and for quitting, and records file dialogs, message
 * boxes and program starts. Answers to dialogs, and the callbacks that close modal windows, have
 * to be set up before the action that opens them.
 */
#include "QtTestSupport.h"

#include <QAction>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>

#include <QStyleOptionButton>
#include <QToolButton>
#include <cstdlib>

using namespace kelbo;
using namespace kelbo::testing;

namespace {

// Looks a check box up by object name, so Box(w, 3) finds "CheckBox3". Numbers start at 1 and must
// exist on the form: findChild gives null for an unknown name, and the callers use the pointer
// without testing it.
QCheckBox* Box(const Windows& w, int n) {
  return w.form1->findChild<QCheckBox*>(QStringLiteral("CheckBox%1").arg(n));
}
// Same lookup for the text fields, with the same precondition on n.
QLineEdit* EditOf(const Windows& w, int n) {
  return w.form1->findChild<QLineEdit*>(QStringLiteral("Edit%1").arg(n));
}

// Every widget shows exactly what the option set holds.
QString MirrorMismatch(const Windows& w) {
  const OptionSet& o = w.form1->Request().options;
  for (int n = 1; n <= kSwitchCount; ++n) {
    if (Box(w, n)->isChecked() != o.Checked(SwitchAt(n)))
      return QStringLiteral("CheckBox%1 checked").arg(n);
    if (Box(w, n)->isEnabled() != o.Enabled(SwitchAt(n)))
      return QStringLiteral("CheckBox%1 enabled").arg(n);
  }
  for (int n = 1; n <= kFieldCount; ++n) {
    if (ToText(EditOf(w, n)->text()) != o.GetText(FieldAt(n)))
      return QStringLiteral("Edit%1 text").arg(n);
    if (EditOf(w, n)->isEnabled() != o.Enabled(FieldAt(n)))
      return QStringLiteral("Edit%1 enabled").arg(n);
  }
  // The two buttons have no stored state of their own in the options; whether they are available
  // is asked of the option set as a whole.
  if (w.In1<QPushButton>("Button1")->isEnabled() != o.Button1Enabled())
    return QStringLiteral("Button1");
  if (w.In1<QToolButton>("SpeedButton1")->isEnabled() != o.SpeedButton1Enabled())
    return QStringLiteral("SpeedButton1");
  return {};
}

// Brings the window to the state in which a demo is held. The answer is queued first because the
// slot asks for the file during the call. The slot is invoked by name, so it works without showing
// the window, and renaming it would break this helper only at run time.
void OpenDemo(Windows& w, const QString& file) {
  w.dialogs.Confirm({file});
  QMetaObject::invokeMethod(w.form1.get(), "SpeedButton3Click");
}

}  // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// slot it is named after. Every test builds its own Windows, so none depends on what an earlier
// one left behind, and a test with rows starts afresh for each row.
class MainWindowTest final : public WatchedTest {
  Q_OBJECT

 private slots:

  void StartsWithTheDeclaredLook() {
    Windows w;
    QVERIFY(w.ShowMain());
    QCOMPARE(w.form1->windowTitle(), QStringLiteral("Kelbo Dravlon"));
    QCOMPARE(w.form1->centralWidget()->size(), QSize(600, 403));
    // Equal minimum and maximum sizes make the window impossible to resize.
    QCOMPARE(w.form1->minimumSize(), w.form1->maximumSize());
    // The 403 pixels belong to the central widget alone; the menu bar comes on top, and its height
    // depends on the style and font.
    QCOMPARE(w.form1->height(), 403 + w.form1->menuBar()->height());
    const Qt::WindowFlags flags = w.form1->windowFlags();
    QVERIFY(flags & Qt::WindowMinimizeButtonHint);
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QCOMPARE(w.form1->font().family(), QStringLiteral("Arial"));
    QCOMPARE(w.form1->font().pixelSize(), 16);
    for (int n = 1; n <= kSwitchCount; ++n) {
      QCOMPARE(ToText(Box(w, n)->text()), Text(OptionSet::Caption(SwitchAt(n))));
      QCOMPARE(Box(w, n)->accessibleName(), Box(w, n)->text());
    }
    QCOMPARE(MirrorMismatch(w), QString());
    // A default-constructed OptionSet holds the starting values, so this comparison covers every
    // option at once.
    QCOMPARE(w.form1->Request().options, OptionSet());
    QVERIFY(!w.In1<QToolButton>("SpeedButton1")->isEnabled());
    // Focus arrives only after the window system has activated the window, so this waits for it
    // instead of checking once.
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(Box(w, 3)));
    QVERIFY(!w.form2->isVisible());
    QVERIFY(!w.form3->isVisible());
    const QPoint middle = w.form1->screen()->availableGeometry().center();
    // Halving an odd width or height rounds to a whole pixel, so a centred window may be off by
    // one.
    QVERIFY(std::abs(w.form1->frameGeometry().center().x() - middle.x()) <= 1);
    QVERIFY(std::abs(w.form1->frameGeometry().center().y() - middle.y()) <= 1);
  }

  // Geometry is relative to the parent widget. The rows marked as in the panel therefore count
  // from the corner of Panel1: SpeedButton1 at (16, 8) in a panel at (304, 336) sits at (320, 344)
  // on the form.
  void PlacesControlsAsDeclared_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("place");
    QTest::newRow("CheckBox13") << "CheckBox13" << QRect(8, 8, 265, 17);
    QTest::newRow("CheckBox3") << "CheckBox3" << QRect(352, 8, 249, 17);
    QTest::newRow("CheckBox15") << "CheckBox15" << QRect(344, 224, 121, 17);
    QTest::newRow("CheckBox9") << "CheckBox9" << QRect(8, 200, 241, 17);
    QTest::newRow("Edit1") << "Edit1" << QRect(352, 24, 33, 26);
    QTest::newRow("Edit2") << "Edit2" << QRect(352, 72, 121, 26);
    QTest::newRow("Edit3") << "Edit3" << QRect(352, 120, 33, 26);
    QTest::newRow("Button1") << "Button1" << QRect(480, 72, 75, 25);
    QTest::newRow("Panel1") << "Panel1" << QRect(304, 336, 281, 41);
    QTest::newRow("SpeedButton1 in the panel") << "SpeedButton1" << QRect(16, 8, 73, 25);
    QTest::newRow("SpeedButton3 in the panel") << "SpeedButton3" << QRect(192, 8, 73, 25);
    QTest::newRow("Image1") << "Image1" << QRect(8, 296, 290, 100);
  }
  void PlacesControlsAsDeclared() {
    QFETCH(QString, name);
    QFETCH(QRect, place);
    Windows w;
    auto* widget = w.form1->findChild<QWidget*>(name);
    // Guards the next line, since a misspelt name in a row makes findChild return null.
    QVERIFY(widget);
    QCOMPARE(widget->geometry(), place);
  }

  // Measures each caption in the font and style in use at run time, because the boxes have fixed
  // widths and a caption that is too long would be cut off. All failures are gathered first, so
  // one run lists every box that is too narrow.
  void CaptionsFitTheirDeclaredWidths() {
    Windows w;
    QStringList clipped;
    for (int n = 1; n <= kSwitchCount; ++n) {
      QCheckBox* box = Box(w, n);
      QStyleOptionButton option;
      option.initFrom(box);
      option.text = box->text();
      // The style reserves space for the indicator and its gap, so only the remaining contents
      // rectangle counts as room for the text, not the whole width of the box.
      const QRect room = box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box);
      const int needed = box->fontMetrics().horizontalAdvance(box->text());
      // One pixel of overhang is tolerated: with 100 pixels of room, a caption needing 101 passes
      // and one needing 102 is reported.
      if (needed > room.width() + 1)
        clipped << QStringLiteral("%1 needs %2 of %3")
                       .arg(box->objectName())
                       .arg(needed)
                       .arg(room.width());
    }
    QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QStringLiteral(", "))));
  }

  void NamesEveryControlForAssistiveTools() {
    Windows w;
    QStringList unnamed;
    int checked = 0;
    for (QWidget* form :
         std::initializer_list<QWidget*>{w.form1.get(), w.form2.get(), w.form3.get()}) {
      // The controls are the widgets the form files name after their kind and number.
      static const QRegularExpression control(
          QStringLiteral("^(CheckBox|Edit|Button|SpeedButton|Panel|Label|Image)\\d+$"));
      for (QWidget* widget : form->findChildren<QWidget*>()) {
        if (!control.match(widget->objectName()).hasMatch()) continue;
        ++checked;
        if (widget->accessibleName().isEmpty())
          unnamed << form->objectName() + QLatin1Char('.') + widget->objectName();
      }
    }
    QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QStringLiteral(", "))));
    // Main window 32, configuration window 5, About window 6.
    QCOMPARE(checked, 32 + 5 + 6);
  }

  void ColoursExactlyTheDefaultsBlue() {
    Windows w;
    const QColor blue(0, 0, 255);
    for (int n = 1; n <= kSwitchCount; ++n) {
      const QColor text = Box(w, n)->palette().color(QPalette::Active, QPalette::WindowText);
      // Comparing two truth values checks both directions: a box that starts checked must be blue,
      // and one that starts unchecked must not be.
      QCOMPARE(text == blue, OptionSet::StartChecked(SwitchAt(n)));
    }
    auto* legend = w.In1<QLabel>("Label1");
    QCOMPARE(legend->text(), QStringLiteral("Blue - Default"));
    // The label's width follows its text in the current font, so only its position and its height
    // of 18 are fixed numbers.
    QCOMPARE(legend->geometry(), QRect(QPoint(400, 312), QSize(legend->sizeHint().width(), 18)));
    QCOMPARE(legend->palette().color(QPalette::Active, QPalette::WindowText), blue);
  }

  void MovesTheFocusInTheDeclaredTabOrder() {
    Windows w;
    // Everything enabled, so the chain shows all of its stops.
    const QStringList expected{
        QStringLiteral("CheckBox1"),  QStringLiteral("CheckBox2"),  QStringLiteral("CheckBox3"),
        QStringLiteral("CheckBox4"),  QStringLiteral("Edit1"),      QStringLiteral("Edit2"),
        QStringLiteral("CheckBox5"),  QStringLiteral("CheckBox6"),  QStringLiteral("CheckBox7"),
        QStringLiteral("CheckBox8"),  QStringLiteral("CheckBox9"),  QStringLiteral("CheckBox10"),
        QStringLiteral("CheckBox11"), QStringLiteral("Edit3"),      QStringLiteral("CheckBox12"),
        QStringLiteral("CheckBox13"), QStringLiteral("CheckBox14"), QStringLiteral("CheckBox15"),
        QStringLiteral("CheckBox16"), QStringLiteral("CheckBox17"), QStringLiteral("CheckBox18"),
        QStringLiteral("CheckBox19"), QStringLiteral("CheckBox20"), QStringLiteral("CheckBox21"),
        QStringLiteral("Button1"),    QStringLiteral("CheckBox22")};
    QStringList chain;
    QWidget* start = Box(w, 1);
    QWidget* widget = start;
    // The focus chain is a ring through all widgets of the window, including those that Tab skips,
    // so these are filtered out by focus policy. The walk ends on returning to CheckBox1, which is
    // why the test sits at the end of the loop: at the start, it would stop before the first step.
    do {
      if (widget->focusPolicy() & Qt::TabFocus) chain << widget->objectName();
      widget = widget->nextInFocusChain();
    } while (widget != start);
    QCOMPARE(chain, expected);
    // Buttons without focus leave it where it was when clicked, and they must not appear as stops
    // in the chain above.
    for (const char* name : {"SpeedButton1", "SpeedButton2", "SpeedButton3"})
      QCOMPARE(w.In1<QToolButton>(name)->focusPolicy(), Qt::NoFocus);
  }

  void DeclaresTheSpeedButtonsAndMenu() {
    Windows w;
    const std::vector<std::pair<const char*, const char*>> buttons{
        {"SpeedButton1", "&Run"}, {"SpeedButton2", "&Clear"}, {"SpeedButton3", "&Open"}};
    for (const auto& [name, caption] : buttons) {
      auto* button = w.In1<QToolButton>(name);
      QCOMPARE(button->text(), QString::fromLatin1(caption));
      QVERIFY(button->autoRaise());
      QCOMPARE(button->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
      QVERIFY(!button->icon().isNull());
      // The disabled look is a picture of its own, not a computed grey.
      const QImage normal = button->icon().pixmap(16, QIcon::Normal).toImage();
      const QImage disabled = button->icon().pixmap(16, QIcon::Disabled).toImage();
      QVERIFY(normal != disabled);
    }
    auto* panel = w.In1<QFrame>("Panel1");
    QCOMPARE(panel->frameShadow(), QFrame::Raised);
    QCOMPARE(w.In1<QMenu>("File1")->title(), QStringLiteral("&File"));
    QCOMPARE(w.In1<QMenu>("Help1")->title(), QStringLiteral("&Help"));
    const std::vector<std::pair<const char*, const char*>> entries{
        {"Config1", "&Config"}, {"Exit1", "&Exit"}, {"About1", "&About Dravlon"}};
    for (const auto& [name, caption] : entries) {
      auto* action = w.In1<QAction>(name);
      QCOMPARE(action->text(), QString::fromLatin1(caption));
      QVERIFY(action->shortcut().isEmpty());
    }
    QVERIFY(w.In1<QAction>("N1")->isSeparator());
    // Comparing the whole list fixes the order of the entries and also fails if an extra one
    // appears.
    QCOMPARE(w.In1<QMenu>("File1")->actions(),
             (QList<QAction*>{w.In1<QAction>("Config1"), w.In1<QAction>("N1"),
                              w.In1<QAction>("Exit1")}));
    QCOMPARE(EditOf(w, 1)->maxLength(), int(OptionSet::MaxLength(Field::Edit1)));
    QCOMPARE(EditOf(w, 3)->maxLength(), int(OptionSet::MaxLength(Field::Edit3)));
    // Each text field is announced with the caption of the check box that makes it usable:
    // CheckBox3 for Edit1, CheckBox4 for Edit2 and CheckBox11 for Edit3.
    QCOMPARE(EditOf(w, 1)->accessibleName(),
             QString::fromLatin1(OptionSet::Caption(Switch::CheckBox3)));
    QCOMPARE(EditOf(w, 2)->accessibleName(),
             QString::fromLatin1(OptionSet::Caption(Switch::CheckBox4)));
    QCOMPARE(EditOf(w, 3)->accessibleName(),
             QString::fromLatin1(OptionSet::Caption(Switch::CheckBox11)));
  }

  // Toggles reach the option set, whether by a click, by Space or by a bare toggle as an
  // assistive tool makes, and the rules show in the widgets at once.
  void BindsEveryToggleToTheOptionSet_data() {
    QTest::addColumn<int>("box");
    QTest::addColumn<QString>("how");
    // Nine boxes in three ways give 27 rows. The row name carries both parts, so a failure tells
    // which combination broke.
    for (int n : {3, 4, 10, 11, 13, 15, 5, 12, 22}) {
      for (const char* how : {"click", "space", "toggle"})
        QTest::addRow("CheckBox%d by %s", n, how) << n << QString::fromLatin1(how);
    }
  }
  void BindsEveryToggleToTheOptionSet() {
    QFETCH(int, box);
    QFETCH(QString, how);
    Windows w;
    QVERIFY(w.ShowMain());
    QCheckBox* target = Box(w, box);
    const bool before = target->isChecked();
    if (how == QLatin1String("click")) {
      // Clicks 6 pixels from the left edge and halfway down, at the indicator end of the box,
      // instead of the default centre, which can lie beyond a short caption.
      QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(6, target->height() / 2));
    } else if (how == QLatin1String("space")) {
      target->setFocus();
      QTest::keyClick(target, Qt::Key_Space);
    } else {
      target->toggle();
    }
    QCOMPARE(w.form1->Request().options.Checked(SwitchAt(box)), !before);
    QCOMPARE(MirrorMismatch(w), QString());
    // Builds the expected result by making the same single change on a fresh OptionSet. Effects on
    // other options come from the set's own rules on both sides, so the window must neither add a
    // change nor miss one.
    OptionSet expected;
    expected.SetChecked(SwitchAt(box), !before);
    QCOMPARE(w.form1->Request().options, expected);
  }

  // Walks through two different rules. Switching off box 10 only disables box 18 and leaves its
  // check mark, whereas switching box 13 back on both unchecks and disables box 1.
  void KeepsDependentsCheckedWhileDisabled() {
    Windows w;
    Box(w, 18)->toggle();  // Console on
    Box(w, 10)->toggle();  // Write log(s) off
    QVERIFY(!Box(w, 18)->isEnabled());
    QVERIFY(Box(w, 18)->isChecked());
    Box(w, 13)->toggle();  // all files off: the three openers come free
    Box(w, 1)->toggle();
    Box(w, 13)->toggle();  // and on again: they end unchecked and disabled
    QVERIFY(!Box(w, 1)->isChecked());
    QVERIFY(!Box(w, 1)->isEnabled());
    QCOMPARE(MirrorMismatch(w), QString());
  }

  void BindsTypedTextAndHonoursTheLengths() {
    Windows w;
    QVERIFY(w.ShowMain());
    // These three boxes enable Edit1, Edit3 and Edit2 in turn; a disabled field would not take the
    // keys.
    Box(w, 3)->toggle();
    Box(w, 11)->toggle();
    Box(w, 4)->toggle();
    // Edit1 holds a single character, so any text already in it would leave no room for the typed
    // one.
    EditOf(w, 1)->clear();
    QTest::keyClicks(EditOf(w, 1), QStringLiteral("27"));
    QTest::keyClicks(EditOf(w, 3), QStringLiteral("123"));
    QTest::keyClicks(EditOf(w, 2), QStringLiteral("my cfg"));
    const OptionSet& o = w.form1->Request().options;
    // The field refuses keys beyond its limit instead of replacing text: of "27" only the "2"
    // stays, and of "123" only "12".
    QCOMPARE(o.GetText(Field::Edit1), Text("2"));
    QCOMPARE(o.GetText(Field::Edit3), Text("12"));
    QCOMPARE(o.GetText(Field::Edit2), Text("my cfg"));
  }

  // R, C and O press their buttons alone when the focus is not in a text field, and with Alt
  // everywhere; a disabled Run ignores both.
  void PressesButtonsByTheirLetters_data() {
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("alt");
    QTest::addColumn<bool>("demoOpen");
    QTest::addColumn<QString>("expected");
    QTest::newRow("C on a check box clears")
        << "CheckBox5" << int(Qt::Key_C) << false << false << "cleared";
    QTest::newRow("C in a text field types")
        << "Edit2" << int(Qt::Key_C) << false << false << "typed";
    QTest::newRow("Alt+C in a text field clears")
        << "Edit2" << int(Qt::Key_C) << true << false << "cleared";
    QTest::newRow("O on a check box opens")
        << "CheckBox5" << int(Qt::Key_O) << false << false << "opened";
    QTest::newRow("Alt+O in a text field opens")
        << "Edit2" << int(Qt::Key_O) << true << false << "opened";
    QTest::newRow("O in a text field types")
        << "Edit2" << int(Qt::Key_O) << false << false << "typed";
    QTest::newRow("R while Run is unavailable")
        << "CheckBox5" << int(Qt::Key_R) << false << false << "nothing";
    QTest::newRow("Alt+R while Run is unavailable")
        << "CheckBox5" << int(Qt::Key_R) << true << false << "nothing";
    QTest::newRow("R on a check box runs")
        << "CheckBox5" << int(Qt::Key_R) << false << true << "ran";
    QTest::newRow("Alt+R in a text field runs")
        << "Edit2" << int(Qt::Key_R) << true << true << "ran";
    QTest::newRow("R in a text field types")
        << "Edit2" << int(Qt::Key_R) << false << true << "typed";
  }
  void PressesButtonsByTheirLetters() {
    QFETCH(QString, focus);
    QFETCH(int, key);
    QFETCH(bool, alt);
    QFETCH(bool, demoOpen);
    QFETCH(QString, expected);
    Windows w;
    QVERIFY(w.ShowMain());
    Box(w, 4)->toggle();   // Edit2 usable
    Box(w, 12)->toggle();  // a change that Clear would undo
    if (demoOpen) OpenDemo(w, QStringLiteral("/demos/a.dem"));
    // Opening a demo has already recorded one request, so a later dialog is recognised by growth
    // and not by a count above zero.
    const std::size_t opensBefore = w.dialogs.requests.size();
    auto* target = w.form1->findChild<QWidget*>(focus);
    target->setFocus();
    // The key must not be sent before the focus has really moved, since the outcome depends on the
    // widget that has it.
    QTRY_COMPARE(QApplication::focusWidget(), target);
    QTest::keyClick(target, Qt::Key(key), alt ? Qt::AltModifier : Qt::NoModifier);
    // Alt goes through the button's shortcut, which holds it down a moment before it acts.
    for (const char* name : {"SpeedButton1", "SpeedButton2", "SpeedButton3"})
      QTRY_VERIFY(!w.In1<QToolButton>(name)->isDown());
    // Box 12 starts checked and was switched off above, so finding it checked again means that the
    // options were reset.
    const bool cleared = Box(w, 12)->isChecked();
    const bool opened = w.dialogs.requests.size() > opensBefore;
    const bool ran = !w.starts.empty();
    const bool typed = !EditOf(w, 2)->text().isEmpty();
    // A run resets the options as well, so a "ran" row shows the box checked again just as a
    // "cleared" row does. The four checks together make sure that the expected effect happened and
    // that no other came with it.
    QCOMPARE(cleared, expected == QLatin1String("cleared") || expected == QLatin1String("ran"));
    QCOMPARE(opened, expected == QLatin1String("opened"));
    QCOMPARE(ran, expected == QLatin1String("ran"));
    QCOMPARE(typed, expected == QLatin1String("typed"));
    QVERIFY(w.boxes.shown.empty());
  }

  // Opens the dialog three times: cancelled, confirmed and cancelled again. The third request
  // shows what was remembered from the second, and the file held must survive the last Cancel.
  void OffersTheDemoDialogAndKeepsItsChoices() {
    Windows w;
    w.dialogs.Cancel();
    QMetaObject::invokeMethod(w.form1.get(), "SpeedButton3Click");
    QCOMPARE(w.dialogs.requests.size(), std::size_t(1));
    const FileDialogRequest& first = w.dialogs.requests[0];
    QCOMPARE(first.title, QStringLiteral("Open Quake 1/2/QW Demo File"));
    QCOMPARE(first.accept, FileDialogRequest::Accept::ExistingFiles);
    QVERIFY(first.hideDetails);
    QCOMPARE(first.filterIndex, 0);
    QCOMPARE(first.initialName, QString());
    QCOMPARE(first.nameFilters.size(), 3);
    QVERIFY(!w.In1<QToolButton>("SpeedButton1")->isEnabled());

    // The names are deliberately out of alphabetical order: the option set must report b.qwd, the
    // first one handed back, and not the first by sorting. The 1 is the filter choice that the
    // next request must start with.
    w.dialogs.Confirm({QStringLiteral("/demos/b.qwd"), QStringLiteral("/demos/a.qwd")}, 1);
    QMetaObject::invokeMethod(w.form1.get(), "SpeedButton3Click");
    QCOMPARE(w.form1->Request().options.OpenDialog1FileName(), OnThisSystem("/demos/b.qwd"));
    QVERIFY(w.In1<QToolButton>("SpeedButton1")->isEnabled());

    w.dialogs.Cancel();
    QMetaObject::invokeMethod(w.form1.get(), "SpeedButton3Click");
    QCOMPARE(w.dialogs.requests[2].filterIndex, 1);
    QCOMPARE(w.dialogs.requests[2].initialName, OnThisSystemQ("/demos/b.qwd"));
    QCOMPARE(w.form1->Request().options.OpenDialog1FileName(), OnThisSystem("/demos/b.qwd"));
    QVERIFY(w.In1<QToolButton>("SpeedButton1")->isEnabled());
  }

  void RunsTheAnalyzerAndResets() {
    Windows w;
    // A change away from the defaults, so that the comparison with a fresh OptionSet further down
    // proves a reset.
    Box(w, 12)->toggle();
    OpenDemo(w, QStringLiteral("/demos/my demo.dem"));
    w.In1<QToolButton>("SpeedButton1")->click();
    QCOMPARE(w.loadCalls, 1);
    QCOMPARE(w.starts.size(), std::size_t(1));
    QCOMPARE(w.starts[0].program, w.storedPath);
    // Calling rfind with position 0 tests only the start of the string, so this means "begins
    // with". The demo follows the program after one blank and without quotes, even though its own
    // name contains a blank.
    QVERIFY(w.starts[0].commandLine.rfind(w.storedPath + " " + OnThisSystem("/demos/my demo.dem"),
                                          0) == 0);
    QCOMPARE(w.form1->Request().options, OptionSet());
    QCOMPARE(MirrorMismatch(w), QString());
    QVERIFY(w.boxes.shown.empty());
  }

  // Qt's dialogs hand back '/' on every system; the analyzer gets the demo in the system's own
  // form, as typed into a Windows command line.
  void PutsTheDemoOnTheCommandLineInTheSystemsForm_data() {
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QByteArray>("passed");
    if (kWindows) {
      QTest::newRow("forward slashes")
          << QStringLiteral("C:/kd/duel1.dem") << QByteArray("C:\\kd\\duel1.dem");
      QTest::newRow("backslashes")
          << QStringLiteral("C:\\kd\\duel1.dem") << QByteArray("C:\\kd\\duel1.dem");
      QTest::newRow("other drive, blank")
          << QStringLiteral("Z:/my demos/e1m1.dem") << QByteArray("Z:\\my demos\\e1m1.dem");
    } else {
      QTest::newRow("slashes") << QStringLiteral("/kd/duel1.dem") << QByteArray("/kd/duel1.dem");
      // A backslash is an ordinary character of a POSIX file name.
      QTest::newRow("backslash in a name")
          << QStringLiteral("/kd/a\\b.dem") << QByteArray("/kd/a\\b.dem");
    }
  }
  void PutsTheDemoOnTheCommandLineInTheSystemsForm() {
    QFETCH(QString, chosen);
    QFETCH(QByteArray, passed);
    Windows w;
    OpenDemo(w, chosen);
    QCOMPARE(w.form1->Request().options.OpenDialog1FileName(), passed.toStdString());
    w.In1<QToolButton>("SpeedButton1")->click();
    QCOMPARE(w.starts.size(), std::size_t(1));
    const Text& line = w.starts[0].commandLine;
    // On failure this prints the whole command line, which a bare QVERIFY would not show.
    QVERIFY2(line.rfind(w.storedPath + " " + passed.toStdString(), 0) == 0, line.c_str());
  }

  void IgnoresInputQueuedDuringARun() {
    Windows w;
    QVERIFY(w.ShowMain());
    OpenDemo(w, QStringLiteral("/demos/a.dem"));
    // While the analyzer runs no event is handled; the user's R waits in the queue.
    w.duringStart = [&] {
      QCoreApplication::postEvent(Box(w, 5), new QKeyEvent(QEvent::KeyPress, Qt::Key_R,
                                                           Qt::NoModifier, QStringLiteral("r")));
      QCoreApplication::postEvent(
          w.In1<QToolButton>("SpeedButton1"),
          new QMouseEvent(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier));
    };
    Box(w, 5)->setFocus();
    w.In1<QToolButton>("SpeedButton1")->click();
    // Removed before the queue is emptied, so that an unwanted second run would not post yet more
    // input. Such a run would show up below as a second start.
    w.duringStart = nullptr;
    QCoreApplication::processEvents();
    QCOMPARE(w.starts.size(), std::size_t(1));
  }

  void AsksForADemoWhenNoneIsHeld() {
    Windows w;
    OpenDemo(w, QStringLiteral("/demos/a.dem"));
    // Run can be reached with no demo held only by a way around the button; it says so.
    w.In1<QToolButton>("SpeedButton2")->click();
    // Clear has dropped the demo and with it disabled Run, and click() does nothing on a disabled
    // button, so the button is enabled by hand.
    w.In1<QToolButton>("SpeedButton1")->setEnabled(true);
    w.In1<QToolButton>("SpeedButton1")->click();
    QCOMPARE(w.boxes.shown.size(), std::size_t(1));
    const MessageRequest& box = w.boxes.shown[0];
    QCOMPARE(box.text, QStringLiteral("Select a File!"));
    QCOMPARE(box.caption, QString());
    QCOMPARE(box.owner, nullptr);
    QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(box.icon, QMessageBox::NoIcon);
    // The refused run also brings the button back in line with the options. Neither the settings
    // nor the program were touched.
    QVERIFY(!w.In1<QToolButton>("SpeedButton1")->isEnabled());
    QCOMPARE(w.loadCalls, 0);
    QVERIFY(w.starts.empty());
  }

  // A full stop is added only if the last character sorts after '.', which is 46. An apostrophe
  // (39), a bracket (41) and a comma (44) come before it, so those messages stay as they are, as
  // does one already ending in 46. A slash (47), the digit 5 (53), letters and characters beyond
  // ASCII come after it and gain the stop.
  void ShowsALoadErrorAndKeepsTheRequest_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("quote sorts before the stop") << "Invalid data type for 'Kelbo Path'"
                                                 << "Invalid data type for 'Kelbo Path'";
    QTest::newRow("digit gains a stop") << "Error 5"
                                        << "Error 5.";
    QTest::newRow("slash gains a stop") << "Cannot open /home/"
                                        << "Cannot open /home/.";
    QTest::newRow("comma sorts before the stop") << "Stop,"
                                                 << "Stop,";
    QTest::newRow("beyond ASCII gains a stop")
        << QString::fromUtf8("Kein Zugriff auf Datei \u00e4")
        << QString::fromUtf8("Kein Zugriff auf Datei \u00e4.");
    QTest::newRow("full stop kept") << "Disk full."
                                    << "Disk full.";
    QTest::newRow("bracket sorts before the stop") << "Access denied (5)"
                                                   << "Access denied (5)";
    QTest::newRow("letter gains a stop") << "No key"
                                         << "No key.";
  }
  void ShowsALoadErrorAndKeepsTheRequest() {
    QFETCH(QString, message);
    QFETCH(QString, shown);
    Windows w;
    Box(w, 12)->toggle();
    OpenDemo(w, QStringLiteral("/demos/a.dem"));
    // Taken as a copy and not a reference, since it has to keep the state from before the run for
    // the comparison afterwards.
    const OptionSet before = w.form1->Request().options;
    // The return type is spelled out because the body only throws; it would otherwise be deduced
    // as void and not fit the hook.
    w.load = [&](Text&, Text&, const ShowConfigurationWindow&) -> bool {
      throw ERegistryException(ToText(message));
    };
    w.In1<QToolButton>("SpeedButton1")->click();
    QCOMPARE(w.boxes.shown.size(), std::size_t(1));
    QCOMPARE(w.boxes.shown[0].text, shown);
    QCOMPARE(w.boxes.shown[0].caption, QStringLiteral("Kelbo Dravlon"));
    QCOMPARE(w.boxes.shown[0].icon, QMessageBox::Critical);
    QCOMPARE(w.boxes.shown[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QVERIFY(w.starts.empty());
    // Unlike a successful run, a failed load leaves the options and the held demo alone, so the
    // user can press Run again at once.
    QCOMPARE(w.form1->Request().options, before);
    QVERIFY(w.In1<QToolButton>("SpeedButton1")->isEnabled());
  }

  void ShowsTheConfigurationWindowModallyWhileNothingIsStored() {
    Windows w;
    QVERIFY(w.ShowMain());
    OpenDemo(w, QStringLiteral("/demos/a.dem"));
    int showings = 0;
    bool wasModal = false;
    // Plays a loader that finds nothing stored twice and has usable paths after that. The callback
    // is registered before show() because it must press Button2 while the window is open. If
    // show() answered false the loader would give up, and showings would end below 2.
    w.load = [&](Text& path, Text& config, const ShowConfigurationWindow& show) {
      for (; showings < 2; ++showings) {
        WhenModal(w.form2.get(), [&] {
          wasModal = w.form2->isVisible() && w.form2->isModal() &&
                     QApplication::activeModalWidget() == w.form2.get();
          w.In2<QPushButton>("Button2")->click();
        });
        if (!show()) return false;
      }
      path = "/x/kelbo1.exe";
      config = "/x/kelbo1.cfg";
      return true;
    };
    w.In1<QToolButton>("SpeedButton1")->click();
    QCOMPARE(showings, 2);
    QVERIFY(wasModal);
    QVERIFY(!w.form2->isVisible());
    QCOMPARE(w.starts.size(), std::size_t(1));
    // The program started is the path that the loader filled in, not the fixture's stored one.
    QCOMPARE(w.starts[0].program, Text("/x/kelbo1.exe"));
  }

  // Shown again at once after a Cancel, the window opens while no window has the keyboard yet;
  // closing it must still give the keyboard back to the main window.
  void GivesTheKeyboardBackAfterRepeatedShowings() {
    Windows w;
    QVERIFY(w.ShowMain());
    OpenDemo(w, QStringLiteral("/demos/a.dem"));
    w.load = [&](Text& path, Text& config, const ShowConfigurationWindow& show) {
      for (int showing = 0; showing < 3; ++showing) {
        WhenModal(w.form2.get(), [&] { w.In2<QPushButton>("Button2")->click(); });
        if (!show()) return false;
      }
      path = "/x/kelbo1.exe";
      config = "/x/kelbo1.cfg";
      return true;
    };
    w.In1<QToolButton>("SpeedButton1")->click();
    QCOMPARE(w.starts.size(), std::size_t(1));
    // Activation is reported by the window system with a delay, so this waits for it.
    QTRY_COMPARE(QApplication::activeWindow(), w.form1.get());
  }

  void ShowsNoConfigurationWindowOnceQuitting() {
    Windows w;
    OpenDemo(w, QStringLiteral("/demos/a.dem"));
    w.quitting = true;
    // Starts empty so that "never asked" can be told apart from an answer of false; the comparison
    // below accepts only the latter.
    std::optional<bool> answer;
    w.load = [&](Text&, Text&, const ShowConfigurationWindow& show) {
      answer = show();
      return *answer;
    };
    w.In1<QToolButton>("SpeedButton1")->click();
    QCOMPARE(answer, std::optional<bool>(false));
    QVERIFY(w.starts.empty());
    // A loader returning false ends the run quietly, and the demo stays open for another try.
    QVERIFY(w.In1<QToolButton>("SpeedButton1")->isEnabled());
  }

  void ConfigShowsTheWindowThenLoads() {
    Windows w;
    QVERIFY(w.ShowMain());
    // Stays at -1 if the callback never runs. Seeing 0 there and 1 afterwards proves that loading
    // waits until the window has closed, even when it is closed without pressing a button.
    int loadsWhileShown = -1;
    WhenModal(w.form2.get(), [&] {
      loadsWhileShown = w.loadCalls;
      w.form2->close();
    });
    w.In1<QAction>("Config1")->trigger();
    QCOMPARE(loadsWhileShown, 0);
    QCOMPARE(w.loadCalls, 1);
    QCOMPARE(w.form1->Request().AnalyzerPath, w.storedPath);
    QCOMPARE(w.form1->Request().AnalyzerConfigFile, w.storedConfig);
  }

  // Follows the name offered by the dialog through a cancel, a choice and a Clear. It comes from
  // the last confirmed choice and not from the field: after typing "typed" the dialog still opens
  // with no name.
  void BrowsesForTheCustomConfigFile() {
    Windows w;
    Box(w, 4)->toggle();
    auto* browse = w.In1<QPushButton>("Button1");
    QVERIFY(browse->isEnabled());
    QTest::keyClicks(EditOf(w, 2), QStringLiteral("typed"));
    w.dialogs.Cancel();
    browse->click();
    QCOMPARE(EditOf(w, 2)->text(), QStringLiteral("typed"));
    const FileDialogRequest& first = w.dialogs.requests.back();
    QCOMPARE(first.title, QString());
    QVERIFY(first.nameFilters.isEmpty());
    QCOMPARE(first.accept, FileDialogRequest::Accept::AnyFile);
    QCOMPARE(first.initialName, QString());

    w.dialogs.Confirm({QStringLiteral("/cfg/mine.cfg")});
    browse->click();
    QCOMPARE(EditOf(w, 2)->text(), OnThisSystemQ("/cfg/mine.cfg"));
    QCOMPARE(w.form1->Request().options.GetText(Field::Edit2), OnThisSystem("/cfg/mine.cfg"));
    w.dialogs.Cancel();
    browse->click();
    QCOMPARE(w.dialogs.requests.back().initialName, OnThisSystemQ("/cfg/mine.cfg"));

    // Clear empties the field, disables the button and forgets the last choice. Box 4 therefore
    // has to be switched on again before the button can be clicked, and the dialog then opens
    // without a name.
    w.In1<QToolButton>("SpeedButton2")->click();
    QVERIFY(!browse->isEnabled());
    QCOMPARE(EditOf(w, 2)->text(), QString());
    Box(w, 4)->toggle();
    w.dialogs.Cancel();
    browse->click();
    QCOMPARE(w.dialogs.requests.back().initialName, QString());
  }

  // Alt+F4 closes the main window wherever the focus is, a text field included.
  void ClosesOnAltF4_data() {
    QTest::addColumn<int>("focusedBox");
    QTest::newRow("check box") << 3;
    // Box numbers start at 1, so 0 is free to stand for the text field Edit1.
    QTest::newRow("text field") << 0;
  }
  void ClosesOnAltF4() {
    QFETCH(int, focusedBox);
    Windows w;
    QVERIFY(w.ShowMain());
    // Switching box 3 on enables Edit1, which could not take the focus otherwise.
    Box(w, 3)->toggle();
    QWidget* focus = focusedBox ? static_cast<QWidget*>(Box(w, focusedBox)) : EditOf(w, 1);
    focus->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), focus);
    QTest::keyClick(focus, Qt::Key_F4, Qt::AltModifier);
    QVERIFY(!w.form1->isVisible());
  }

  // trigger() returns while the About window is still open, which a modal exec() would not allow.
  // The main window's menu therefore remains usable, as the Exit entry shows.
  void ShowsAboutWithoutBlocking() {
    Windows w;
    QVERIFY(w.ShowMain());
    w.In1<QAction>("About1")->trigger();
    QVERIFY(w.form3->isVisible());
    QVERIFY(!w.form3->isModal());
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    w.In1<QAction>("Exit1")->trigger();
    QVERIFY(!w.form1->isVisible());
  }
};

// Since the class with Q_OBJECT is declared in a source file and not in a header, its generated
// moc code has to be included here, after the class definition.
KELBO_QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
