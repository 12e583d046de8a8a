/*
 * Draws the composer in a shown window and saves a picture of each view, once per theme. The
 * fixture builds the chain from session to controller to QML scene and gives modals an overlay
 * inside that scene. The test then drives the controller directly, or invokes QML methods by name,
 * and waits for the resulting state before each picture. One fixture serves both themes, so a
 * round must undo what the last one left behind: modals, attachments, text and listening. Besides
 * the pictures, it checks texts, sizes and modal counts along the way.
 */
#include "agent/session/session_test_support.h"

#include "agent/panel/agent_composer_controller.h"
#include "fixtures/http/loopback_http_server.h"
#include "support/quick_item_search.h"
#include "support/screenshot_support.h"
#include "support/test_files.h"
#include "ui/modal/orvex_modal_host.h"
#include "ui/theme/orvex_theme.h"
#include "ui/theme/orvex_theme_controller.h"

#include <QBuffer>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

// The composer in a real window under Xvfb, light and dark, over a real board session
// on the fake model service: collapsed, expanded with attachment chips, the model
// menu, the reasoning popover at Ultra, the settings dialog (Responses) and listening.
// Pictures go to build/screenshots as agent-composer-<view>-<light|dark>.png.
namespace {

// The composer hangs from the bottom edge with its implicit height, so it grows upwards. The
// overlay is declared after it and therefore paints over it, which modals need. The root has no
// size of its own; the fixture sets one.
const char *const kComposerScene = R"(
import QtQuick
import OrvexDeck

Rectangle {
    id: scene
    property alias composer: composer
    property alias overlay: overlay
    color: OrvexTheme.palette.canvas
    AgentComposer {
        id: composer
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: implicitHeight
    }
    Item {
        id: overlay
        anchors.fill: parent
    }
}
)";

// Listens until stopped; the test reports levels and words through the callbacks.
struct ListeningRecognizer : SpeechRecognizer {
    QCoro::Task<bool> initialize() override { co_return true; }
    QCoro::Task<QStringList> localeIds() override { co_return QStringList{QStringLiteral("zh_CN")}; }
    QCoro::Task<std::optional<QString>> systemLocaleId() override { co_return std::nullopt; }
    // Stores the callbacks where the test can reach them and finishes at once, so starting to
    // listen does not block the test. The pointer must be set before this runs; the factory in the
    // fixture does that.
    QCoro::Task<> listen(SpeechListenOptions, SpeechListenCallbacks given) override
    {
        *callbacks = std::move(given);
        co_return;
    }
    QCoro::Task<> stop() override { co_return; }
    std::shared_ptr<SpeechListenCallbacks> callbacks;
};

// Owns the whole chain from the session to the scene. Members are destroyed in reverse order of
// declaration, so the scene goes before the engine and window, and the controller before the
// session it points to.
class AgentComposerScreenshots : public ::testing::Test, public AgentSessionTestBase {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(scratch.isValid());
        // These settings decide what later views show: the model offers Ultra, so the popover can
        // name it, and Responses together with file search brings up the vector store field in the
        // dialog.
        settings.model = QStringLiteral("claude-sonnet-4");
        settings.reasoningEffort = AgentReasoningEffort::ultra;
        settings.protocol = AgentApiProtocol::openAiResponses;
        settings.providerTools = {AgentProviderTool::webSearch, AgentProviderTool::fileSearch};
        settings.fileSearchVectorStoreIds = {QStringLiteral("vs_robot_docs")};
        auto flash = [](QList<AgentBuildArtifact>) -> QCoro::Task<QString> { co_return QString(); };
        session = makeBoardTestSession(service.baseUrl(), scratch.path(), flash, options());

        AgentComposerServices services;
        services.reader = std::make_shared<AgentAttachmentReader>();
        // Each recognizer made here shares the one callbacks object in voice, so the test always
        // speaks to the latest one that listened, in the second theme too.
        services.makeSpeechRecognizer = [this] {
            auto recognizer = std::make_unique<ListeningRecognizer>();
            recognizer->callbacks = voice;
            return recognizer;
        };
        composer = std::make_unique<AgentComposerController>(session.get(), services);

        window.resize(640, 560);
        engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&engine);
        // The address need not exist: the source is given inline, and the URL serves for error
        // messages and for resolving relative names.
        component.setData(kComposerScene, QUrl(QStringLiteral("qrc:/tests/AgentComposerScene.qml")));
        scene.reset(qobject_cast<QQuickItem *>(component.create()));
        ASSERT_TRUE(scene) << component.errorString().toStdString();
        // This sets the visual parent only. Ownership stays with the unique pointer, which is why
        // the scene can be destroyed ahead of the window.
        scene->setParentItem(window.contentItem());
        // Without a size the anchored composer would have no width to lay itself out in.
        scene->setSize(window.size());
        scene->property("composer").value<QQuickItem *>()->setProperty("controller", QVariant::fromValue(composer.get()));
        OrvexModalHost::instance()->setOverlay(scene->property("overlay").value<QQuickItem *>());
        window.show();
        // The pictures are grabbed from the window, so it has to be on screen before the first
        // one.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    // Takes things down from the outside in. Modals close while their overlay is still set, the
    // scene goes before the controller it is bound to, and the controller before its session is
    // disposed. The theme controller is shared by the process, so its mode is put back for tests
    // that run later.
    void TearDown() override
    {
        closeModals();
        OrvexModalHost::instance()->setOverlay(nullptr);
        QCoro::waitFor(OrvexThemeController::instance()->set(OrvexThemeController::Mode::System));
        scene.reset();
        composer.reset();
        session->dispose();
    }

    void theme(OrvexThemeController::Mode mode)
    {
        QCoro::waitFor(OrvexThemeController::instance()->set(mode));
        // A picture taken during the transition would mix colours of both themes.
        ASSERT_TRUE(spinUntil([] { return !OrvexTheme::instance()->transitioning(); }));
    }

    // Waits for animations to settle, then grabs, saves and checks the window. A blank or
    // single-coloured picture fails the colour count, but as an expectation, so the remaining
    // views are still taken.
    void shoot(const QString &view, const QString &themeName)
    {
        QTest::qWait(700);
        const QImage picture = window.grabWindow();
        ASSERT_FALSE(picture.isNull());
        picture.save(screenshotPath(QStringLiteral("agent-composer-") + view + u'-' + themeName));
        EXPECT_GT(distinctColours(picture, 5), 4) << view.toStdString() << " is drawn";
    }

    QQuickItem *named(const QString &name) const { return findItem(scene.get(), name); }

    // Dismisses the top route and waits until none is left, so it suits at most one open modal.
    // With none open it succeeds at once, which lets TearDown call it unconditionally.
    void closeModals()
    {
        if (OrvexModalRoute *route = OrvexModalHost::instance()->topRoute())
            route->dismiss();
        EXPECT_TRUE(spinUntil([] { return OrvexModalHost::instance()->count() == 0; }));
    }

    LoopbackHttpServer service;
    QTemporaryDir files;
    std::shared_ptr<SpeechListenCallbacks> voice = std::make_shared<SpeechListenCallbacks>();
    std::unique_ptr<AgentChatSession> session;
    std::unique_ptr<AgentComposerController> composer;
    QQuickWindow window;
    QQmlEngine engine;
    std::unique_ptr<QQuickItem> scene;
};

// Makes a PNG in memory whose hue runs once round the circle from left to right: column 0 has hue
// 0 and column 119 has 357. The chip's thumbnail thus has real, varied colours to show.
QByteArray picturePng()
{
    QImage image(120, 80, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixelColor(x, y, QColor::fromHsv((x * 3) % 360, 160, 230));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

TEST_F(AgentComposerScreenshots, EveryViewInLightAndDark)
{
    const QString picture = files.filePath(QStringLiteral("接线图.png"));
    const QString notes = files.filePath(QStringLiteral("talker_node.py"));
    writeTestFile(picture, picturePng());
    writeTestFile(notes, QByteArray("import rclpy\n").repeated(40));
    // Dropping both files before the loop proves they are accepted, so a failure here is not
    // mistaken for a drawing problem.
    awaitTask(composer->dropFiles({QUrl::fromLocalFile(picture), QUrl::fromLocalFile(notes)}));
    ASSERT_EQ(composer->attachments().size(), 2);
    const QList<AgentAttachment> pending = composer->attachments();

    for (const auto &[mode, name] : {std::pair{OrvexThemeController::Mode::Light, QStringLiteral("light")},
                                     std::pair{OrvexThemeController::Mode::Dark, QStringLiteral("dark")}}) {
        theme(mode);
        SCOPED_TRACE(name.toStdString());

        // Brings the composer back to its collapsed state. The first round has the two dropped
        // files to remove; the second also has the words of the voice view to clear.
        for (const AgentAttachment &attachment : composer->attachments())
            composer->removeAttachment(attachment.id);
        composer->textController()->clear();
        composer->focusChanged(false);
        ASSERT_FALSE(composer->expanded());
        shoot(QStringLiteral("collapsed"), name);
        QQuickItem *prompt = named(QStringLiteral("agent-composer-prompt"));
        ASSERT_NE(prompt, nullptr);
        EXPECT_EQ(prompt->property("text").toString(), QStringLiteral("输入任务"));

        awaitTask(composer->dropFiles({QUrl::fromLocalFile(picture), QUrl::fromLocalFile(notes)}));
        composer->expand();
        composer->textController()->setText(QStringLiteral("根据接线图检查 talker 节点的引脚配置"));
        ASSERT_TRUE(composer->expanded());
        QQuickItem *surface = named(QStringLiteral("agent-composer-surface"));
        ASSERT_NE(surface, nullptr);
        // The text fits on one line, so the surface settles at 68 + 48 = 116. The height may still
        // be changing when the text is set, hence the wait.
        EXPECT_TRUE(spinUntil([&] { return surface->height() == 116; })) << surface->height();
        EXPECT_NE(named(QStringLiteral("agent-attachment-") + composer->attachments().first().id), nullptr);
        shoot(QStringLiteral("expanded-chips"), name);

        QQuickItem *modelMenu = named(QStringLiteral("agent-model-menu"));
        ASSERT_NE(modelMenu, nullptr);
        // The menu opens through its QML function, looked up by name at run time, so renaming it
        // there would show up only as the wait below running out.
        QMetaObject::invokeMethod(modelMenu, "openMenu");
        ASSERT_TRUE(spinUntil([] { return OrvexModalHost::instance()->count() == 1; }));
        // The controller keeps its own count of open popovers, and it has to return to zero when
        // the modal is dismissed from outside.
        EXPECT_EQ(composer->openPopovers(), 1);
        shoot(QStringLiteral("model-menu"), name);
        closeModals();
        EXPECT_EQ(composer->openPopovers(), 0);

        QQuickItem *reasoning = named(QStringLiteral("agent-reasoning-menu"));
        ASSERT_NE(reasoning, nullptr);
        QMetaObject::invokeMethod(reasoning, "showPicker");
        ASSERT_TRUE(spinUntil([] { return OrvexModalHost::instance()->count() == 1; }));
        // Searched from the modal's own view, so an item of the same name elsewhere in the scene
        // cannot match.
        QQuickItem *current = findItem(OrvexModalHost::instance()->topView(), QStringLiteral("agent-reasoning-current-value"));
        ASSERT_NE(current, nullptr);
        EXPECT_EQ(current->property("text").toString(), QStringLiteral("Ultra"));
        QTest::qWait(1200); // the top level's effect reveals
        shoot(QStringLiteral("reasoning-ultra"), name);
        closeModals();

        composer->requestSettings();
        ASSERT_TRUE(spinUntil([] { return OrvexModalHost::instance()->count() == 1; }));
        // The pointer is good only until the modal is closed, so the lookup comes first.
        QQuickItem *dialog = OrvexModalHost::instance()->topView();
        EXPECT_NE(findItem(dialog, QStringLiteral("agent-settings-vector-stores")), nullptr)
            << "Responses with file search shows the vector store field";
        shoot(QStringLiteral("settings-responses"), name);
        closeModals();

        // The voice view starts without chips and with a short typed text, to show that spoken
        // words are added to it.
        for (const AgentAttachment &attachment : composer->attachments())
            composer->removeAttachment(attachment.id);
        composer->textController()->setText(QStringLiteral("打开"));
        awaitTask(composer->toggleVoice());
        ASSERT_TRUE(composer->listening());
        // Starting to listen has filled the callbacks, so this must follow the toggle. The words
        // are joined to the typed text with a space.
        voice->onResult(SpeechRecognitionResult{QStringLiteral("设置页面"), false});
        for (double level : {4.0, 8.0, 6.0})
            voice->onSoundLevel(level);
        EXPECT_EQ(composer->textController()->text(), QStringLiteral("打开 设置页面"));
        // The composer holds text and is connected, yet the button offers to stop recording:
        // listening outranks both.
        EXPECT_EQ(composer->actionTooltip(), QStringLiteral("停止录音"));
        shoot(QStringLiteral("listening"), name);
        // The second toggle ends listening. Without it, the toggle in the next round would stop
        // instead of start.
        awaitTask(composer->toggleVoice());
    }
}

} // namespace
