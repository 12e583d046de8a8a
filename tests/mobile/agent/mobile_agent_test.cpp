// The phone agent section over the desktop panel's scripted conversation (with the
// phone's settings and conversation operations), in a real window: the panel's rules,
// the timeline, the approval and question cards, the composer and the settings sheet.
#include "agent/attachments/system_agent_attachment_picker.h"
#include "agent/settings/pellam_ai_model.h"
#include "mobile/agent/mobile_agent_settings_sheet_controller.h"
#include "mobile/agent/mobile_agent_texts.h"
#include "mobile/agent/mobile_agent_thumbnails.h"

#include "mobile_agent_rig.h"
#include "scripted_mobile_agent_session.h"
#include "support/await_task.h"
#include "support/test_pictures.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// The name doubles as the id, so attachments of one message need different names.
AgentAttachment textAttachment(const QString &name)
{
    AgentAttachment attachment;
    attachment.id = name;
    attachment.name = name;
    attachment.kind = AgentAttachmentKind::text;
    attachment.text = QStringLiteral("内容");
    return attachment;
}

// Takes the base64 as given, without checking it, so a test can also pass bytes that are not
// base64 or hold no picture.
AgentAttachment imageAttachment(const QString &name, const QByteArray &base64)
{
    AgentAttachment attachment;
    attachment.id = name;
    attachment.name = name;
    attachment.kind = AgentAttachmentKind::image;
    attachment.base64Data = base64;
    return attachment;
}

// The system file dialog's stand-in: answers `files` and counts how often it opened.
class ScriptedFileOpenDialog : public AgentFileOpenDialog {
public:
    // Answers a copy of files and ignores the filter list, so the same dialog can be opened again
    // with the same result.
    QCoro::Task<QList<AgentPickedFile>> open(QStringList) override
    {
        ++opened;
        co_return QList<AgentPickedFile>(files);
    }
    QList<AgentPickedFile> files;
    int opened = 0;
};

// A picker whose pick ends in an exception, for the path where the controller has to turn a
// failure into a notice.
class FailingPicker : public AgentAttachmentPicker {
public:
    QCoro::Task<AgentAttachmentPickResult> pick(QList<AgentAttachment>) override
    {
        throw AgentSessionException(QStringLiteral("文件系统不可读。"));
        // Never reached, but the co_return makes this function a coroutine. The exception is
        // therefore stored in the returned task and rethrown to whoever awaits it; without this
        // line it would leave pick() itself.
        co_return AgentAttachmentPickResult();
    }
};

// The panel over a scripted session whose fields the tests write directly. Fields set before
// show() are there when the panel appears; after show() a change has to be announced with
// session.notify(). The session's calls list records what the panel asked of it.
class MobileAgent : public ::testing::Test {
protected:
    // The hooks go in after the rig is shown because the controller does not exist earlier.
    // Callers use ASSERT_NO_FATAL_FAILURE, since a failed ASSERT here would leave controller null.
    void show(bool isIOS = false)
    {
        ASSERT_TRUE(rig.show(&session, isIOS));
        controller = rig.controller;
        // Replaces the settings sheet: the settings it would open with are recorded and nullopt
        // comes back, so nothing is saved and no modal covers the window.
        controller->editSettings = [this](AgentSettings settings, MobileAgentPanelController::SettingsTest)
            -> QCoro::Task<std::optional<AgentSettings>> {
            opened.append(settings);
            co_return std::nullopt;
        };
        // Records the address instead of handing it to the system, and reports success so that
        // openLink() can return true.
        controller->openUrl = [this](const QUrl &url) {
            openedUrls.append(url);
            return true;
        };
    }
    QStringList texts(const QString &key) { return rig.scene.texts(key); }
    // The application's picker over the file dialog's stand-in answering `files`.
    std::shared_ptr<ScriptedFileOpenDialog> pickFrom(QList<AgentPickedFile> files)
    {
        // Call after show(), since the picker is set on the controller. Only the dialog is
        // scripted; reading the files and keeping to the limit stay with the application's picker.
        // The returned dialog lets a test count its openings.
        auto dialog = std::make_shared<ScriptedFileOpenDialog>();
        dialog->files = std::move(files);
        controller->attachmentPicker = std::make_shared<SystemAgentAttachmentPicker>(dialog);
        return dialog;
    }

    // Declared before the rig and so destroyed after it: the rig still has its scene, which refers
    // to the session, to take down.
    ScriptedMobileAgentSession session;
    MobileAgentRig rig;
    MobileAgentPanelController *controller = nullptr;
    QList<AgentSettings> opened;
    QList<QUrl> openedUrls;
};

// Checks the text functions directly, without a window or session, through tables of input and
// expected text.
TEST(MobileAgentTexts, HeaderLinesToolTitlesToDosAndTokenCounts)
{
    using namespace MobileAgentTexts;
    // The configured flag makes a difference in the connected stage: true reads as ready and false
    // asks for a model.
    const QList<std::tuple<AgentConnectionStage, bool, QString>> stages{
        {AgentConnectionStage::idle, true, QStringLiteral("准备连接设备")},
        {AgentConnectionStage::connecting, true, QStringLiteral("正在连接设备")},
        {AgentConnectionStage::connected, true, QStringLiteral("Agent 已就绪")},
        {AgentConnectionStage::connected, false, QStringLiteral("需要配置模型")},
        {AgentConnectionStage::failed, true, QStringLiteral("连接失败")}};
    for (const auto &[stage, configured, line] : stages)
        EXPECT_EQ(statusLine(stage, configured), line);

    // Several names share one label, such as "Bash" and "run_command". Matching is by exact case:
    // "bash" is unknown, and an unknown name is shown as it stands. An empty or absent name falls
    // back to the general word for a tool.
    const QList<std::pair<std::optional<QString>, QString>> tools{
        {QStringLiteral("WebSearch"), QStringLiteral("网页搜索")},    {QStringLiteral("FileSearch"), QStringLiteral("文件搜索")},
        {QStringLiteral("CodeInterpreter"), QStringLiteral("代码执行")}, {QStringLiteral("ImageGeneration"), QStringLiteral("图像生成")},
        {QStringLiteral("Bash"), QStringLiteral("执行命令")},         {QStringLiteral("run_command"), QStringLiteral("执行命令")},
        {QStringLiteral("Read"), QStringLiteral("读取文件")},         {QStringLiteral("read_file"), QStringLiteral("读取文件")},
        {QStringLiteral("Write"), QStringLiteral("写入文件")},        {QStringLiteral("write_file"), QStringLiteral("写入文件")},
        {QStringLiteral("Edit"), QStringLiteral("编辑文件")},         {QStringLiteral("MultiEdit"), QStringLiteral("编辑文件")},
        {QStringLiteral("edit_file"), QStringLiteral("编辑文件")},    {QStringLiteral("ApplyPatch"), QStringLiteral("应用补丁")},
        {QStringLiteral("Glob"), QStringLiteral("查看文件")},         {QStringLiteral("find_files"), QStringLiteral("查看文件")},
        {QStringLiteral("list_directory"), QStringLiteral("查看文件")}, {QStringLiteral("Grep"), QStringLiteral("搜索文件")},
        {QStringLiteral("search_files"), QStringLiteral("搜索文件")}, {QStringLiteral("WebFetch"), QStringLiteral("读取网页")},
        {QStringLiteral("web_fetch"), QStringLiteral("读取网页")},    {QStringLiteral("Skill"), QStringLiteral("加载 Skill")},
        {QStringLiteral("TodoWrite"), QStringLiteral("更新任务")},    {QStringLiteral("update_tasks"), QStringLiteral("更新任务")},
        {QStringLiteral("bash"), QStringLiteral("bash")},             {QStringLiteral("get_device_info"), QStringLiteral("get_device_info")},
        {QString(), QStringLiteral("工具")},                          {std::nullopt, QStringLiteral("工具")}};
    for (const auto &[name, label] : tools)
        EXPECT_EQ(toolLabel(name), label) << name.value_or(QStringLiteral("<none>")).toStdString();

    // Starts without a status, so the title is the bare label. Each status set in the loop below
    // adds a separator and its own word.
    AgentChatMessage tool = scriptedMessage(QStringLiteral("t"), AgentMessageRole::tool, QString());
    tool.toolName = QStringLiteral("run_command");
    EXPECT_EQ(messageTitle(tool), QStringLiteral("执行命令")) << "no status, no separator";
    const QList<std::pair<AgentToolStatus, QString>> statuses{{AgentToolStatus::running, QStringLiteral("执行命令 · 运行中")},
                                                              {AgentToolStatus::awaitingApproval, QStringLiteral("执行命令 · 等待确认")},
                                                              {AgentToolStatus::completed, QStringLiteral("执行命令 · 已完成")},
                                                              {AgentToolStatus::failed, QStringLiteral("执行命令 · 失败")}};
    for (const auto &[status, title] : statuses) {
        tool.toolStatus = status;
        EXPECT_EQ(messageTitle(tool), title);
    }

    // Two of three are completed, which gives 2/3, and the item still open is the current one.
    QList<AgentTodoItem> todos{{QStringLiteral("读日志"), AgentTodoStatus::completed},
                               {QStringLiteral("重启"), AgentTodoStatus::completed},
                               {QStringLiteral("验证"), AgentTodoStatus::pending}};
    EXPECT_EQ(todoCount(todos), QStringLiteral("任务 2/3"));
    EXPECT_EQ(todoCurrent(todos), QStringLiteral("验证"));
    // With nothing left open the count reads 3/3 and the last item stays as the current one, so
    // the strip does not go blank.
    todos[2].status = AgentTodoStatus::completed;
    EXPECT_EQ(todoCount(todos), QStringLiteral("任务 3/3"));
    EXPECT_EQ(todoCurrent(todos), QStringLiteral("验证"));

    // Below a million the count is rounded to whole thousands: 1500 is 1.5 thousand and becomes
    // 2K, and 999999 becomes 1000K. From 1000000 on it is given in millions with one decimal,
    // 1.0M.
    const QList<std::pair<qint64, QString>> tokens{{1500, QStringLiteral("2K")},      {999999, QStringLiteral("1000K")},
                                                   {1000000, QStringLiteral("1.0M")}, {512000, QStringLiteral("512K")},
                                                   {100000, QStringLiteral("100K")},  {32000, QStringLiteral("32K")}};
    for (const auto &[count, text] : tokens)
        EXPECT_EQ(formatTokens(count), text) << count;
}

TEST_F(MobileAgent, TheHeaderFollowsTheConnectionAndARunningTurnLocksTheConversationControls)
{
    // The session is filled before show(), so the first checks see a connecting header without any
    // notify().
    session.settingsValue = configuredSettings();
    session.stage = AgentConnectionStage::connecting;
    session.title = QStringLiteral("检查电机");
    session.conversationList = {{QStringLiteral("c1"), QStringLiteral("检查电机"), QStringLiteral("电机正常"), {}, {}},
                                {QStringLiteral("c2"), QStringLiteral("旧对话"), QStringLiteral("还没有消息"), {}, {}}};
    session.activeId = QStringLiteral("c1");
    ASSERT_NO_FATAL_FAILURE(show());
    EXPECT_TRUE(session.calls.contains(QStringLiteral("initialize"))) << "the section starts the session";
    EXPECT_EQ(texts(QStringLiteral("mobile-agent-title")), QStringList{QStringLiteral("检查电机")});
    EXPECT_EQ(texts(QStringLiteral("mobile-agent-status")), QStringList{QStringLiteral("正在连接设备")});
    EXPECT_TRUE(rig.scene.shown(QStringLiteral("mobile-agent-spinner")));

    session.stage = AgentConnectionStage::connected;
    // Connected and running are set together: the header goes by the stage alone and still reads
    // as ready while the turn runs.
    session.running = true;
    session.messageList = {scriptedMessage(QStringLiteral("u1"), AgentMessageRole::user, QStringLiteral("看看电机"))};
    session.notify();
    EXPECT_EQ(texts(QStringLiteral("mobile-agent-status")), QStringList{QStringLiteral("Agent 已就绪")});
    EXPECT_FALSE(rig.scene.isEnabled(QStringLiteral("mobile-agent-new")));
    EXPECT_FALSE(rig.scene.isEnabled(QStringLiteral("mobile-agent-clear")));
    // The settings and the history stay reachable during a turn; starting a new conversation or
    // clearing this one does not.
    EXPECT_TRUE(rig.scene.isEnabled(QStringLiteral("mobile-agent-settings")));
    ASSERT_TRUE(rig.scene.isEnabled(QStringLiteral("mobile-agent-history")));
    rig.scene.tap(QStringLiteral("mobile-agent-history"));
    ASSERT_TRUE(rig.scene.waitShown(QStringLiteral("mobile-agent-history-row")));
    // Both stored conversations can be seen while the turn runs, but neither switching nor
    // deleting is possible until it ends.
    EXPECT_EQ(rig.scene.shownCount(QStringLiteral("mobile-agent-history-row")), 2);
    EXPECT_FALSE(rig.scene.isEnabled(QStringLiteral("mobile-agent-history-row")));
    EXPECT_FALSE(rig.scene.isEnabled(QStringLiteral("mobile-agent-history-delete")));
    EXPECT_FALSE(rig.scene.shown(QStringLiteral("mobile-agent-composer"))) << "the history replaces the timeline and composer";

    // Once the turn ends, a row switches the conversation and hides the history.
    session.running = false;
    session.notify();
    // Called on the controller rather than tapped; waiting for the rows to go shows that the
    // choice also closes the history.
    controller->selectConversation(QStringLiteral("c2"));
    ASSERT_TRUE(rig.scene.waitGone(QStringLiteral("mobile-agent-history-row")));
    EXPECT_TRUE(session.calls.contains(QStringLiteral("switch:c2")));
    // Opens the history again, which the switch had closed, before a conversation is deleted.
    controller->toggleHistory();
    controller->deleteConversation(QStringLiteral("c1"));
    EXPECT_TRUE(session.calls.contains(QStringLiteral("delete:c1"))) << "deleted at once, without a confirmation";

    session.stage = AgentConnectionStage::failed;
    session.notify();
    EXPECT_EQ(texts(QStringLiteral("mobile-agent-status")), QStringList{QStringLiteral("连接失败")});
    session.settingsValue = AgentSettings();
    // An empty model name counts as not configured, so the connected stage now gives the other
    // status line.
    session.settingsValue.model.clear();
    session.stage = AgentConnectionStage::connected;
    session.notify();
    EXPECT_EQ(texts(QStringLiteral("mobile-agent-status")), QStringList{QStringLiteral("需要配置模型")});
}

TEST_F(MobileAgent, SendingFollowsThePhonesRules)
{
    session.settingsValue = configuredSettings();
    ASSERT_NO_FATAL_FAILURE(show());
    // The file has no path and carries its bytes with it, so nothing is read from disk.
    pickFrom({{QStringLiteral("notes.txt"), QString(), QByteArray("电机转速 30")}});

    // Attachments alone send an empty text; the plan flag and the chips go with it.
    awaitTask(controller->pickLocalAttachments());
    ASSERT_EQ(controller->attachmentNames(), QStringList{QStringLiteral("notes.txt")});
    controller->setPlanMode(true);
    controller->send();
    // The session logs a send as "send:", the text, and ":plan" in plan mode. An empty text
    // therefore leaves two colons side by side.
    EXPECT_EQ(session.calls.last(), QStringLiteral("send::plan"));
    // The send takes the attachments and the plan flag with it, so the next message starts without
    // either.
    EXPECT_TRUE(controller->attachmentNames().isEmpty());
    EXPECT_FALSE(controller->planMode());

    // Nothing to send, or a turn running: nothing happens, the input stays.
    const qsizetype before = session.calls.size();
    // Spaces alone count as empty. The later attempt has real text and is held back by the running
    // turn instead, so the two refusals are tested apart.
    controller->setInputText(QStringLiteral("   "));
    controller->send();
    session.running = true;
    session.notify();
    controller->setInputText(QStringLiteral("再试一次"));
    controller->send();
    // A refused send logs nothing, so the count taken before the first refusal stays the measure
    // for the refusals further down too.
    EXPECT_EQ(session.calls.size(), before);
    EXPECT_EQ(controller->inputText(), QStringLiteral("再试一次"));

    // Without a model the settings open and the input and attachments stay.
    session.running = false;
    session.settingsValue = AgentSettings();
    // The endpoint is cleared here and not the model: either one missing is enough for the session
    // to count as not configured.
    session.settingsValue.endpoint.clear();
    session.notify();
    // The first send took the earlier attachment, so one is picked again to show that a refused
    // send keeps it.
    awaitTask(controller->pickLocalAttachments());
    controller->send();
    // Opening the settings is a coroutine started by send(), so the test spins until the hook has
    // recorded it.
    ASSERT_TRUE(spinUntil([&] { return opened.size() == 1; }));
    EXPECT_EQ(session.calls.size(), before);
    EXPECT_EQ(controller->inputText(), QStringLiteral("再试一次"));
    EXPECT_EQ(controller->attachmentNames(), QStringList{QStringLiteral("notes.txt")});

    // The account's model while signed out: the notice says so and opens the settings;
    // the input and attachments stay, and the notice goes once a turn runs.
    session.settingsValue = configuredSettings();
    // The settings are complete this time, so it is the missing sign-in alone that stops the send.
    session.signInNeeded = true;
    session.notify();
    controller->send();
    EXPECT_EQ(session.calls.size(), before);
    EXPECT_EQ(controller->inputText(), QStringLiteral("再试一次"));
    EXPECT_EQ(controller->attachmentNames(), QStringList{QStringLiteral("notes.txt")});
    ASSERT_TRUE(rig.scene.waitShown(QStringLiteral("mobile-agent-settings-notice")));
    EXPECT_TRUE(controller->settingsNotice().startsWith(QStringLiteral("请先登录 OrvexDeck 账号")));
    session.signInNeeded = false;
    // A running turn shows that the session can be used, so the notice is expected to go without
    // any action by the user.
    session.running = true;
    session.notify();
    EXPECT_TRUE(controller->settingsNotice().isEmpty());
    session.running = false;
    session.notify();

    // A send clears the composer even when the engine then fails the turn.
    controller->setPlanMode(true);
    // The text and the attachment that survived the refusals are sent now, and the log shows that
    // text with the plan flag.
    controller->send();
    EXPECT_EQ(session.calls.last(), QStringLiteral("send:再试一次:plan"));
    // The failure arrives as a system message marked as an error. The draft must not return to the
    // composer, since the user's message is already in the timeline.
    session.messageList = {scriptedMessage(QStringLiteral("u1"), AgentMessageRole::user, QStringLiteral("再试一次")),
                           scriptedMessage(QStringLiteral("e1"), AgentMessageRole::system, QStringLiteral("Agent 请求失败：503"))};
    session.messageList.last().isError = true;
    session.notify();
    EXPECT_TRUE(controller->inputText().isEmpty());
    EXPECT_TRUE(controller->attachmentNames().isEmpty());
    EXPECT_FALSE(controller->planMode());
    EXPECT_FALSE(rig.scene.shown(QStringLiteral("mobile-agent-attachment")));
}

TEST_F(MobileAgent, TheAttachmentPickerKeepsToEightAndReportsItsFailures)
{
    session.settingsValue = configuredSettings();
    ASSERT_NO_FATAL_FAILURE(show());
    // Eight files reach the limit exactly, and their long names test the width of the chips at the
    // same time.
    QList<AgentPickedFile> files;
    for (int i = 1; i <= 8; ++i)
        files.append({QStringLiteral("第%1份说明书很长很长很长很长很长很长的名字.txt").arg(i), QString(), QByteArray("x")});
    const std::shared_ptr<ScriptedFileOpenDialog> dialog = pickFrom(files);
    awaitTask(controller->pickLocalAttachments());
    ASSERT_EQ(controller->attachments().size(), 8);
    // However long the name, its label may take at most 120 pixels, so one chip cannot fill the
    // row.
    EXPECT_LE(rig.scene.shown(QStringLiteral("mobile-agent-attachment-name"))->width(), 120.0);

    rig.scene.tap(QStringLiteral("mobile-agent-add-attachment"));
    ASSERT_TRUE(spinUntil([&] { return controller->attachmentNotice() == QStringLiteral("最多添加 8 个附件。"); }));
    // The one opening is the earlier pick. With eight attachments pending the picker refuses
    // before it asks the dialog, so the user does not choose files in vain.
    EXPECT_EQ(dialog->opened, 1) << "no dialog with eight pending";
    EXPECT_EQ(texts(QStringLiteral("mobile-agent-attachment-notice")), QStringList{QStringLiteral("最多添加 8 个附件。")});

    // A chip's cross removes that attachment only; the notice stays.
    rig.scene.tap(QStringLiteral("mobile-agent-attachment-remove"));
    // The chips' crosses share one item name, so the tap takes one of them and the count drops by
    // exactly one.
    EXPECT_EQ(controller->attachments().size(), 7);
    EXPECT_EQ(controller->attachmentNotice(), QStringLiteral("最多添加 8 个附件。"));

    controller->attachmentPicker = std::make_shared<FailingPicker>();
    awaitTask(controller->pickLocalAttachments());
    // The exception's own text follows the fixed prefix, so the reason reaches the user. The
    // notice about the limit is replaced by it.
    EXPECT_EQ(controller->attachmentNotice(), QStringLiteral("无法读取附件：文件系统不可读。"));
    EXPECT_EQ(controller->attachments().size(), 7) << "the pending attachments stay";
    // The flag that marks a pick in progress must fall back even when the pick ended in an
    // exception.
    EXPECT_FALSE(controller->pickingAttachments());
}

TEST_F(MobileAgent, ModelAndEffortChoicesSaveOnlyAChangeAndASaveFailureStaysUntilASaveSucceeds)
{
    // Cinder is entry 1 of the three models offered. The stored effort is one the gateway does not
    // run under that name, which the first save below brings out.
    session.settingsValue = configuredSettings(QStringLiteral("vx-7.1-cinder"));
    session.settingsValue.reasoningEffort = AgentReasoningEffort::ultra;
    ASSERT_NO_FATAL_FAILURE(show());
    QList<std::tuple<QString, QStringList, int>> asked;
    int answer = 1;
    // Replaces the chooser: it notes the title, labels and current index it was given and picks
    // answer. That variable is captured by reference, so setting it steers the next call.
    controller->choose = [&](QString title, QStringList labels, int current) -> QCoro::Task<std::optional<int>> {
        asked.append({title, labels, current});
        co_return answer;
    };
    awaitTask(controller->chooseModelNow());
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(std::get<0>(asked[0]), QStringLiteral("选择模型"));
    EXPECT_EQ(std::get<1>(asked[0]),
              (QStringList{QStringLiteral("VX-7.1 Ember"), QStringLiteral("VX-7.1 Cinder"), QStringLiteral("VX-7.1 Flint")}));
    EXPECT_EQ(std::get<2>(asked[0]), 1);
    // The answer 1 is the current index, so the choice changes nothing and no save may follow.
    EXPECT_TRUE(session.saved.isEmpty()) << "the current model chosen saves nothing";

    answer = 2;
    awaitTask(controller->chooseModelNow());
    // The session logs a save as "save:", the model, and the effort. Choosing entry 2 stores
    // Flint, and the stored effort goes along as max in the same save.
    EXPECT_EQ(session.calls.last(), QStringLiteral("save:vx-7.1-flint:max")) << "ultra runs as max on the gateway";
    EXPECT_EQ(texts(QStringLiteral("mobile-agent-model-menu")).at(1), QStringLiteral("VX-7.1 Flint"));

    answer = 0;
    awaitTask(controller->chooseReasoningNow());
    EXPECT_EQ(std::get<0>(asked.last()), QStringLiteral("思考强度"));
    EXPECT_EQ(std::get<1>(asked.last()).first(), QStringLiteral("低"));
    // Index 4 is max, the value the last save stored; the list no longer points at the original
    // effort.
    EXPECT_EQ(std::get<2>(asked.last()), 4) << "the current effort is max";
    // The answer 0 is the first label, the lowest effort, and the model chosen before stays as it
    // was.
    EXPECT_EQ(session.calls.last(), QStringLiteral("save:vx-7.1-flint:low"));

    // The save now fails, and entry 1 differs from the stored Flint, so the choice does lead to an
    // attempt.
    session.failSaves = true;
    answer = 1;
    awaitTask(controller->chooseModelNow());
    const QString failure = QStringLiteral("无法安全保存模型设置，请确认系统凭据库可用后重试。");
    ASSERT_TRUE(rig.scene.waitShown(QStringLiteral("mobile-agent-settings-notice")));
    EXPECT_TRUE(texts(QStringLiteral("mobile-agent-settings-notice")).contains(failure));
    controller->setPlanMode(true);
    // Two toggles open and close the history again, so the timeline is back for the check that the
    // notice disappears.
    controller->toggleHistory();
    controller->toggleHistory();
    EXPECT_EQ(controller->settingsNotice(), failure) << "other actions keep it";
    session.failSaves = false;
    // saveSettings() answers true for a stored result, and a success is what finally removes the
    // old failure.
    EXPECT_TRUE(awaitTask(controller->saveSettings(configuredSettings())));
    EXPECT_TRUE(controller->settingsNotice().isEmpty());
    EXPECT_TRUE(rig.scene.waitGone(QStringLiteral("mobile-agent-settings-notice")));
}

TEST_F(MobileAgent, OnlyWebLinksOpenAndTheTimelineFollowsOnlyARunningTurn)
{
    session.settingsValue = configuredSettings();
    ASSERT_NO_FATAL_FAILURE(show());
    // Links come from replies and so can hold anything. Other schemes and text that is no address
    // at all are refused before the openUrl hook is reached, which is why the list stays empty.
    for (const QString &link : {QStringLiteral("mailto:a@b.example"), QStringLiteral("file:///etc/passwd"),
                                QStringLiteral("不是地址"), QStringLiteral("javascript:alert(1)")})
        EXPECT_FALSE(controller->openLink(link)) << link.toStdString();
    EXPECT_TRUE(openedUrls.isEmpty());
    // The spaces around the address are trimmed, and the trimmed form is what gets opened.
    EXPECT_TRUE(controller->openLink(QStringLiteral("  https://docs.example/robot  ")));
    EXPECT_EQ(openedUrls, QList<QUrl>{QUrl(QStringLiteral("https://docs.example/robot"))});

    // Counts the controller's requests to scroll to the end, apart from whether the list has
    // obeyed them yet.
    QSignalSpy follows(controller, &MobileAgentPanelController::followRequested);
    // Forty messages are taller than the 760-pixel window, so being at the end of the list means
    // something.
    for (int i = 0; i < 40; ++i)
        session.messageList.append(scriptedMessage(QStringLiteral("m%1").arg(i), AgentMessageRole::assistant,
                                           QStringLiteral("第 %1 行回复").arg(i)));
    session.notify();
    EXPECT_EQ(follows.count(), 0) << "no turn runs: the user's scroll position stays";
    session.running = true;
    session.messageList.append(scriptedMessage(QStringLiteral("u"), AgentMessageRole::user, QStringLiteral("继续")));
    session.notify();
    // One notify() brings a new message and a running turn together and yields a single request.
    EXPECT_EQ(follows.count(), 1);
    auto *list = qobject_cast<QQuickItem *>(rig.scene.shown(QStringLiteral("mobile-agent-message-list")));
    ASSERT_TRUE(list);
    // Scrolling may take a few frames, so the list's own atYEnd is polled rather than read once.
    ASSERT_TRUE(spinUntil([&] {
        return list->property("atYEnd").toBool();
    })) << "the list reached its end";
    // The user's message is last and the turn has no output yet, so the working line is shown
    // below it.
    EXPECT_TRUE(rig.scene.shown(QStringLiteral("mobile-agent-working")));
}

TEST_F(MobileAgent, TheTimelineShowsItsStatesBubblesAndAttachments)
{
    session.settingsValue = configuredSettings();
    // Failed and without messages: the empty timeline offers the retry button and shows no
    // spinner, since nothing is being waited for.
    session.stage = AgentConnectionStage::failed;
    ASSERT_NO_FATAL_FAILURE(show());
    EXPECT_FALSE(rig.scene.shown(QStringLiteral("mobile-agent-spinner")));
    ASSERT_TRUE(rig.scene.shown(QStringLiteral("mobile-agent-retry")));
    EXPECT_EQ(texts(QStringLiteral("mobile-agent-empty-text")), QStringList{QStringLiteral("输入任务开始对话")});
    rig.scene.tap(QStringLiteral("mobile-agent-retry"));
    EXPECT_TRUE(session.calls.contains(QStringLiteral("retry")));

    const QByteArray picture = pngPicture(120, 90).toBase64();
    AgentChatMessage user = scriptedMessage(QStringLiteral("u1"), AgentMessageRole::user, QStringLiteral("**别加粗** [链接](https://x.example)"));
    // Of the four attachments only the first can become a picture. The second is not base64, the
    // third is valid base64 that holds no picture, and the fourth is a text file.
    user.attachments = {imageAttachment(QStringLiteral("arm.png"), picture),
                        imageAttachment(QStringLiteral("broken.png"), QByteArray("@@not base64@@")),
                        imageAttachment(QStringLiteral("text.png"), QByteArray("aGVsbG8=")),
                        textAttachment(QStringLiteral("log.txt"))};
    // A reply's raw HTML shows as text and a picture it names shows as its link text:
    // nothing in a reply makes the phone fetch an address.
    AgentChatMessage reply = scriptedMessage(QStringLiteral("a1"), AgentMessageRole::assistant,
                                     QStringLiteral("<img src=\"http://127.0.0.1:9/x.png\"> 看 ![机器人照片](http://127.0.0.1:9/p.png)"));
    // A tool message whose content is only spaces still gets a bubble, titled with the tool's raw
    // name because no label is known for it.
    AgentChatMessage tool = scriptedMessage(QStringLiteral("t1"), AgentMessageRole::tool, QStringLiteral("   "));
    tool.toolName = QStringLiteral("get_device_info");
    session.messageList = {user, reply, tool};
    session.notify();
    EXPECT_FALSE(rig.scene.shown(QStringLiteral("mobile-agent-retry"))) << "messages: no retry button";
    ASSERT_TRUE(rig.scene.waitShown(QStringLiteral("mobile-agent-user-text")));
    // The user's own text is shown exactly as typed: the stars and brackets are not read as
    // Markdown.
    EXPECT_EQ(rig.scene.shown(QStringLiteral("mobile-agent-user-text"))->property("text").toString(),
              QStringLiteral("**别加粗** [链接](https://x.example)"));
    // Four attachments less the one thumbnail leave three chips. The count is polled because
    // decoding the pictures may finish after the message is shown.
    ASSERT_TRUE(spinUntil([&] { return rig.scene.shownCount(QStringLiteral("mobile-agent-attachment-chip")) == 3; }))
        << "the broken picture, the text that is no picture and the text file are chips";
    EXPECT_EQ(rig.scene.shownCount(QStringLiteral("mobile-agent-thumbnail")), 1);
    QQuickItem *thumbnail = rig.scene.shown(QStringLiteral("mobile-agent-thumbnail"));
    EXPECT_EQ(thumbnail->width(), 84);
    EXPECT_EQ(thumbnail->height(), 64);
    // Bytes that cannot be decoded give a null image, and that is what sends an attachment to the
    // chip instead.
    EXPECT_TRUE(mobileAgentThumbnail(QByteArray("@@not base64@@"), QSize(84, 64)).isNull());
    // The picture is 120x90, and fitting it whole into the box would give 84x63. The expected
    // 84x64 therefore means that it fills the box.
    EXPECT_EQ(mobileAgentThumbnail(picture, QSize(84, 64)).size(), QSize(84, 64));

    EXPECT_EQ(rig.messageTitles(), QStringList{QStringLiteral("get_device_info")}) << "only the tool message has a title";
    QQuickItem *replyText = nullptr;
    // Hidden items may carry the same name, so the loop passes them over; one reply is in the
    // timeline, so its text is the one kept.
    for (QQuickItem *item : itemsNamed(rig.scene.window().contentItem(), QStringLiteral("agent-markdown-text")))
        if (item->isVisible())
            replyText = item;
    ASSERT_TRUE(replyText);
    // The text property holds the HTML made from the Markdown, so the next checks look at the
    // markup itself and not at what is drawn.
    const QString shownHtml = replyText->property("text").toString();
    EXPECT_TRUE(shownHtml.contains(QStringLiteral("&lt;img"))) << shownHtml.toStdString();
    EXPECT_TRUE(shownHtml.contains(QStringLiteral("机器人照片"))) << shownHtml.toStdString();
    EXPECT_TRUE(shownHtml.contains(QStringLiteral("href=\"http://127.0.0.1:9/p.png\""))) << "a link, opened only by a tap";
    // The raw tag was escaped and the Markdown picture became a link, so no tag is left that would
    // make the text item load an address.
    EXPECT_FALSE(shownHtml.contains(QStringLiteral("<img"))) << shownHtml.toStdString();

    // The working line stands between the user's message and the turn's first output.
    session.messageList = {user};
    session.running = true;
    session.notify();
    EXPECT_TRUE(rig.scene.waitShown(QStringLiteral("mobile-agent-working")));
    // Reasoning counts as the turn's first output, so it is enough to replace the working line.
    session.messageList.append(scriptedMessage(QStringLiteral("r1"), AgentMessageRole::reasoning, QStringLiteral("想一想")));
    session.notify();
    EXPECT_TRUE(rig.scene.waitGone(QStringLiteral("mobile-agent-working")));

    // A connecting session with stored messages shows them, not the spinner.
    session.running = false;
    session.stage = AgentConnectionStage::connecting;
    session.notify();
    EXPECT_FALSE(rig.scene.shown(QStringLiteral("mobile-agent-spinner")));
    // The stage is still connecting. Only the messages are taken away, which shows that the
    // spinner depends on both.
    session.messageList.clear();
    session.notify();
    EXPECT_TRUE(rig.scene.shown(QStringLiteral("mobile-agent-spinner")));

    // Two completed of three give the count, and the item in progress is named next to it. The
    // strip's first text is its icon, so mid(1) skips it.
    session.todoList = {{QStringLiteral("读日志"), AgentTodoStatus::completed},
                        {QStringLiteral("重启"), AgentTodoStatus::completed},
                        {QStringLiteral("验证"), AgentTodoStatus::inProgress}};
    session.notify();
    EXPECT_EQ(texts(QStringLiteral("mobile-agent-todo-strip")).mid(1),
              (QStringList{QStringLiteral("任务 2/3"), QStringLiteral("验证")})) << "after its check icon";
}

TEST_F(MobileAgent, TheCardsAnswerTheEngine)
{
    session.settingsValue = configuredSettings();
    session.running = true;
    AgentToolApprovalRequest approval;
    approval.prompt = QStringLiteral("刷写固件到开发板？");
    // Set before the section is shown, so the card has to appear from the session's present state
    // and not from a change.
    session.approval = approval;
    ASSERT_NO_FATAL_FAILURE(show(true));
    ASSERT_TRUE(rig.scene.waitShown(QStringLiteral("mobile-agent-approval-card")));
    EXPECT_EQ(texts(QStringLiteral("mobile-agent-approval-prompt")), QStringList{QStringLiteral("刷写固件到开发板？")});
    rig.scene.tap(QStringLiteral("mobile-agent-approve"));
    rig.scene.tap(QStringLiteral("mobile-agent-reject"));
    // The scripted session logs each answer but leaves the request in place, so the card stays up
    // and both buttons can be tried on one request.
    EXPECT_EQ(session.calls.mid(session.calls.size() - 2), (QStringList{QStringLiteral("approve"), QStringLiteral("reject")}));
    // Not announced here; the notify() after the question is set tells the panel of both changes
    // at once.
    session.approval.reset();

    AgentQuestionRequest request;
    request.call.id = QStringLiteral("call-1");
    // The last field of a question tells whether it takes several answers: the port takes one and
    // the steps take more.
    request.questions = {AgentQuestion{QStringLiteral("port"), QStringLiteral("串口"), QStringLiteral("用哪个串口？"),
                                       {{QStringLiteral("A"), QString()}, {QStringLiteral("B"), QStringLiteral("第二个口")}}, false},
                         AgentQuestion{QStringLiteral("steps"), QStringLiteral("步骤"), QStringLiteral("做哪些？"),
                                       {{QStringLiteral("A"), QString()}, {QStringLiteral("B"), QString()},
                                        {QStringLiteral("C"), QString()}}, true}};
    session.question = request;
    session.notify();
    ASSERT_TRUE(rig.scene.waitShown(QStringLiteral("mobile-agent-question-card")));
    rig.scene.settle();
    // Each choice lays the card out anew; the next tap waits for it.
    const auto tapOption = [&](const QString &question, const QString &label) {
        // The item name is made of the question's id and the option's label, such as
        // "mobile-agent-question-option-port-A".
        rig.scene.tap(QStringLiteral("mobile-agent-question-option-") + question + u'-' + label);
        rig.scene.settle(120);
    };
    EXPECT_EQ(texts(QStringLiteral("mobile-agent-question-option-port-A")), QStringList{QStringLiteral("A")})
        << "no empty second line without a description";
    // A single choice: B replaces A, and tapping B again keeps it chosen, as the answer B further
    // down shows.
    tapOption(QStringLiteral("port"), QStringLiteral("A"));
    tapOption(QStringLiteral("port"), QStringLiteral("B"));
    tapOption(QStringLiteral("port"), QStringLiteral("B"));
    EXPECT_FALSE(rig.scene.isEnabled(QStringLiteral("mobile-agent-question-confirm"))) << "one of two answered"
        << QJsonDocument::fromVariant(controller->questionCard()->questions()).toJson().toStdString();
    // A multiple choice: A and B are both added, and the second tap on A removes it again, so B
    // alone is left.
    tapOption(QStringLiteral("steps"), QStringLiteral("A"));
    tapOption(QStringLiteral("steps"), QStringLiteral("B"));
    tapOption(QStringLiteral("steps"), QStringLiteral("A"));
    ASSERT_TRUE(spinUntil([&] { return rig.scene.isEnabled(QStringLiteral("mobile-agent-question-confirm")); }));
    rig.scene.tap(QStringLiteral("mobile-agent-question-confirm"));
    // Confirming logs one entry per question, in the order of the questions, each as the
    // question's text, an equals sign and the answer.
    EXPECT_EQ(session.calls.mid(session.calls.size() - 2),
              (QStringList{QStringLiteral("answer:用哪个串口？=B"), QStringLiteral("answer:做哪些？=B")}));

    // Order of choosing, custom text over options, blanks not counting.
    controller->questionCard()->choose(QStringLiteral("steps"), QStringLiteral("B"));
    controller->questionCard()->choose(QStringLiteral("steps"), QStringLiteral("C"));
    controller->questionCard()->choose(QStringLiteral("steps"), QStringLiteral("A"));
    // The option B is still chosen for the port, yet the typed text wins over it and loses its
    // outer spaces.
    controller->questionCard()->answerField(QStringLiteral("port"))->setText(QStringLiteral("  ttyS1 "));
    controller->submitQuestions();
    EXPECT_EQ(session.calls.mid(session.calls.size() - 2),
              (QStringList{QStringLiteral("answer:用哪个串口？=ttyS1"), QStringLiteral("answer:做哪些？=C、A")}));
    controller->questionCard()->choose(QStringLiteral("port"), QStringLiteral("A"));
    EXPECT_TRUE(controller->questionCard()->answerField(QStringLiteral("port"))->text().isEmpty()) << "an option clears the text";

    // Only the id changes while the questions stay the same, so the id is what makes the card
    // start over; the earlier choices must not carry into the new call.
    request.call.id = QStringLiteral("call-2");
    session.question = request;
    session.notify();
    EXPECT_FALSE(rig.scene.isEnabled(QStringLiteral("mobile-agent-question-confirm"))) << "a new request starts empty";
    // The steps get a real answer just below, so the blank text for the port is the one reason why
    // the card cannot be confirmed.
    controller->questionCard()->answerField(QStringLiteral("port"))->setText(QStringLiteral("   "));
    controller->questionCard()->choose(QStringLiteral("steps"), QStringLiteral("C"));
    EXPECT_FALSE(controller->questionCard()->answerable()) << "blank text is no answer";
    rig.scene.tap(QStringLiteral("mobile-agent-question-cancel"));
    EXPECT_EQ(session.calls.last(), QStringLiteral("cancel"));
}

TEST_F(MobileAgent, TheComposerShowsTheModelItsEffortAndTheTurn)
{
    session.settingsValue = AgentSettings();
    // Without a model the hint, the chip and the empty timeline each point at the settings instead
    // of inviting a task.
    session.settingsValue.model.clear();
    ASSERT_NO_FATAL_FAILURE(show());
    EXPECT_EQ(controller->inputHint(), QStringLiteral("先配置模型"));
    EXPECT_TRUE(texts(QStringLiteral("mobile-agent-input")).contains(QStringLiteral("先配置模型")));
    EXPECT_EQ(texts(QStringLiteral("mobile-agent-model-menu")).at(1), QStringLiteral("配置模型"));
    EXPECT_EQ(texts(QStringLiteral("mobile-agent-empty-text")), QStringList{QStringLiteral("先配置模型，再开始对话")});

    // The chip shows the model's display name and not its id, and the effort gets a chip of its
    // own.
    session.settingsValue = configuredSettings(QStringLiteral("vx-7.1-cinder"));
    session.settingsValue.reasoningEffort = AgentReasoningEffort::high;
    session.notify();
    EXPECT_EQ(controller->inputHint(), QStringLiteral("输入任务"));
    EXPECT_EQ(texts(QStringLiteral("mobile-agent-model-menu")).at(1), QStringLiteral("VX-7.1 Cinder"));
    EXPECT_EQ(texts(QStringLiteral("mobile-agent-reasoning-menu")).at(1), QStringLiteral("思考 高"));

    // A model that is not among the offered ones is shown by its id, and the effort chip goes away
    // since there is nothing to choose.
    session.settingsValue.model = QStringLiteral("llama3:8b");
    session.notify();
    EXPECT_FALSE(rig.scene.shown(QStringLiteral("mobile-agent-reasoning-menu"))) << "a model without efforts";
    EXPECT_EQ(texts(QStringLiteral("mobile-agent-model-menu")).at(1), QStringLiteral("llama3:8b"));

    // While a turn runs: the stop button, the model chip opens the settings, chips still go.
    pickFrom({{QStringLiteral("a.txt"), QString(), QByteArray("a")}, {QStringLiteral("b.txt"), QString(), QByteArray("b")}});
    // Picked before the turn starts, because the button for adding attachments is disabled while
    // one runs.
    awaitTask(controller->pickLocalAttachments());
    session.running = true;
    session.notify();
    ASSERT_TRUE(rig.scene.waitShown(QStringLiteral("mobile-agent-stop")));
    EXPECT_FALSE(rig.scene.shown(QStringLiteral("mobile-agent-send")));
    EXPECT_FALSE(rig.scene.isEnabled(QStringLiteral("mobile-agent-add-attachment")));
    EXPECT_FALSE(rig.scene.isEnabled(QStringLiteral("mobile-agent-plan")));
    EXPECT_FALSE(rig.scene.shown(QStringLiteral("mobile-agent-input"))->isEnabled());
    // During a turn the chip leads to the settings rather than to the chooser, and the replaced
    // editSettings hook records that.
    rig.scene.tap(QStringLiteral("mobile-agent-model-menu"));
    ASSERT_TRUE(spinUntil([&] { return opened.size() == 1; })) << "the model chip opens the settings";
    // Pending attachments belong to the next message, so they can be removed while the turn runs.
    // Here the first chip, a.txt, goes.
    rig.scene.tap(QStringLiteral("mobile-agent-attachment-remove"));
    EXPECT_EQ(controller->attachmentNames(), QStringList{QStringLiteral("b.txt")});
    rig.scene.tap(QStringLiteral("mobile-agent-stop"));
    EXPECT_EQ(session.calls.last(), QStringLiteral("stop"));
}

TEST_F(MobileAgent, TheSettingsSheetDraftsTestsAndSaves)
{
    AgentSettings stored = configuredSettings(QStringLiteral("gpt-5.4"));
    stored.contextWindowTokens = 1000000;
    // The sheet's controller is used without a window. Its test callback goes straight to the
    // scripted session, which notes the settings it was asked to test.
    MobileAgentSettingsSheetController sheet(stored, [&](AgentSettings value) { return session.testSettings(std::move(value)); });
    EXPECT_EQ(sheet.contextLabel(), QStringLiteral("1.0M"));
    sheet.setEndpoint(QStringLiteral("  http://127.0.0.1:8080/v1 "));
    sheet.setModel(QStringLiteral(" vx-7.1-ember "));
    sheet.setApiKey(QStringLiteral("sk-local "));
    // The list is split at commas and line breaks, trimmed, and freed of empty and repeated
    // entries, so this text yields vs_a and vs_b.
    sheet.setVectorStores(QStringLiteral("vs_a, vs_b\nvs_a,,"));
    AgentSettings draft = sheet.draft();
    EXPECT_EQ(draft.endpoint, QStringLiteral("http://127.0.0.1:8080/v1"));
    EXPECT_EQ(draft.model, QStringLiteral("vx-7.1-ember"));
    // The endpoint and the model are trimmed but the key is passed on unchanged, since altering a
    // key could make it a different one.
    EXPECT_EQ(draft.apiKey, QStringLiteral("sk-local ")) << "the key keeps its trailing space";
    EXPECT_EQ(draft.fileSearchVectorStoreIds, (QStringList{QStringLiteral("vs_a"), QStringLiteral("vs_b")}));

    // The provider tools are offered under this protocol, so it is set before they are switched
    // on.
    sheet.setProtocol(AgentApiProtocol::openAiResponses);
    sheet.setProviderTool(int(AgentProviderTool::fileSearch), true);
    sheet.setProviderTool(int(AgentProviderTool::webSearch), true);
    EXPECT_TRUE(sheet.vectorStoresShown());
    sheet.setProtocol(AgentApiProtocol::anthropicMessages);
    // The other protocol hides the tools without dropping them, so changing the protocol back and
    // forth loses no choice.
    EXPECT_FALSE(sheet.toolsShown());
    EXPECT_EQ(sheet.draft().providerTools.size(), 2) << "hidden tools stay in the draft";
    sheet.setProtocol(AgentApiProtocol::openAiResponses);
    EXPECT_EQ(sheet.draft().providerTools,
              (QList<AgentProviderTool>{AgentProviderTool::fileSearch, AgentProviderTool::webSearch}));

    sheet.setModel(QStringLiteral("llama3"));
    EXPECT_FALSE(sheet.effortShown()) << "a model without efforts hides the row";

    // While the test runs the switches wait; a change made meanwhile keeps its result,
    // a later edit clears it, a new context window does not.
    session.testAnswer = QStringLiteral("Agent 请求失败：连接被拒绝");
    session.testDelay = std::chrono::milliseconds(200);
    // Started without being awaited, unlike runTest() further down, so testing() can be seen as
    // true.
    sheet.test();
    EXPECT_TRUE(sheet.testing());
    // The switch is ignored during the test: the draft still has the two tools chosen before.
    sheet.setProviderTool(int(AgentProviderTool::codeInterpreter), true);
    EXPECT_EQ(sheet.draft().providerTools.size(), 2) << "switches are disabled while testing";
    // The key, unlike the switches, may change during a test. The running test keeps the settings
    // it started with, which the recorded key below proves.
    sheet.setApiKey(QStringLiteral("sk-other"));
    ASSERT_TRUE(spinUntil([&] { return !sheet.testing(); }));
    EXPECT_EQ(sheet.testMessage(), QStringLiteral("Agent 请求失败：连接被拒绝"));
    EXPECT_FALSE(sheet.testSucceeded());
    EXPECT_EQ(session.tested.last().apiKey, QStringLiteral("sk-local ")) << "the test ran on the draft of its time";
    // The context window has no part in whether the model can be reached, so changing it leaves
    // the result standing.
    sheet.setContextTokens(512000);
    EXPECT_EQ(sheet.contextLabel(), QStringLiteral("512K"));
    EXPECT_FALSE(sheet.testMessage().isEmpty());
    // A new endpoint makes the old result meaningless, so the message is cleared with the edit.
    sheet.setEndpoint(QStringLiteral("http://127.0.0.1:8081/v1"));
    EXPECT_TRUE(sheet.testMessage().isEmpty());
    // No answer text means that the test succeeded, and the delay goes back to none.
    session.testAnswer.reset();
    session.testDelay = {};
    awaitTask(sheet.runTest());
    EXPECT_EQ(sheet.testMessage(), QStringLiteral("模型连接成功。"));
    EXPECT_TRUE(sheet.testSucceeded());
}

TEST_F(MobileAgent, TheSettingsSheetOpensFromTheHeaderAndSavesThroughTheSession)
{
    for (const bool isIOS : {false, true}) {
        // Each look gets a session and a rig of its own, local to the loop, so one sheet is gone
        // before the other opens. The fixture's own rig is not shown in this test.
        ScriptedMobileAgentSession scripted;
        scripted.settingsValue = configuredSettings(QStringLiteral("vx-7.1-cinder"));
        MobileAgentRig sheetRig;
        ASSERT_TRUE(sheetRig.show(&scripted, isIOS));
        sheetRig.scene.tap(QStringLiteral("mobile-agent-settings"));
        ASSERT_TRUE(sheetRig.scene.waitShown(QStringLiteral("mobile-agent-settings-sheet")));
        sheetRig.scene.settle();
        EXPECT_EQ(sheetRig.scene.texts(QStringLiteral("mobile-agent-settings-context-value")), QStringList{QStringLiteral("128K")});
        // The iOS look has a close button in the sheet and the Android look has none.
        EXPECT_EQ(sheetRig.scene.shown(QStringLiteral("mobile-agent-settings-close")) != nullptr, isIOS);
        QQuickItem *sheet = sheetRig.scene.shown(QStringLiteral("mobile-agent-settings-sheet"));
        // Looks the message up afresh on each call, because the item is not shown until a test has
        // ended and may be a different one later.
        const auto message = [&] { return sheetRig.scene.shown(QStringLiteral("mobile-agent-settings-message")); };

        // While the test runs, "保存", "测试连接" and the switches wait; its failure shows in red.
        scripted.testAnswer = QStringLiteral("请先填写模型地址和模型名称。");
        // The delay holds the sheet in its testing state while the disabled buttons are checked
        // right after the tap.
        scripted.testDelay = std::chrono::milliseconds(400);
        sheetRig.scene.tap(QStringLiteral("mobile-agent-settings-test"));
        EXPECT_FALSE(sheetRig.scene.isEnabled(QStringLiteral("mobile-agent-settings-save")));
        EXPECT_FALSE(sheetRig.scene.isEnabled(QStringLiteral("mobile-agent-settings-test")));
        ASSERT_TRUE(spinUntil([&] { return message() != nullptr; }));
        EXPECT_EQ(message()->property("text").toString(), QStringLiteral("请先填写模型地址和模型名称。"));
        // Compared with the sheet's own error colour and not a fixed value, so the check holds in
        // both looks.
        EXPECT_EQ(message()->property("color").value<QColor>(), sheet->property("error").value<QColor>());

        scripted.testAnswer.reset();
        scripted.testDelay = {};
        sheetRig.scene.tap(QStringLiteral("mobile-agent-settings-test"));
        // Waits for the new text and not merely for a message, since the failure from the first
        // test could still be shown.
        ASSERT_TRUE(spinUntil([&] { return message() && message()->property("text").toString() == QStringLiteral("模型连接成功。"); }));
        EXPECT_EQ(message()->property("color").value<QColor>(), sheet->property("success").value<QColor>());
        EXPECT_TRUE(sheetRig.scene.isEnabled(QStringLiteral("mobile-agent-settings-save")));
        sheetRig.scene.tap(QStringLiteral("mobile-agent-settings-save"));
        // The save runs through the session and may finish after the tap, so its record is polled.
        // The sheet closes once the settings are stored.
        ASSERT_TRUE(spinUntil([&] { return scripted.saved.size() == 1; })) << isIOS;
        EXPECT_EQ(scripted.saved.first().model, QStringLiteral("vx-7.1-cinder"));
        EXPECT_TRUE(sheetRig.scene.waitGone(QStringLiteral("mobile-agent-settings-sheet")));
    }
}

TEST_F(MobileAgent, TheChoosersAndTheClearConfirmationOpenInEachLook)
{
    for (const bool isIOS : {false, true}) {
        ScriptedMobileAgentSession scripted;
        scripted.settingsValue = configuredSettings(QStringLiteral("vx-7.1-cinder"));
        MobileAgentRig lookRig;
        ASSERT_TRUE(lookRig.show(&scripted, isIOS));
        // Nothing replaces the chooser or the sheets here, so the taps go through the modals of
        // each look.
        lookRig.scene.tap(QStringLiteral("mobile-agent-model-menu"));
        ASSERT_TRUE(lookRig.scene.waitShown(QStringLiteral("mobile-agent-choice-2"))) << isIOS;
        // A sheet still moving would put the tap beside its row, so the scene settles before each
        // choice.
        lookRig.scene.settle();
        lookRig.scene.tap(QStringLiteral("mobile-agent-choice-2"));
        ASSERT_TRUE(spinUntil([&] { return scripted.saved.size() == 1; })) << isIOS;
        // Choices are numbered from 0 in the order of the models, so choice 2 is Flint; Cinder,
        // the stored one, would have saved nothing.
        EXPECT_EQ(scripted.saved.first().model, QStringLiteral("vx-7.1-flint"));
        // The chooser has to be gone before the next tap, or it would still cover the header's
        // clear button.
        ASSERT_TRUE(spinUntil([] { return OrvexModalHost::instance()->count() == 0; }));

        // Dismissing the confirmation clears nothing; confirming clears.
        lookRig.scene.tap(QStringLiteral("mobile-agent-clear"));
        ASSERT_TRUE(lookRig.scene.waitShown(QStringLiteral("mobile-agent-clear-confirm"))) << isIOS;
        lookRig.scene.settle();
        // Closes the modal from outside, as a dismissal does, without touching its confirm button.
        OrvexModalHost::instance()->topRoute()->close();
        ASSERT_TRUE(spinUntil([] { return OrvexModalHost::instance()->count() == 0; }));
        lookRig.scene.settle();
        // Checked after the modal has gone and the scene has settled, so a clear set off by the
        // dismissal would already be in the log.
        EXPECT_FALSE(scripted.calls.contains(QStringLiteral("clear")));
        lookRig.scene.tap(QStringLiteral("mobile-agent-clear"));
        ASSERT_TRUE(lookRig.scene.waitShown(QStringLiteral("mobile-agent-clear-confirm")));
        lookRig.scene.settle();
        lookRig.scene.tap(QStringLiteral("mobile-agent-clear-confirm"));
        // The confirmation is answered through the modal, so the clear may reach the session a
        // little after the tap.
        EXPECT_TRUE(spinUntil([&] { return scripted.calls.contains(QStringLiteral("clear")); })) << isIOS;
    }
}

} // namespace
