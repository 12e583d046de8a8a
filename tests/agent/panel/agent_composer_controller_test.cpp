/*
 * Drives an AgentComposerController through its public calls and checks the outcome in its notice,
 * text and pending attachments as well as in the session's messages. The fixture owns the session,
 * the composer and the scripted dialogs and clipboard; it shares these with the composer by
 * pointer, so a test can change a script after the composer is built. Settings differ: a test
 * changes them before makeComposer, which builds the session. Tasks are awaited, effects that come
 * later without a task are polled for, and a stalled model answer holds a turn open. A derived
 * fixture adds a QML text editor for key and input method events.
 */
#include "agent/session/session_test_support.h"

#include "agent/attachments/system_agent_attachment_picker.h"
#include "agent/attachments/system_agent_clipboard_reader.h"
#include "agent/panel/agent_composer_controller.h"
#include "agent/panel/agent_composer_rules.h"
#include "fixtures/http/loopback_http_server.h"
#include "support/test_files.h"

#include <QBuffer>
#include <QClipboard>
#include <QImage>
#include <QDateTime>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>

#include <stdexcept>

// The composer over a real board session on the fake model service, with the real
// attachment picker and reader behind a scripted file dialog: attachments by pick,
// drop and paste, sending (queued into a running turn), and the keys it takes first.
namespace {

// Counts its openings, so a test can tell a refusal made before the dialog from a pick that merely
// added nothing.
struct ScriptedFileDialog : AgentFileOpenDialog {
    QCoro::Task<QList<AgentPickedFile>> open(QStringList) override
    {
        ++opened;
        // A copy is returned, so the script stays in place for a further opening.
        co_return QList<AgentPickedFile>(files);
    }
    QList<AgentPickedFile> files;
    int opened = 0;
};

// A set failure takes precedence over the content, and the read is counted before the throw, so
// failed reads count too.
struct ScriptedClipboard : AgentClipboardReader {
    QCoro::Task<AgentClipboardContent> read() override
    {
        ++reads;
        if (failure)
            throw std::runtime_error(failure->toStdString());
        co_return AgentClipboardContent(content);
    }
    AgentClipboardContent content;
    std::optional<QString> failure;
    int reads = 0;
};

// Fails with a fixed message that the composer is expected to append to its own prefix.
struct FailingPicker : AgentAttachmentPicker {
    QCoro::Task<AgentAttachmentPickResult> pick(QList<AgentAttachment>) override
    {
        throw std::runtime_error("磁盘已断开");
        // Never reached, but a co_return makes this function a coroutine: the exception is then
        // kept in the task and thrown where the task is awaited. Without it the throw would leave
        // the call itself.
        co_return AgentAttachmentPickResult{};
    }
};

// Stands for a conversion that breaks, as opposed to a file that cannot be read; the unreachable
// co_return serves the same purpose as in FailingPicker.
struct FailingReader : AgentAttachmentReader {
    QCoro::Task<AgentAttachmentPickResult> read(QList<AgentAttachmentSource>, QList<AgentAttachment>) const override
    {
        throw std::runtime_error("解析器崩溃");
        co_return AgentAttachmentPickResult{};
    }
};

// Records the settings it was opened with and returns the scripted answer, which is an empty
// optional until a test sets one.
struct ScriptedSettingsDialog : AgentSettingsDialogOpener {
    QCoro::Task<std::optional<AgentSettings>> open(AgentSettings settings, AgentSettingsTest) override
    {
        shown.append(settings);
        co_return std::optional<AgentSettings>(answer);
    }
    QList<AgentSettings> shown;
    std::optional<AgentSettings> answer;
};

class AgentComposerTest : public ::testing::Test, public AgentSessionTestBase {
protected:
    void SetUp() override { ASSERT_TRUE(scratch.isValid()); }
    void TearDown() override
    {
        // The composer was given a raw pointer to the session, so it goes before the session is
        // disposed of.
        composer.reset();
        // Null when a test never called makeComposer, as in NotConnectedDoesNothing.
        if (session)
            session->dispose();
    }

    // With no picker given, the real one is used over the scripted dialog. The default reader is
    // the real one too, so files are truly read from disk.
    void makeComposer(std::shared_ptr<AgentAttachmentPicker> picker = nullptr,
                      std::shared_ptr<AgentAttachmentReader> reader = std::make_shared<AgentAttachmentReader>())
    {
        // These tests never flash a board; the session just needs a callback, and this one
        // finishes at once with an empty string.
        auto flash = [](QList<AgentBuildArtifact>) -> QCoro::Task<QString> { co_return QString(); };
        session = makeBoardTestSession(service.baseUrl(), scratch.path(), flash, options());
        AgentComposerServices services;
        services.picker = picker ? picker : std::make_shared<SystemAgentAttachmentPicker>(dialog);
        services.reader = std::move(reader);
        services.clipboard = clipboard;
        services.settingsDialog = settingsDialog;
        composer = std::make_unique<AgentComposerController>(session.get(), services);
        // Counts the flights in place of an animation, which lets tests tell a send that starts a
        // turn from one that is queued or refused.
        composer->startStrandsFlight = [this] { ++flights; };
    }

    // Writes a real file into the temporary directory, which is removed together with the fixture,
    // and returns its path.
    QString file(const QString &name, const QByteArray &bytes)
    {
        const QString path = files.filePath(name);
        writeTestFile(path, bytes);
        return path;
    }

    QStringList attachmentNames() const
    {
        QStringList names;
        for (const AgentAttachment &attachment : composer->attachments())
            names << attachment.name;
        return names;
    }

    // A turn that holds in its model call until the test ends.
    void startStalledTurn(RunningTask *&turn)
    {
        // The answer must be scripted before the send, because the request may go out as soon as
        // the task starts.
        model.script(ModelAnswers::kChatPath, {ModelAnswers::stalled()});
        composer->textController()->setText(QStringLiteral("第一条"));
        // Handed out through the reference before the wait below, so the caller has the task even
        // if that wait fails. The caller must stop the session, finish the task and delete it.
        turn = new RunningTask(composer->send());
        // Waiting for the request as well as the running state makes sure the turn has reached the
        // model. The count of 1 means this helper must make the test's first model request.
        ASSERT_TRUE(spinUntil([&] { return session->isRunning() && model.requests().size() == 1; }));
    }

    LoopbackHttpServer service;
    QTemporaryDir files;
    std::shared_ptr<ScriptedFileDialog> dialog = std::make_shared<ScriptedFileDialog>();
    std::shared_ptr<ScriptedClipboard> clipboard = std::make_shared<ScriptedClipboard>();
    std::shared_ptr<ScriptedSettingsDialog> settingsDialog = std::make_shared<ScriptedSettingsDialog>();
    std::unique_ptr<AgentChatSession> session;
    // Declared after the session, so it is also destroyed before it.
    std::unique_ptr<AgentComposerController> composer;
    int flights = 0;
};

TEST_F(AgentComposerTest, EightPendingRefuseBeforeTheDialogOpens)
{
    makeComposer();
    QList<QUrl> urls;
    for (int i = 0; i < 8; ++i)
        urls << QUrl::fromLocalFile(file(QStringLiteral("note%1.txt").arg(i), "text"));
    // Exactly 8 files fill the list to its limit without passing it, so no notice is due yet.
    awaitTask(composer->dropFiles(urls));
    ASSERT_EQ(composer->attachments().size(), 8);

    // A real, readable file: the limit alone can explain why it is not added.
    dialog->files = {AgentPickedFile{QStringLiteral("more.txt"), file(QStringLiteral("more.txt"), "x"), std::nullopt}};
    awaitTask(composer->pickAttachments());
    EXPECT_EQ(dialog->opened, 0);
    EXPECT_EQ(composer->notice(), QStringLiteral("最多添加 8 个附件。"));
    EXPECT_EQ(composer->attachments().size(), 8);
    EXPECT_FALSE(composer->attachmentsBusy());

    // The id is copied out first, since the removal changes the list it comes from.
    const QString second = composer->attachments()[1].id;
    composer->removeAttachment(second);
    EXPECT_EQ(composer->attachments().size(), 7);
    EXPECT_TRUE(composer->notice().isEmpty()) << "removing clears the notice";
}

TEST_F(AgentComposerTest, PicksThroughTheDialogAndReportsUnreadableFiles)
{
    makeComposer();
    // The path of gone.txt is built but no file is written there, so its read fails. The readable
    // a.txt beside it must still be added: one bad file does not undo the pick.
    dialog->files = {AgentPickedFile{QStringLiteral("a.txt"), file(QStringLiteral("a.txt"), "alpha"), std::nullopt},
                     AgentPickedFile{QStringLiteral("gone.txt"), files.filePath(QStringLiteral("gone.txt")), std::nullopt}};
    awaitTask(composer->pickAttachments());
    EXPECT_EQ(dialog->opened, 1);
    EXPECT_EQ(attachmentNames(), QStringList{QStringLiteral("a.txt")});
    EXPECT_EQ(composer->notice(), QStringLiteral("gone.txt 读取失败。"));
}

TEST_F(AgentComposerTest, DropsAFolderAndAFileAndRefusesWhileRunning)
{
    makeComposer();
    ASSERT_TRUE(QDir(files.path()).mkdir(QStringLiteral("photos")));
    // A huge image is read only one byte past the largest accepted size: its size notice
    // comes, but the folder's notice (the first) wins.
    QByteArray huge(int(AgentAttachmentReader::kMaxImageBytes) + 4096, '\x7f');
    // The trailing slash matters: the last path part after it is empty, yet the notice must still
    // name the folder as photos. The file dropped along with the folder is added all the same.
    awaitTask(composer->dropFiles({QUrl::fromLocalFile(files.filePath(QStringLiteral("photos")) + u'/'),
                                   QUrl::fromLocalFile(file(QStringLiteral("b.txt"), "beta"))}));
    EXPECT_EQ(attachmentNames(), QStringList{QStringLiteral("b.txt")});
    EXPECT_EQ(composer->notice(), QStringLiteral("photos 是文件夹，请拖入具体文件。"));

    // Dropped on its own this time, so the notice must name big.png in place of the folder, and
    // b.txt stays the one pending attachment.
    awaitTask(composer->dropFiles({QUrl::fromLocalFile(file(QStringLiteral("big.png"), huge))}));
    EXPECT_EQ(attachmentNames(), QStringList{QStringLiteral("b.txt")});
    EXPECT_TRUE(composer->notice().contains(QStringLiteral("big.png"))) << composer->notice().toStdString();

    RunningTask *turn = nullptr;
    startStalledTurn(turn);
    EXPECT_FALSE(composer->acceptsDrop());
    // Calls dropFiles directly, past the acceptsDrop answer, to show that the method itself
    // refuses during a turn.
    awaitTask(composer->dropFiles({QUrl::fromLocalFile(file(QStringLiteral("c.txt"), "gamma"))}));
    EXPECT_TRUE(composer->attachments().isEmpty()) << "the send took b.txt; the drop while running added nothing";
    // The model call is stalled, so the turn is stopped before its task is waited for.
    session->stop();
    turn->finish();
    delete turn;
}

TEST_F(AgentComposerTest, PastesTextOverTheSelectionAndImagesAsAttachments)
{
    makeComposer();
    OrvexTextEditingController *text = composer->textController();
    text->setText(QStringLiteral("打开串口监视器"));
    // Selects the characters at 2 and 3, 串口. The paste replaces them with two others, so the caret
    // lands at 2 + 2 = 4 with nothing selected.
    text->setSelection(2, 4);
    clipboard->content.text = QStringLiteral("蓝牙");
    awaitTask(composer->paste());
    EXPECT_EQ(text->text(), QStringLiteral("打开蓝牙监视器"));
    EXPECT_EQ(text->selectionStart(), 4);
    EXPECT_EQ(text->selectionEnd(), 4);
    EXPECT_TRUE(composer->attachments().isEmpty());

    // The system clipboard with a PNG: the reader names it after the time.
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    // Not deleted here, because the clipboard takes ownership of the data in setMimeData.
    auto *data = new QMimeData;
    data->setData(QStringLiteral("image/png"), png);
    QGuiApplication::clipboard()->setMimeData(data);
    SystemAgentClipboardReader system;
    AgentClipboardContent fromSystem = awaitTask(system.read());
    ASSERT_TRUE(fromSystem.image.has_value());
    // Passes what the real reader found on to the scripted clipboard. The whole content is
    // replaced, so the earlier text is no longer offered.
    clipboard->content = fromSystem;
    // Taken after the system read and before the paste. The stamp in the name must therefore not
    // be later than this, which shows that the name came with the read and was not made by the
    // paste.
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    awaitTask(composer->paste());
    ASSERT_EQ(composer->attachments().size(), 1);
    const AgentAttachment &pasted = composer->attachments().first();
    EXPECT_EQ(pasted.kind, AgentAttachmentKind::image);
    ASSERT_TRUE(pasted.name.startsWith(QStringLiteral("clipboard-")) && pasted.name.endsWith(QStringLiteral(".png")));
    // The prefix clipboard- has 10 characters and .png has 4, hence 14. For
    // clipboard-1700000000000.png, 27 characters long, this takes 13 from position 10. A part that
    // is no number gives 0 and fails the lower bound below.
    const qint64 stamp = pasted.name.mid(10, pasted.name.size() - 14).toLongLong();
    EXPECT_GT(stamp, before - 60000);
    EXPECT_LE(stamp, before);
    EXPECT_FALSE(composer->attachmentList().first().toMap().value(QStringLiteral("thumbnail")).toString().isEmpty());
}

TEST_F(AgentComposerTest, FailuresCarryTheirPrefixes)
{
    // Both the picker and the reader throw, so each way in (pick, paste, drop) can be checked for
    // its own prefix before the exception's message.
    makeComposer(std::make_shared<FailingPicker>(), std::make_shared<FailingReader>());
    awaitTask(composer->pickAttachments());
    EXPECT_EQ(composer->notice(), QStringLiteral("无法读取附件：磁盘已断开"));
    // The busy state must end on the failing path too, not just after a successful pick.
    EXPECT_FALSE(composer->attachmentsBusy());
    clipboard->failure = QStringLiteral("剪贴板被占用");
    awaitTask(composer->paste());
    EXPECT_EQ(composer->notice(), QStringLiteral("无法读取剪贴板：剪贴板被占用"));

    // A readable dropped file whose conversion fails: the drop's own prefix, nothing added.
    const QString notes = file(QStringLiteral("notes.txt"), QByteArray("舵机接线\n"));
    awaitTask(composer->dropFiles({QUrl::fromLocalFile(notes)}));
    EXPECT_EQ(composer->notice(), QStringLiteral("无法读取拖入的附件：解析器崩溃"));
    EXPECT_TRUE(composer->attachments().isEmpty());
    EXPECT_FALSE(composer->attachmentsBusy());
}

TEST_F(AgentComposerTest, SendsAndQueuesIntoAStalledTurnAtOnce)
{
    makeComposer();
    awaitTask(composer->dropFiles({QUrl::fromLocalFile(file(QStringLiteral("a.txt"), "alpha"))}));
    // Plan mode and the attachment are set before the send: both must move into the sent message
    // and leave the composer reset.
    composer->setPlanMode(true);
    RunningTask *turn = nullptr;
    startStalledTurn(turn);
    EXPECT_EQ(flights, 1) << "a send that starts a turn flies the strands";
    EXPECT_TRUE(composer->textController()->text().isEmpty());
    EXPECT_TRUE(composer->attachments().isEmpty());
    EXPECT_FALSE(composer->planMode());
    ASSERT_FALSE(session->messages().isEmpty());
    EXPECT_EQ(session->messages().first().attachments.size(), 1);
    EXPECT_TRUE(session->messages().first().planMode);

    // The sent text has been taken, so the composer is empty while the turn runs and its button
    // offers to stop. Any typed text turns the same button into queueing.
    EXPECT_EQ(composer->actionValue(), int(AgentComposerAction::Stop));
    composer->textController()->setText(QStringLiteral("顺便检查引脚"));
    EXPECT_EQ(composer->actionValue(), int(AgentComposerAction::Queue));
    composer->activateAction();
    // Read with no wait in between, so the queued message must be in the session by the time
    // activateAction returns.
    const AgentChatMessage &queued = session->messages().last();
    EXPECT_EQ(queued.content, QStringLiteral("顺便检查引脚"));
    EXPECT_TRUE(queued.queuedMidRun) << "shown as queued at once";
    EXPECT_TRUE(session->isRunning()) << "the turn goes on";
    EXPECT_EQ(flights, 1) << "no flight while a turn runs";

    // Queueing emptied the text, so the same call now means stop.
    composer->activateAction();
    EXPECT_TRUE(spinUntil([&] { return !session->isRunning(); })) << "empty and running: the button stops";
    turn->finish();
    delete turn;
}

TEST_F(AgentComposerTest, UnconfiguredOpensTheSettingsAndKeepsTheText)
{
    // Cleared before makeComposer, so the session starts without a configured model.
    settings.endpoint.clear();
    makeComposer();
    ASSERT_FALSE(session->modelConfigured());
    composer->textController()->setText(QStringLiteral("你好"));
    AgentSettings chosen = settings;
    // Points at the fake model service, so the saved result counts as a configured model.
    chosen.endpoint = model.baseUrl().toString() + QStringLiteral("/v1");
    settingsDialog->answer = chosen;
    // The send ends with the dialog. It does not go on by itself once the settings are saved, as
    // the kept text and the absent model requests below show.
    awaitTask(composer->send());
    ASSERT_EQ(settingsDialog->shown.size(), 1);
    EXPECT_TRUE(settingsDialog->shown.first().endpoint.isEmpty());
    EXPECT_EQ(composer->textController()->text(), QStringLiteral("你好"));
    EXPECT_TRUE(session->messages().isEmpty());
    EXPECT_TRUE(session->modelConfigured()) << "the dialog's result was saved";
    EXPECT_TRUE(model.requests().isEmpty());
}

TEST_F(AgentComposerTest, ASignedOutRefusalKeepsTheTaskAndLeadsToSignInOrTheSettings)
{
    // The account's model while nobody is signed in; the root offers its sign-in screen.
    settings.endpoint = QStringLiteral("https://account.example/api/ai/v1");
    int signIns = 0;
    // The route is registered statically, not on this composer, so it has to be published before
    // canSignIn is asked and withdrawn when the test is done.
    AgentGateway::publishSignInRoute([&signIns] { ++signIns; });
    makeComposer();
    composer->textController()->setText(QStringLiteral("列出 sketch 文件"));
    awaitTask(composer->dropFiles({QUrl::fromLocalFile(file(QStringLiteral("notes.txt"), "LED on pin 2"))}));
    ASSERT_EQ(attachmentNames(), QStringList{QStringLiteral("notes.txt")});

    awaitTask(composer->send());
    EXPECT_EQ(composer->refusal(), AgentChatSession::signInRefusalText());
    EXPECT_TRUE(composer->refusal().contains(QStringLiteral("“更多模型”→“Agent 设置”")));
    EXPECT_EQ(composer->textController()->text(), QStringLiteral("列出 sketch 文件")) << "the task stays";
    EXPECT_EQ(attachmentNames(), QStringList{QStringLiteral("notes.txt")}) << "and so do its attachments";
    EXPECT_TRUE(session->messages().isEmpty()) << "no bubble and no notice in the timeline";
    EXPECT_TRUE(model.requests().isEmpty());
    EXPECT_EQ(flights, 0);

    // The ways on: the sign-in screen, or the settings where a model of one's own goes.
    ASSERT_TRUE(composer->canSignIn());
    composer->signIn();
    EXPECT_EQ(signIns, 1);
    AgentSettings own = settings;
    own.endpoint = model.baseUrl().toString() + QStringLiteral("/v1");
    settingsDialog->answer = own;
    // Returns no task to await, so the wait below watches the session until the saved endpoint
    // lifts the refusal.
    composer->requestSettings();
    ASSERT_TRUE(spinUntil([&] { return !session->signInRefusal(); }));
    EXPECT_EQ(settingsDialog->shown.size(), 1);
    EXPECT_TRUE(composer->refusal().isEmpty()) << "the refusal no longer holds";

    // Sending again goes through with the kept task and attachment.
    model.script(ModelAnswers::kChatPath, {ModelAnswers::text("有两个文件。")});
    awaitTask(composer->send());
    EXPECT_TRUE(composer->textController()->text().isEmpty());
    EXPECT_TRUE(composer->attachments().isEmpty());
    // At least the user's message and the answer; the first one must carry the task and attachment
    // kept from the refused send.
    ASSERT_GE(session->messages().size(), 2);
    EXPECT_EQ(session->messages().first().content, QStringLiteral("列出 sketch 文件"));
    EXPECT_EQ(session->messages().first().attachments.size(), 1);
    // The lambda refers to the local signIns, so it must not stay registered after this test.
    // ARefusalClearsWhenALaterTurnStarts also relies on no route being there.
    AgentGateway::publishSignInRoute({});
}

TEST_F(AgentComposerTest, ARefusalClearsWhenALaterTurnStarts)
{
    settings.endpoint = QStringLiteral("https://account.example/api/ai/v1");
    makeComposer();
    composer->textController()->setText(QStringLiteral("你好"));
    awaitTask(composer->send());
    ASSERT_FALSE(composer->refusal().isEmpty());
    EXPECT_FALSE(composer->canSignIn()) << "nothing offers a sign-in here";
    // Signing in elsewhere: the next turn starts on the gateway and the notice goes.
    AgentGateway::publish(AgentGatewayCredentials{QStringLiteral("token"), model.baseUrl().toString() + QStringLiteral("/v1")});
    model.script(ModelAnswers::kChatPath, {ModelAnswers::stalled()});
    // Sent through the session and not the composer, so the refusal can only clear because the
    // composer follows the session's state. The stalled answer keeps the turn running while that
    // is checked.
    RunningTask turn(session->send(QStringLiteral("另一条"), {}, false));
    ASSERT_TRUE(spinUntil([&] { return session->isRunning(); }));
    EXPECT_TRUE(composer->refusal().isEmpty());
    session->stop();
    turn.finish();
}

TEST_F(AgentComposerTest, NotConnectedDoesNothing)
{
    // This session is never connected. It is separate from the fixture's own, which stays null
    // here.
    AgentChatSession idle(QStringLiteral("robot"), QStringLiteral("127.0.0.1"), QString(), QStringLiteral("pi"), nullptr,
                          nullptr, options());
    AgentComposerServices services;
    services.settingsDialog = settingsDialog;
    AgentComposerController offline(&idle, services);
    offline.textController()->setText(QStringLiteral("你好"));
    // There is text to send, so it is the missing connection that disables the action.
    EXPECT_EQ(offline.actionValue(), int(AgentComposerAction::Disabled));
    EXPECT_FALSE(offline.actionEnabled());
    awaitTask(offline.send());
    EXPECT_EQ(offline.textController()->text(), QStringLiteral("你好"));
    EXPECT_TRUE(idle.messages().isEmpty());
    // A send without a connection must end before the step that would offer the settings.
    EXPECT_TRUE(settingsDialog->shown.isEmpty());
    idle.dispose();
}

TEST_F(AgentComposerTest, ModelAndEffortChangesSaveRefittedSettings)
{
    settings.model = QStringLiteral("claude-sonnet-4");
    settings.reasoningEffort = AgentReasoningEffort::ultra;
    makeComposer();
    EXPECT_TRUE(composer->reasoningShown());
    EXPECT_EQ(composer->reasoningLabel(), QStringLiteral("Ultra"));
    // The spaces around the name must be trimmed before it is saved. The new model does not take
    // ultra, so the effort moves to xHigh in the same change.
    awaitTask(composer->changeModel(QStringLiteral(" gpt-5.4 ")));
    EXPECT_EQ(session->settings().model, QStringLiteral("gpt-5.4"));
    EXPECT_EQ(session->settings().reasoningEffort, AgentReasoningEffort::xHigh) << "ultra refits to xHigh";
    awaitTask(composer->changeModel(QStringLiteral("llama3")));
    EXPECT_EQ(session->settings().reasoningEffort, AgentReasoningEffort::xHigh) << "no efforts: the stored one stays";
    EXPECT_FALSE(composer->reasoningShown());

    awaitTask(composer->changeModel(QStringLiteral("gpt-5.4")));
    // The argument is a position among the model's efforts, and position 1 is medium. The change
    // is saved later, hence the wait.
    composer->requestReasoningEffort(1);
    EXPECT_TRUE(spinUntil([&] { return session->settings().reasoningEffort == AgentReasoningEffort::medium; }));
    EXPECT_EQ(composer->reasoningIndex(), 1);
    // The level is the position as a share of the range: position 1 with 3 as the last one gives
    // 1/3.
    EXPECT_DOUBLE_EQ(composer->effortLevel(), 1.0 / 3);
}

// The keys reach the composer before a real editor; composing is read from its preedit.
class AgentComposerKeysTest : public AgentComposerTest {
protected:
    void SetUp() override
    {
        AgentComposerTest::SetUp();
        QQmlComponent component(&engine);
        // The QML is given inline, so it needs no file and can be created at once; a failed
        // creation leaves the editor null and stops the set-up.
        component.setData("import QtQuick\nTextEdit { width: 200; height: 40 }", QUrl());
        editor.reset(qobject_cast<QQuickItem *>(component.create()));
        ASSERT_TRUE(editor);
    }
    // Sends the pair of events Qt delivers for a key an editor may claim: first the shortcut
    // override, then the press. They go straight to the editor, so no window or focus is needed.
    // The result tells whether the press was accepted.
    bool press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QKeyEvent override(QEvent::ShortcutOverride, key, modifiers);
        QCoreApplication::sendEvent(editor.get(), &override);
        QKeyEvent event(QEvent::KeyPress, key, modifiers, key == Qt::Key_Return ? QStringLiteral("\r") : QString());
        QCoreApplication::sendEvent(editor.get(), &event);
        return event.isAccepted();
    }

    // Declared before the editor, so the editor is destroyed while its engine still exists.
    QQmlEngine engine;
    std::unique_ptr<QQuickItem> editor;
};

TEST_F(AgentComposerKeysTest, ComposingEnterShiftEnterEscapeAndPaste)
{
    model.script(ModelAnswers::kChatPath, {ModelAnswers::text("好的")});
    makeComposer();
    composer->attachEditor(editor.get());
    OrvexTextEditingController *text = composer->textController();
    int unfocused = 0;
    QObject::connect(composer.get(), &AgentComposerController::unfocusInputRequested, [&] { ++unfocused; });

    press(Qt::Key_Escape);
    EXPECT_EQ(unfocused, 1) << "Escape in an empty composer drops the focus";

    text->setText(QStringLiteral("第一行第二行"));
    // Selects the second 第, at position 3. Shift+Enter replaces it with a line break, which leaves
    // the caret at 4, just after the break.
    text->setSelection(3, 4);
    press(Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(text->text(), QStringLiteral("第一行\n二行"));
    EXPECT_EQ(text->selectionStart(), 4);
    press(Qt::Key_Escape);
    EXPECT_EQ(unfocused, 1) << "Escape with text is the field's";

    QInputMethodEvent preedit(QStringLiteral("ni"), {});
    QCoreApplication::sendEvent(editor.get(), &preedit);
    ASSERT_EQ(editor->property("preeditText").toString(), QStringLiteral("ni"));
    press(Qt::Key_Return);
    EXPECT_TRUE(session->messages().isEmpty()) << "Enter while composing does not send";
    // An event with no preedit and an empty commit ends the composition without adding text, so
    // later keys count as ordinary ones.
    QInputMethodEvent commit;
    commit.setCommitString(QString());
    QCoreApplication::sendEvent(editor.get(), &commit);

    // The two clipboards hold different texts on purpose: 系统 in the editor would mean that it had
    // pasted for itself.
    clipboard->content.text = QStringLiteral("！");
    QGuiApplication::clipboard()->setText(QStringLiteral("系统"));
    press(Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(spinUntil([&] { return clipboard->reads == 1; }));
    EXPECT_EQ(text->text(), QStringLiteral("第一行\n！二行"));
    // Control and Meta must both paste. The caret moved from 4 to 5 with the first paste, so the
    // second mark follows the first.
    press(Qt::Key_V, Qt::MetaModifier);
    EXPECT_TRUE(spinUntil([&] { return clipboard->reads == 2; }));
    EXPECT_EQ(text->text(), QStringLiteral("第一行\n！！二行"));
    EXPECT_FALSE(editor->property("text").toString().contains(QStringLiteral("系统"))) << "the editor's own paste never ran";

    press(Qt::Key_Return);
    // Both conditions are needed: before the turn starts the session is not running either, so
    // that alone would end the wait too early.
    ASSERT_TRUE(spinUntil([&] { return !session->messages().isEmpty() && !session->isRunning(); }));
    EXPECT_EQ(session->messages().first().content, QStringLiteral("第一行\n！！二行"));
}

TEST_F(AgentComposerTest, ExpandsAndCollapsesByItsRules)
{
    makeComposer();
    EXPECT_FALSE(composer->expanded());
    composer->focusChanged(true);
    EXPECT_TRUE(composer->expanded());
    EXPECT_TRUE(composer->releasesFocusOnOutsideTap());
    composer->popoverChanged(true);
    EXPECT_FALSE(composer->releasesFocusOnOutsideTap()) << "a menu is open";
    // The focus moves away when a menu opens, so this loss must not collapse the composer under
    // the menu.
    composer->focusChanged(false);
    EXPECT_TRUE(composer->expanded()) << "kept while a menu is open";
    int refocused = 0;
    QObject::connect(composer.get(), &AgentComposerController::focusInputRequested, [&] { ++refocused; });
    composer->popoverChanged(false);
    // One more closing than openings: the count goes 1, 0 and stays 0, while each call still asks
    // for the focus.
    composer->popoverChanged(false);
    EXPECT_EQ(composer->openPopovers(), 0) << "never below 0";
    EXPECT_EQ(refocused, 2) << "closing a menu gives the input the focus back";
    composer->focusChanged(false);
    EXPECT_FALSE(composer->expanded());

    // Two spaces are a text change, so typingResize is set, but they do not count as content.
    composer->textController()->setText(QStringLiteral("  "));
    EXPECT_FALSE(composer->expanded()) << "blank text does not expand";
    EXPECT_TRUE(composer->typingResize());
    composer->textController()->setText(QStringLiteral("写"));
    EXPECT_TRUE(composer->expanded());
    composer->focusChanged(false);
    EXPECT_TRUE(composer->expanded()) << "content keeps it open";
    composer->textController()->clear();
    // Emptying the text is followed by a loss of focus, the point at which the collapse rule is
    // applied again.
    composer->focusChanged(false);
    EXPECT_FALSE(composer->expanded());
    // Opens the composer with neither focus nor content, and as this is no typing, typingResize is
    // reset.
    composer->expand();
    EXPECT_TRUE(composer->expanded());
    EXPECT_FALSE(composer->typingResize());
}

} // namespace
