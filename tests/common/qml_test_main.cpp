#include "common/orvex_qml_test_setup.h"

#include <QtQuickTest/quicktest.h>

// Qt Quick Test entry: the QML files import the application module from resources.
class OrvexQmlTestSetup : public QObject {
    Q_OBJECT
public Q_SLOTS:
    void applicationAvailable() { orvex_qml_test::prepareApplication(); }
    void qmlEngineAvailable(QQmlEngine *engine) { orvex_qml_test::prepareEngine(engine); }
};

QUICK_TEST_MAIN_WITH_SETUP(orvex_qml, OrvexQmlTestSetup)

#include "qml_test_main.moc"
