#include "FormSupport.h"
#include "QtTestSupport.h"

#include <QLabel>
#include <QPixmap>

using namespace kelbo;
using namespace kelbo::test;

// Run twice by CTest: once on a screen at 200 % and once at 100 %. Either way each banner
// takes the same 290x100 logical place; on the dense screen it must come from a picture with
// twice the pixels, or it is drawn enlarged and soft.
class BannerSharpnessTest final : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { WarningWatch::Install(); }
  void cleanup() { WarningWatch::ExpectNone(); }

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

  // A missing twice-size picture leaves the label its own picture instead of a blank.
  void KeepsItsPictureWithoutTheTwin() {
    QLabel label;
    const QPixmap own(QStringLiteral(":/art/banner.png"));
    QVERIFY(!own.isNull());
    label.setPixmap(own);
    UseTwiceSizePicture(&label, ":/art/no-such-banner@2x.png");
    QCOMPARE(label.pixmap().cacheKey(), own.cacheKey());
    // And where one exists, the label takes it only on a dense screen.
    UseTwiceSizePicture(&label, ":/art/about-banner@2x.png");
    QCOMPARE(label.pixmap().size(), label.devicePixelRatioF() > 1 ? QSize(580, 200) : own.size());
  }
};

KELBO_QTEST_MAIN(BannerSharpnessTest)
#include "BannerSharpnessTest.moc"
