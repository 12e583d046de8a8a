/*
 * Runs the workbench on a login to a test sshd, picks the panel by its label and follows the agent
 * session until it settles. The session object reports the connection stage while the scene is
 * searched for the items that should appear, so state and display are checked separately. The
 * fixture, the login and the window build on one another in that order.
 */
#include "workbench/terminal/terminal_test_support.h"

#include "robot_workbench_window.h"

#include "support/quick_item_search.h"

#include "agent/session/agent_chat_session.h"
#include "device_setup/login/device_ssh_session.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <gtest/gtest.h>

// A robot's "OrvexCode AI" with the session the workbench makes itself: over the hub's
// login to a private sshd the agent connects, and the panel shows its conversation view.
TEST(ProductAgentPanel, ConnectsTheAgentOverTheHubsLoginAndShowsTheConversation)
{
    SshdFixture sshd;
    ASSERT_TRUE(sshd.start()) << sshd.error().toStdString();
    HubRobotLogin hub(sshd);
    ASSERT_TRUE(hub.device);
    const auto &device = hub.device;

    RobotWorkbenchWindow robot(sshd, device);
    const QString failure = robot.show(robotWorkbenchScene(QStringLiteral("JETSON_NANO"), QStringLiteral("JN-AGENT-1")));
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    ProductWorkbenchState *state = robot.state();
    ASSERT_TRUE(state);
    auto *agent = qobject_cast<AgentChatSession *>(state->sessions().agent.data());
    ASSERT_NE(agent, nullptr) << "the workbench makes the agent session itself";

    // The index stays at -1 when no entry carries the label, and the assertion below stops the
    // test before selectPanel receives it.
    int index = -1;
    const QVariantList entries = state->panelEntries();
    for (int i = 0; i < entries.size(); ++i)
        if (entries.at(i).toMap().value(QStringLiteral("label")).toString() == QStringLiteral("OrvexCode AI"))
            index = i;
    ASSERT_GE(index, 0);
    state->selectPanel(index);
    // Waiting for either end stage lets a failed connection end the wait early, so the check below
    // reports its error text instead of a timeout.
    ASSERT_TRUE(spinUntil([&] { return agent->connectionStage() == AgentConnectionStage::connected
                                       || agent->connectionStage() == AgentConnectionStage::failed; }, 30000));
    EXPECT_EQ(agent->connectionStage(), AgentConnectionStage::connected)
        << agent->connectionError().value_or(QString()).toStdString();
    QQuickItem *panel = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (panel = findItem(robot.scene(), QStringLiteral("agent-panel"))) != nullptr; }));
    EXPECT_NE(findItem(panel, QStringLiteral("agent-timeline")), nullptr);
    ASSERT_TRUE(spinUntil([&] {
        QQuickItem *strands = findItem(panel, QStringLiteral("agent-empty-strands"));
        return strands && strands->isVisible();
    })) << "an empty conversation rests on the strands";
    // Closing explicitly, not by leaving the scope, lets the login be examined afterwards.
    robot.close();
    EXPECT_FALSE(device->isClosed()) << "leaving the workbench leaves the hub's login open";
}
