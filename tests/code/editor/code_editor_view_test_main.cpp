#include "code/editor/code_editor_view_rig.h"
#include "code/editor/code_text_frame_watcher.h"
#include "common/orvex_qml_test_setup.h"

#include <QQmlContext>
#include <QtQuickTest/quicktest.h>

// Qt Quick Test entry of the editor column's views: the tests reach the workspace
// against the private sshd as `editorRig`.
class CodeEditorViewTestSetup : public QObject {
    Q_OBJECT
public Q_SLOTS:
    void applicationAvailable() { orvex_qml_test::prepareApplication(); }
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        orvex_qml_test::prepareEngine(engine);
        qmlRegisterType<CodeTextFrameWatcher>("OrvexDeckTest.Code", 1, 0, "CodeTextFrameWatcher");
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
