#include "QtTestSupport.h"
#include "ui/Pictures.h"

#include <QLabel>
#include <QPixmap>

using namespace kelbo;
using namespace kelbo::testing;

// Run twice by CTest: once on a screen at 200 % and once at 100 %. Either way each banner
// takes the same 290x100 logical place; on the dense screen it must come from a picture with
// twice the pixels, or it is drawn enlarged and soft.
class BannerSharpnessTest final : public WatchedTest {
  Q_OBJECT

 private slots:

  void BannersMatchTheScreen_data() {
    QTest::addColumn<QString>("window");
    QTest::newRow("main window") << "main";
    QTest::newRow("About window") << "about";
  }
  void BannersMatchTheScreen() {
    QFETCH(QString, window);
    const double ratio = qEnvironmentVariableIntValue("KELBO_EXPECTED_RATIO");
    QVERIFY2(ratio == 1 || ratio == 2, "KELBO_EXPECTED_RATIO must be 1 or 2");
    Windows w;
    QWidget* form = window == QLatin1String("main") ? static_cast<QWidget*>(w.form1.get())
                                                    : static_cast<QWidget*>(w.form3.get());
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form));
    // The screen really is what this run was started for, or the test proves nothing.
    QCOMPARE(form->devicePixelRatioF(), ratio);

    auto* banner = form->findChild<QLabel*>(QStringLiteral("Image1"));
    QVERIFY(banner);
    const QPixmap pixmap = banner->pixmap();
    QCOMPARE(pixmap.size(), QSize(290, 100) * ratio);
    QCOMPARE(pixmap.devicePixelRatio(), ratio);
    QCOMPARE(pixmap.deviceIndependentSize(), QSizeF(290, 100));
    QCOMPARE(banner->size(), QSize(290, 100));
    QCOMPARE(banner->sizeHint(), QSize(290, 100));

    // What reaches the screen: the label's own drawing, at the screen's density, is the
    // picture pixel for pixel, not a blurred enlargement of the small one.
    const QImage drawn = banner->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(drawn.size(), QSize(290, 100) * ratio);
    QCOMPARE(drawn, pixmap.toImage().convertToFormat(QImage::Format_RGB32));
  }

  // The stored pictures are the committed drawings, pixel for pixel, whatever the build made of
  // them.
  void StoresTheDrawingsUnchanged_data() {
    QTest::addColumn<QString>("name");
    for (const char* name :
         {"banner", "banner@2x", "about-banner", "about-banner@2x", "icon32", "icon64", "run",
          "run-disabled@2x", "clear", "clear-disabled", "open", "open-disabled@2x"})
      QTest::newRow(name) << QString::fromLatin1(name);
  }
  void StoresTheDrawingsUnchanged() {
    QFETCH(QString, name);
    const QImage drawn(QStringLiteral(KELBO_ART_DIR "/") + name + QStringLiteral(".png"));
    QVERIFY(!drawn.isNull());
    const bool twice = name.endsWith(QLatin1String("@2x"));
    const QPixmap stored = Picture(twice ? name.chopped(3) : name, twice ? 2.0 : 1.0);
    QCOMPARE(stored.devicePixelRatio(), twice ? 2.0 : 1.0);
    QCOMPARE(stored.toImage().convertToFormat(QImage::Format_ARGB32),
             drawn.convertToFormat(QImage::Format_ARGB32));
  }

  // A picture with no twice-size drawing is shown as it is on a dense screen; an unknown one
  // is nothing.
  void FallsBackToTheOneSizeThereIs() {
    const QPixmap icon = Picture(u"icon32", 2.0);
    QCOMPARE(icon.size(), QSize(32, 32));
    QCOMPARE(icon.devicePixelRatio(), 1.0);
    QVERIFY(Picture(u"no-such-banner", 2.0).isNull());
    QVERIFY(Picture(u"no-such-banner", 1.0).isNull());
  }
};

KELBO_QTEST_MAIN(BannerSharpnessTest)
#include "BannerSharpnessTest.moc"
