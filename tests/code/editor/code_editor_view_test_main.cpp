#include "code/editor/code_editor_view_rig.h"
#include "ui/theme/orvex_theme_controller.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QStandardPaths>
#include <QtQuickTest/quicktest.h>

// Qt Quick Test entry of the editor column's views: the tests reach the workspace
// against the private sshd as `editorRig`.
class CodeEditorViewTestSetup : public QObject {
    Q_OBJECT
public Q_SLOTS:
    void applicationAvailable() { QStandardPaths::setTestModeEnabled(true); }
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        OrvexThemeController::instance();
        engine->addImportPath(QStringLiteral("qrc:/"));
        if (!rig_)
            rig_ = std::make_unique<CodeEditorViewRig>();
        engine->rootContext()->setContextProperty(QStringLiteral("editorRig"), rig_.get());
    }
    void cleanupTestCase() { rig_.reset(); }

private:
    std::unique_ptr<CodeEditorViewRig> rig_;
};

QUICK_TEST_MAIN_WITH_SETUP(code_editor_view, CodeEditorViewTestSetup)

#include "code_editor_view_test_main.moc"
