#include "QtTestSupport.h"
class AboutWindowTest final : public QObject { Q_OBJECT };
KELBO_QTEST_MAIN(AboutWindowTest)
#include "AboutWindowTest.moc"
