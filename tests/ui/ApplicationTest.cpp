#include "QtTestSupport.h"
class ApplicationTest final : public QObject {
  Q_OBJECT
};
KELBO_QTEST_MAIN(ApplicationTest)
#include "ApplicationTest.moc"
