#include "code/views/code_views_rig.h"
#include "common/orvex_qml_test_setup.h"

#include <QtQml/qqml.h>
#include <QtQuickTest/quicktest.h>

// Qt Quick Test entry of the Code panel's dialogs and previews: the application module
// from resources, and CodeViewsRig (module OrvexDeckTest) for a workspace to show.
class CodeViewsQmlSetup : public QObject {
    Q_OBJECT
public Q_SLOTS:
    void applicationAvailable() { orvex_qml_test::prepareApplication(); }
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        orvex_qml_test::prepareEngine(engine);
        qmlRegisterType<CodeViewsRig>("OrvexDeckTest", 1, 0, "CodeViewsRig");
    }
};

QUICK_TEST_MAIN_WITH_SETUP(code_views, CodeViewsQmlSetup)

#include "code_views_qml_main.moc"
