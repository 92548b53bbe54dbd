#include "QtTestSupport.h"
class ConfigurationWindowTest final : public QObject { Q_OBJECT };
KELBO_QTEST_MAIN(ConfigurationWindowTest)
#include "ConfigurationWindowTest.moc"
