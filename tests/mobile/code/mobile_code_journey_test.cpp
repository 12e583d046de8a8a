// The Code section from the application's real root in a real window: a saved robot (a
// real sshd on a loopback address) opened from the products tab, its workspace's "Code"
// section with the robot's home as the project, its create menu, a row's sheet and the
// search field, and "在 Agent 中继续" handing the project to the agent.
#include "mobile/mobile_workspace_rig_window.h"

#include "agent/session/agent_chat_session.h"
#include "code/code_workspace_session.h"
#include "support/quick_scene_driver.h"
#include "ui/modal/orvex_modal_host.h"

#include <gtest/gtest.h>

TEST(MobileCodeJourney, FromTheRootToTheCodeSectionOfAConnectedRobot)
{
    RobotOnPhone robot;
    ASSERT_TRUE(robot.start()) << robot.robots.fleet().error().toStdString();

    for (const auto platform : {OrvexTargetPlatform::IOS, OrvexTargetPlatform::Android}) {
        const bool ios = platform == OrvexTargetPlatform::IOS;
        SCOPED_TRACE(ios ? "iOS look" : "Android look");
        sign_in_rig::SignInApp app(sign_in_rig::PhoneMode{platform});
        MobileDeviceWorkspace *workspace = openPhoneWorkspace(app, ios);
        ASSERT_NE(workspace, nullptr);

        // The selector may still be settling after the page's motion: a tap it did not take
        // is tapped again.
        for (int tap = 0; tap < 3 && workspace->section() != QStringLiteral("code"); ++tap) {
            app.click(app.waitFor(QStringLiteral("mobile-workspace-section-code")));
            spinUntil([&] { return workspace->section() == QStringLiteral("code"); }, 2000);
        }
        ASSERT_NE(app.waitFor(QStringLiteral("mobile-code-panel")), nullptr);
        auto *session = qobject_cast<CodeWorkspaceSession *>(workspace->codeWorkspace());
        ASSERT_NE(session, nullptr);
        ASSERT_TRUE(spinUntil([&] { return !session->rootPath().isEmpty() && !session->busy(); }, 20000));
        QQuickItem *title = app.waitFor(QStringLiteral("mobile-code-root-path"));
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->property("text").toString(), session->rootPath());

        // The create menu, a row's sheet and the search field are there to reach.
        const auto closeSheet = [] {
            ASSERT_TRUE(spinUntil([] { return OrvexModalHost::instance()->topRoute() != nullptr; }, 8000));
            OrvexModalHost::instance()->topRoute()->close();
            ASSERT_TRUE(spinUntil([] { return OrvexModalHost::instance()->count() == 0; }, 8000));
        };
        app.click(app.waitFor(QStringLiteral("mobile-code-create")));
        ASSERT_NE(app.waitFor(ios ? QStringLiteral("mobile-code-sheet-file") : QStringLiteral("mobile-code-choice-sheet")),
                  nullptr);
        closeSheet();
        ASSERT_TRUE(spinUntil([&] { return !session->visibleEntries().isEmpty(); }, 20000));
        const QString first = session->visibleEntries().first().path;
        app.click(app.waitFor(QStringLiteral("mobile-code-entry-actions-") + first));
        ASSERT_TRUE(spinUntil([] { return OrvexModalHost::instance()->topRoute() != nullptr; }, 8000));
        closeSheet();
        app.click(app.waitFor(QStringLiteral("mobile-code-toggle-search")));
        ASSERT_NE(app.waitFor(QStringLiteral("mobile-code-search-field")), nullptr);

        // "在 Agent 中继续": the agent works in the project's folder, and its section is
        // chosen once the workspace offers it.
        auto *agent = qobject_cast<AgentChatSession *>(workspace->agent());
        ASSERT_NE(agent, nullptr);
        app.click(app.waitFor(QStringLiteral("mobile-code-open-agent")));
        EXPECT_TRUE(spinUntil([&] { return agent->workingDirectory() == session->rootPath(); }, 20000))
            << agent->workingDirectory().toStdString();
        bool agentOffered = false;
        for (const QVariant &section : workspace->property("sections").toList())
            agentOffered = agentOffered || section.toMap().value(QStringLiteral("key")) == QStringLiteral("agent");
        if (agentOffered)
            EXPECT_TRUE(spinUntil([&] { return workspace->section() == QStringLiteral("agent"); }, 20000));

        QTest::qWait(300);
        app.click(app.waitFor(QStringLiteral("mobile-workspace-disconnect")));
        ASSERT_NE(app.waitFor(QStringLiteral("mobile-saved-device-0")), nullptr);
    }
}
