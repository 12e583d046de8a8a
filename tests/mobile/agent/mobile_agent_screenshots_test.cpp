// Pictures of the phone agent section in both looks, light and dark: a conversation with
// a picture, a command, reasoning and a Markdown reply under the to-do strip and the
// question card; a tool waiting for approval while a turn runs; the empty section with
// its settings notice; and the settings sheet. Each must show a drawn screen. Written to
// build/screenshots/mobile-agent-*.png.
#include "mobile_agent_rig.h"
#include "scripted_mobile_agent_session.h"
#include "support/screenshot_support.h"
#include "support/test_pictures.h"
#include "ui/platform/orvex_platform_settings.h"

#include <gtest/gtest.h>

namespace {

// Fills the session's fields directly and does not call notify(), so it has to run before the rig
// shows the session. The four messages cover the user, reasoning, tool and assistant roles.
void fillConversation(ScriptedMobileAgentSession &session)
{
    session.settingsValue = configuredSettings();
    session.settingsValue.reasoningEffort = AgentReasoningEffort::high;
    session.title = QStringLiteral("检查机械臂的舵机");
    AgentChatMessage user = scriptedMessage(QStringLiteral("u1"), AgentMessageRole::user, QStringLiteral("看看第三个舵机为什么发热"));
    AgentAttachment picture;
    picture.id = QStringLiteral("p1");
    picture.name = QStringLiteral("servo.png");
    picture.kind = AgentAttachmentKind::image;
    // Attachments carry their bytes as base64, so the PNG is encoded before it is stored.
    picture.base64Data = pngPicture(160, 120, QColor(0x3b, 0x82, 0xf6)).toBase64();
    user.attachments = {picture};
    AgentChatMessage reasoning = scriptedMessage(QStringLiteral("r1"), AgentMessageRole::reasoning,
                                             QStringLiteral("先读取舵机的温度和负载。"));
    AgentChatMessage tool = scriptedMessage(QStringLiteral("t1"), AgentMessageRole::tool, QStringLiteral("servo 3: 58°C, load 72%"));
    tool.toolName = QStringLiteral("run_command");
    tool.toolStatus = AgentToolStatus::completed;
    // Heading, bold text, list and inline code together give the Markdown view several kinds of
    // block to draw.
    AgentChatMessage reply = scriptedMessage(QStringLiteral("a1"), AgentMessageRole::assistant,
                                         QStringLiteral("## 结论\n第三个舵机负载偏高（**72%**）。\n\n- 降低夹爪力度\n- 检查连杆是否卡住\n\n"
                                                        "`servo_tool --id 3 --torque 60`"));
    session.messageList = {user, reasoning, tool, reply};
    session.todoList = {{QStringLiteral("读取温度"), AgentTodoStatus::completed},
                        {QStringLiteral("调整力度"), AgentTodoStatus::inProgress},
                        {QStringLiteral("再次测量"), AgentTodoStatus::pending}};
    AgentQuestionRequest request;
    request.call.id = QStringLiteral("q1");
    request.questions = {AgentQuestion{QStringLiteral("torque"), QStringLiteral("力度"), QStringLiteral("把力度降到多少？"),
                                       {{QStringLiteral("60%"), QStringLiteral("推荐")}, {QStringLiteral("50%"), QString()}},
                                       false}};
    session.question = request;
}

// Grabs the window, requires at least 12 distinct colours and saves the picture. A window that
// drew nothing would have far fewer colours, so an empty screen fails here instead of leaving a
// blank file.
void shoot(MobileAgentRig &rig, const QString &name)
{
    QTest::qWait(700); // fades, sheets and thumbnails settle
    const QImage picture = rig.scene.window().grabWindow();
    EXPECT_GE(distinctColours(picture, 7), 12) << name.toStdString();
    EXPECT_TRUE(picture.save(screenshotPath(QStringLiteral("mobile-agent-") + name)));
}

TEST(MobileAgentScreenshots, BothLooksLightAndDark)
{
    for (const bool isIOS : {false, true}) {
        for (const bool dark : {false, true}) {
            // Set before the rig is built, so the panel loads in the wanted scheme. With isIOS and
            // dark both true the prefix is "ios-dark-", and the first file is named
            // mobile-agent-ios-dark-conversation.
            OrvexPlatformSettings::instance()->setSystemDark(dark);
            const QString prefix = QString::fromLatin1(isIOS ? "ios" : "android") +
                                   (dark ? QStringLiteral("-dark-") : QStringLiteral("-light-"));
            {
                ScriptedMobileAgentSession session;
                fillConversation(session);
                // Declared after the session, so the rig closes its modals and unloads the scene
                // while the session is still alive. The enclosing block ends both before the next
                // rig takes over the shared modal host.
                MobileAgentRig rig;
                ASSERT_TRUE(rig.show(&session, isIOS, QSize(390, 844)));
                // The picture must have become a thumbnail before the grab, or the conversation
                // would be shot without it.
                ASSERT_TRUE(rig.scene.waitShown(QStringLiteral("mobile-agent-thumbnail")));
                shoot(rig, prefix + QStringLiteral("conversation"));

                // The question goes before the approval arrives, so the second shot shows the
                // approval card on its own over a running turn.
                session.question.reset();
                session.running = true;
                AgentToolApprovalRequest approval;
                approval.prompt = QStringLiteral("刷写固件到开发板？");
                session.approval = approval;
                // The fields were written directly, so the panel has to be told that they changed.
                session.notify();
                shoot(rig, prefix + QStringLiteral("approval"));

                // Ends the turn and removes the card, which leaves the plain conversation behind
                // the settings sheet.
                session.running = false;
                session.approval.reset();
                session.notify();
                rig.scene.tap(QStringLiteral("mobile-agent-settings"));
                ASSERT_TRUE(rig.scene.waitShown(QStringLiteral("mobile-agent-settings-sheet")));
                shoot(rig, prefix + QStringLiteral("settings"));
            }
            {
                ScriptedMobileAgentSession session;
                session.settingsValue.model.clear();
                session.title = QStringLiteral("新对话");
                // Makes the save below fail; the failure is what brings up the settings notice
                // this shot needs.
                session.failSaves = true;
                MobileAgentRig rig;
                ASSERT_TRUE(rig.show(&session, isIOS, QSize(390, 844)));
                // The returned task is not awaited. Waiting for the notice on the next line shows
                // that the save has run and failed.
                rig.controller->saveSettings(session.settingsValue);
                ASSERT_TRUE(rig.scene.waitShown(QStringLiteral("mobile-agent-settings-notice")));
                shoot(rig, prefix + QStringLiteral("empty"));
            }
        }
    }
    // The settings object is shared by the whole process, so later tests get the light scheme
    // back.
    OrvexPlatformSettings::instance()->setSystemDark(false);
}

} // namespace
