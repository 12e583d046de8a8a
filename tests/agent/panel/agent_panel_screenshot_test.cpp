/*
 * Points a chat session at a loopback port with no listener, builds AgentPanel from inline QML
 * with that session as an initial property, and waits for the session to report the failed stage.
 * Each pass of the loop then switches the theme, waits out the transition, grabs the window and
 * saves the picture under the mode's name. The panel holds a plain pointer to the session, so it
 * is deleted before the session is disposed.
 */
#include "agent/session/agent_chat_session.h"
#include "fixtures/net/unused_loopback_port.h"
#include "support/coro_test_support.h"
#include "support/screenshot_support.h"
#include "ui/theme/orvex_theme.h"
#include "ui/theme/orvex_theme_controller.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

// The agent panel of a robot that refuses the connection, in a real window: the failed
// connection with its retry, light and dark. (The panel's other views are pictured by the
// root journey, over a real robot and model.)
namespace {

TEST(AgentPanelScreenshots, AFailedConnectionInLightAndDark)
{
    AgentChatSession::Options options;
    options.sshPort = unusedLoopbackPort();
    AgentChatSession session(QStringLiteral("device:screenshot"), QStringLiteral("127.0.0.1"), QStringLiteral("pw"),
                             QStringLiteral("pi"), nullptr, nullptr, options);
    QQuickWindow window;
    window.resize(900, 640);
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport OrvexDeck\nAgentPanel {}", QUrl(QStringLiteral("qrc:/tests/AgentPanelShot.qml")));
    ASSERT_FALSE(component.isError()) << component.errorString().toStdString();
    // The caller owns the created item. setParentItem below gives it only a visual parent, so the
    // window does not delete it.
    std::unique_ptr<QQuickItem> panel(qobject_cast<QQuickItem *>(
        component.createWithInitialProperties({{QStringLiteral("session"), QVariant::fromValue<QObject *>(&session)}})));
    ASSERT_TRUE(panel);
    panel->setParentItem(window.contentItem());
    panel->setSize(window.size());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(spinUntil([&] { return session.connectionStage() == AgentConnectionStage::failed; }, 30000));

    for (const auto mode : {OrvexThemeController::Mode::Light, OrvexThemeController::Mode::Dark}) {
        QCoro::waitFor(OrvexThemeController::instance()->set(mode));
        ASSERT_TRUE(spinUntil([] { return !OrvexTheme::instance()->transitioning(); }));
        QTest::qWait(700);
        const QImage picture = window.grabWindow();
        ASSERT_FALSE(picture.isNull());
        picture.save(screenshotPath(QStringLiteral("agent-panel-failed-connection-") + OrvexThemeController::modeName(mode)));
        // A blank window also grabs as a non-null picture; needing at least five colours shows
        // that something was painted.
        EXPECT_GT(distinctColours(picture, 5), 4);
    }
    // The theme controller is one shared instance, so the mode set here would otherwise carry over
    // to later tests in the process.
    QCoro::waitFor(OrvexThemeController::instance()->set(OrvexThemeController::Mode::System));
    panel.reset();
    session.dispose();
}

} // namespace
