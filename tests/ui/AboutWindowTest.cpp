/*
 * Checks the About window through the real main window's menu action: its fixed layout, what a
 * second showing does to it, and every listed way of dismissing it. Each test builds its own
 * Windows, so a position or focus left by one case can't reach the next. The tests that show the
 * window wait for activation and focus before going on, because both arrive through the event
 * loop.
 */
#include "QtTestSupport.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>

using namespace kelbo;
using namespace kelbo::testing;

// Qt Test runs each private slot as a test; a slot ending in _data supplies the rows for the slot
// of the same name, which runs once per row.
class AboutWindowTest final : public WatchedTest {
  Q_OBJECT

 private slots:

  void DeclaresItsLook() {
    Windows w;
    QCOMPARE(w.form3->windowTitle(), QStringLiteral("About Dravlon"));
    QCOMPARE(w.form3->size(), QSize(321, 246));
    // Equal minimum and maximum sizes keep the user from resizing the window, even though the
    // maximize hint is set.
    QCOMPARE(w.form3->minimumSize(), w.form3->maximumSize());
    QVERIFY(w.form3->windowFlags() & Qt::WindowMaximizeButtonHint);
    QVERIFY(w.form3->windowFlags() & Qt::WindowMinimizeButtonHint);
    QCOMPARE(w.In3<QLabel>("Label1")->text(), QStringLiteral("Kelbo Dravlon Ver. 1.0"));
    QCOMPARE(w.In3<QLabel>("Image1")->geometry(), QRect(16, 6, 290, 100));
    QCOMPARE(w.In3<QPushButton>("Button1")->geometry(), QRect(112, 208, 97, 25));
    QCOMPARE(w.In3<QPushButton>("Button1")->text(), QStringLiteral("&OK"));
    // The credit lines are measured for the window's first showing.
    w.form3->show();
    const std::vector<std::pair<const char*, int>> lines{
        {"Label1", 112}, {"Label2", 136}, {"Label3", 160}, {"Label4", 184}};
    for (const auto& [name, top] : lines) {
      QLabel* label = w.In3<QLabel>(name);
      QCOMPARE(label->pos(), QPoint(8, top));
      QCOMPARE(label->height(), 13);
      QVERIFY(!label->text().isEmpty());
      // Sized to its text, and the text fits the window.
      QCOMPARE(label->width(), label->sizeHint().width());
      // right() is x + width - 1, so a label at x = 8 may be at most 313 wide: 8 + 313 - 1 = 320.
      QVERIFY2(label->geometry().right() < 321, name);
    }
    QVERIFY(w.In3<QLabel>("Label4")->text().contains(u'@'));
  }

  void ShowingTwiceChangesNothing() {
    Windows w;
    QVERIFY(w.ShowMain());
    w.In1<QAction>("About1")->trigger();
    QVERIFY(QTest::qWaitForWindowActive(w.form3.get()));
    QTRY_COMPARE(QApplication::focusWidget(), w.In3<QPushButton>("Button1"));
    // An offset from the first position makes a second placement by the program show up as a
    // difference.
    const QPoint moved = w.form3->pos() + QPoint(25, 15);
    w.form3->move(moved);
    w.form1->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.form1.get()));
    w.In1<QAction>("About1")->trigger();
    QCOMPARE(w.form3->pos(), moved);
    // Neither brought forward nor given the keyboard.
    QCOMPARE(QApplication::activeWindow(), w.form1.get());
  }

  void ComesBackWhereItWasHidden_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("OK clicked") << "click";
    QTest::newRow("Enter on OK") << "enter";
    QTest::newRow("O alone") << "o";
    QTest::newRow("Alt+O") << "alt-o";
    QTest::newRow("close box") << "close";
    QTest::newRow("Alt+F4") << "alt-f4";
  }
  void ComesBackWhereItWasHidden() {
    QFETCH(QString, how);
    Windows w;
    QVERIFY(w.ShowMain());
    w.In1<QAction>("About1")->trigger();
    QVERIFY(QTest::qWaitForWindowActive(w.form3.get()));
    auto* ok = w.In3<QPushButton>("Button1");
    QTRY_COMPARE(QApplication::focusWidget(), ok);
    const QPoint moved = w.form3->pos() + QPoint(30, 20);
    w.form3->move(moved);
    // Escape must not dismiss the window, so it is tried before the row's own way.
    QTest::keyClick(ok, Qt::Key_Escape);
    QVERIFY(w.form3->isVisible());
    if (how == QLatin1String("click")) {
      ok->click();
    } else if (how == QLatin1String("enter")) {
      QTest::keyClick(ok, Qt::Key_Return);
    } else if (how == QLatin1String("o")) {
      QTest::keyClick(ok, Qt::Key_O);
    } else if (how == QLatin1String("alt-o")) {
      QTest::keyClick(ok, Qt::Key_O, Qt::AltModifier);
    } else if (how == QLatin1String("alt-f4")) {
      // The key goes to the button, so the window must close although the button has the focus.
      QTest::keyClick(ok, Qt::Key_F4, Qt::AltModifier);
    } else {
      w.form3->close();
    }
    QTRY_VERIFY(!w.form3->isVisible());
    QVERIFY(w.form1->isVisible());
    // The keyboard is back in the main window, also with no window manager to hand it back.
    QTRY_COMPARE(QApplication::activeWindow(), w.form1.get());
    // A second showing must use the place the window was moved to, not the place it first opened
    // at.
    w.In1<QAction>("About1")->trigger();
    QVERIFY(w.form3->isVisible());
    QCOMPARE(w.form3->pos(), moved);
  }
};

KELBO_QTEST_MAIN(AboutWindowTest)
#include "AboutWindowTest.moc"
