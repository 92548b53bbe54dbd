#include "QtTestSupport.h"
class MainWindowTest final : public QObject { Q_OBJECT };
KELBO_QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
