/*
 * Shared base for tests that show the Code panel in a window. It joins two separate back ends: the
 * rig's fake workspace for files, and a login on the private sshd for terminals. SetUp builds
 * login, terminals and driver; a test then calls show() with a session, which loads kPanelScene,
 * and the helpers reading the panel work only after that. Modal and toast helpers go through the
 * application-wide instances, so one test's dialogs must be gone before the next begins.
 */
#pragma once

#include "code/support/code_workspace_rig.h"

#include "fixtures/sshd/sshd_test_suite.h"
#include "support/coro_test_support.h"
#include "support/quick_scene_driver.h"
#include "ui/feedback/orvex_toasts.h"
#include "ui/modal/orvex_modal_host.h"
#include "workbench/terminal/ssh_terminal_workspace.h"
#include "workbench/terminal/terminal_test_support.h"

#include <QQuickItem>

namespace code_panel_test {

// The panel as the product workbench hosts it, with the modal and toast layers of the
// root view so that menus, dialogs and toasts appear.
inline const char *const kPanelScene = R"(
import QtQuick
import OrvexDeck

Item {
    id: root
    property QtObject session: null
    property SshTerminalWorkspace terminals: null
    property real panelWidth: width
    property int agentOpened: 0
    readonly property alias panel: panel

    CodeWorkspacePanel {
        id: panel
        objectName: "panel-under-test"
        width: root.panelWidth
        height: root.height
        session: root.session
        terminals: root.terminals
        onOpenInAgent: () => root.agentOpened++
    }
    Item {
        id: modalLayer
        anchors.fill: parent
        Component.onCompleted: OrvexModalHost.overlay = modalLayer
    }
    Item {
        id: toastLayer
        anchors.fill: parent
        Component.onCompleted: OrvexToasts.overlay = toastLayer
    }
}
)";

// Empty when no toast is up, so it can be polled inside spinUntil. An earlier toast may still be
// current, so callers wait for the exact text they expect.
inline QString toastText()
{
    QQuickItem *toast = OrvexToasts::instance()->current();
    return toast ? toast->property("message").toString() : QString();
}

// The dialog or menu on top answers as the user would.
inline bool answerTop(const QVariant &answer)
{
    // Waits for the dialog itself, so a caller can answer a menu and then the dialog it opens in
    // two successive calls. Returns false if none comes within five seconds.
    if (!spinUntil([] { return OrvexModalHost::instance()->topRoute() != nullptr; }, 5000))
        return false;
    // The answer may open the next dialog at once, so wait for this route alone to go.
    QPointer<QObject> route = OrvexModalHost::instance()->topRoute();
    OrvexModalHost::instance()->topRoute()->close(answer);
    // The QPointer turns null when the route is destroyed; a different route on top also counts as
    // gone.
    return spinUntil([&] { return !route || OrvexModalHost::instance()->topRoute() != route; }, 5000);
}

// Joins the texts of the top view with "|", so callers look for parts of it with contains(). Empty
// when no view is open.
inline QString topDialogText()
{
    QStringList texts;
    if (OrvexModalHost::instance()->topView())
        QuickSceneDriver::collectTexts(OrvexModalHost::instance()->topView(), texts);
    return texts.join(u'|');
}

// A suite over the fake workspace with the code terminals on the private sshd.
class CodePanelSuite : public SshdTestSuite {
protected:
    void SetUp() override
    {
        SshdTestSuite::SetUp();
        // Without this check a failed base SetUp would go on to use sshd_.
        if (HasFatalFailure())
            return;
        login_ = std::make_unique<terminal_test::SshdLogin>(*sshd_);
        terminals_ = std::make_unique<SshTerminalWorkspace>(login_->login());
        // The driver takes its waiting function from here, so its own waits give up after 15
        // seconds.
        driver_ = std::make_unique<QuickSceneDriver>([](const std::function<bool()> &done) {
            return spinUntil(done, 15000);
        });
    }
    void TearDown() override
    {
        while (OrvexModalHost::instance()->topRoute()) {
            OrvexModalHost::instance()->topRoute()->close();
            spinUntil([] { return false; }, 50);
            if (OrvexModalHost::instance()->count() > 0)
                spinUntil([] { return OrvexModalHost::instance()->count() == 0; }, 2000);
            break;
        }
        // The scene goes before the terminals because its panel points at them. Both may be null
        // when SetUp stopped early.
        if (driver_)
            driver_->unload();
        if (terminals_)
            terminals_->dispose();
    }

    // Shows the panel over the rig's session at the given window size.
    bool show(CodeWorkspaceSession &session, QSize size = QSize(1200, 760))
    {
        // The scene declares session as a plain QtObject, so it is passed as QObject *, while
        // terminals keeps its own type.
        const QVariantMap properties{{QStringLiteral("session"), QVariant::fromValue<QObject *>(&session)},
                                     {QStringLiteral("terminals"), QVariant::fromValue(terminals_.get())}};
        return driver_->loadScene(kPanelScene, QStringLiteral("code_panel_scene.qml"), properties, size);
    }
    QQuickItem *panel() const { return driver_->root()->property("panel").value<QQuickItem *>(); }
    QObject *panelState() const { return panel()->property("panelState").value<QObject *>(); }
    // Asks about this moment, which also suits checks that something is absent; waitShown() gives
    // the item time to appear.
    bool shownNow(const char *key) const { return driver_->shown(QString::fromUtf8(key)) != nullptr; }
    bool waitShown(const char *key) { return driver_->waitShown(QString::fromUtf8(key)); }
    QStringList texts(const char *key) const { return driver_->texts(QString::fromUtf8(key)); }
    // The stage alone isn't enough: a ready session may still be listing or opening something.
    bool ready(CodeWorkspaceSession &session)
    {
        return spinUntil([&] { return session.stage() == CodeWorkspaceStage::ready && !session.busy(); }, 15000);
    }
    // Calls a function of the panel's view with the arguments.
    QVariant call(QObject *target, const char *function, const QVariantList &arguments = {})
    {
        QVariant result;
        // Functions written in QML take and return QVariant, so arguments are passed as that type
        // whatever they hold. More than two arguments fail the test and give back an invalid
        // value.
        switch (arguments.size()) {
        case 0: QMetaObject::invokeMethod(target, function, Q_RETURN_ARG(QVariant, result)); break;
        case 1:
            QMetaObject::invokeMethod(target, function, Q_RETURN_ARG(QVariant, result), Q_ARG(QVariant, arguments[0]));
            break;
        case 2:
            QMetaObject::invokeMethod(target, function, Q_RETURN_ARG(QVariant, result), Q_ARG(QVariant, arguments[0]),
                                      Q_ARG(QVariant, arguments[1]));
            break;
        default: ADD_FAILURE() << "too many arguments";
        }
        return result;
    }
    // Clicks the item's centre in scene coordinates, which are also the window's. The ASSERT
    // leaves just this helper when the item isn't shown, so the missing menu is then noticed by
    // the caller's next wait.
    void rightClick(const QString &key)
    {
        QQuickItem *target = driver_->shown(key);
        ASSERT_TRUE(target) << key.toStdString();
        const QPoint centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
        QTest::mouseClick(&driver_->window(), Qt::RightButton, Qt::NoModifier, centre);
        QCoreApplication::processEvents();
    }

    // Supplies the workspace's files and shell; it has no part in the terminals' connection.
    CodeWorkspaceRig rig_;
    // Members are destroyed in reverse order: the driver first, then the terminals, then the login
    // they were made from.
    std::unique_ptr<terminal_test::SshdLogin> login_;
    std::unique_ptr<SshTerminalWorkspace> terminals_;
    std::unique_ptr<QuickSceneDriver> driver_;
};

} // namespace code_panel_test
