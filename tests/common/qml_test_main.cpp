#include "ui/theme/orvex_theme_controller.h"

#include <QQmlEngine>
#include <QStandardPaths>
#include <QtQuickTest/quicktest.h>

// Qt Quick Test entry: the QML files import the application module from resources.
class OrvexQmlTestSetup : public QObject {
    Q_OBJECT
public Q_SLOTS:
    void applicationAvailable() { QStandardPaths::setTestModeEnabled(true); }
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        // Referencing the library keeps the linker from dropping it, so its QML module
        // registers itself before the tests import it.
        OrvexThemeController::instance();
        engine->addImportPath(QStringLiteral("qrc:/"));
    }
};

QUICK_TEST_MAIN_WITH_SETUP(orvex_qml, OrvexQmlTestSetup)

#include "qml_test_main.moc"
