/*
 * Draws the timeline's components in a window and saves a picture of each scene in both themes.
 * The fixture loads one QML scene with two areas, a column for components built from text and a
 * full timeline, and shows one of them at a time. A test sets the theme, fills an area through
 * place() or showTimeline(), waits for the items it needs, opens some of them and calls shoot().
 * Pictures are not compared with a reference; the checks are that the items appear and that the
 * image holds enough colours. The theme controller is shared by the process, so the fixture sets
 * its mode back after each test.
 */
#include "fixtures/http/loopback_http_server.h"
#include "support/coro_test_support.h"
#include "support/quick_item_search.h"
#include "support/screenshot_support.h"

#include "agent/timeline/agent_chat_message.h"
#include "ui/strands/orvex_strands.h"
#include "ui/theme/orvex_theme.h"
#include "ui/theme/orvex_theme_controller.h"

#include <QBuffer>
#include <QDateTime>
#include <QImage>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

// The timeline's views in a real window under Xvfb, light and dark: tool cards in each
// status, an open work-process card with a read group, a code block, a table, a
// two-image gallery (pictures from the loopback server), web results, and the strands
// at rest, working and listening; a compaction under way. Pictures go to
// build/screenshots as agent-timeline-<view>-<light|dark>.png, the compaction note as
// agent-panel-compaction-note-<light|dark>.png like the panel's other views.
namespace {

using Json = AgentChatMessage::Json;

// Builds one message as the map that the model's showMessages takes. An empty tool name or call id
// is left unset, so the message does not carry a blank one.
QVariantMap value(const QString &id, AgentMessageRole role, int second, const QString &content,
                  const QString &toolName = {}, std::optional<AgentToolStatus> status = {}, const Json &arguments = Json::object(),
                  const QString &callId = {})
{
    AgentChatMessage m;
    m.id = id;
    m.role = role;
    m.content = content;
    // A minute before now: a running run's timer reads as it would on screen.
    static const qint64 base = QDateTime::currentSecsSinceEpoch() - 60;
    // The origin is static, so it is read once and all scenes share it. An offset above 60 lies
    // ahead of the moment it was read. Being 64-bit, it also keeps the microsecond product from
    // overflowing.
    m.createdAt = AgentDateTime::fromMicrosecondsSinceEpoch((base + second) * 1'000'000);
    if (!toolName.isEmpty())
        m.toolName = toolName;
    m.toolStatus = status;
    m.toolArguments = arguments;
    if (!callId.isEmpty())
        m.toolCallId = callId;
    return agentChatMessageValue(m);
}

// Blends two colours along the diagonal and returns the picture as PNG bytes. The share t is 0 at
// the top left, 260 / 520 = 0.5 at (160, 100) and 518 / 520 at the last pixel, so the second
// colour is almost reached there.
QByteArray pngOf(const QColor &from, const QColor &to)
{
    QImage image(320, 200, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const double t = double(x + y) / (image.width() + image.height());
            image.setPixelColor(x, y, QColor::fromRgbF(from.redF() + (to.redF() - from.redF()) * t,
                                                       from.greenF() + (to.greenF() - from.greenF()) * t,
                                                       from.blueF() + (to.blueF() - from.blueF()) * t));
        }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The two aliases let C++ reach the column and the timeline through property() on the root. Both
// occupy the same window area, which is why the timeline starts hidden.
const char *const kScene = R"(
import QtQuick
import OrvexDeck

Rectangle {
    id: scene
    property alias timeline: timeline
    property alias column: column
    color: OrvexTheme.palette.canvas
    Column {
        id: column
        x: 24
        y: 24
        width: 720
        spacing: 10
    }
    AgentTimeline {
        id: timeline
        visible: false
        anchors.fill: parent
    }
}
)";

class AgentTimelineScreenshots : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed assertion in SetUp keeps the test body from running, so no picture is taken
        // without the shader.
        ASSERT_TRUE(QCoro::waitFor(OrvexStrandsEngine::instance()->precache())) << "the strands shader loads";
        window_.resize(780, 720);
        engine_.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&engine_);
        // The QML comes from a string, so the URL is made up; the engine uses it to resolve
        // relative references and to name the source in errors.
        component.setData(kScene, QUrl(QStringLiteral("qrc:/tests/AgentTimelineScene.qml")));
        scene_.reset(qobject_cast<QQuickItem *>(component.create()));
        ASSERT_TRUE(scene_) << component.errorString().toStdString();
        // The parent item makes the scene appear in the window, while scene_ keeps the ownership.
        scene_->setParentItem(window_.contentItem());
        scene_->setSize(window_.size());
        window_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
    }
    void TearDown() override
    {
        QCoro::waitFor(OrvexThemeController::instance()->set(OrvexThemeController::Mode::System));
    }

    // Builds QML into the column (an empty text clears it).
    QQuickItem *place(const QString &qml, const QVariantMap &properties = {})
    {
        QQuickItem *column = scene_->property("column").value<QQuickItem *>();
        for (QQuickItem *child : column->childItems())
            child->deleteLater();
        QCoreApplication::processEvents();
        scene_->property("timeline").value<QQuickItem *>()->setVisible(false);
        column->setVisible(true);
        if (qml.isEmpty())
            return nullptr;
        QQmlComponent component(&engine_);
        component.setData(("import QtQuick\nimport OrvexDeck\n" + qml).toUtf8(), QUrl(QStringLiteral("qrc:/tests/Placed.qml")));
        // The values are set during creation, so bindings in the text see them from the start and
        // not the defaults of their types.
        QObject *made = component.createWithInitialProperties(properties, engine_.rootContext());
        auto *item = qobject_cast<QQuickItem *>(made);
        // ASSERT_TRUE needs a function that returns void, so the failure is recorded here and the
        // null is returned by hand below.
        EXPECT_TRUE(item) << component.errorString().toStdString();
        if (!item)
            return nullptr;
        // Two parents are needed: the QObject parent owns the item, and the parent item makes it
        // appear in the column.
        item->setParent(column);
        item->setParentItem(column);
        return item;
    }

    QQuickItem *showTimeline(const QVariantList &messages, bool running, const QString &pending = {},
                             const QString &prompt = {})
    {
        // Clearing through place() also hides the timeline and shows the column, so the two
        // visibility calls have to come after it.
        place(QString());
        scene_->property("column").value<QQuickItem *>()->setVisible(false);
        auto *timeline = scene_->property("timeline").value<QQuickItem *>();
        timeline->setVisible(true);
        // The method is found by name at run time, so its name and argument types have to match
        // the model's declaration; the compiler does not check them. pending is the call id of the
        // tool that waits, call-2 in the tool card scene, and prompt is the question shown for it.
        QObject *model = timeline->property("model").value<QObject *>();
        QMetaObject::invokeMethod(model, "showMessages", Q_ARG(QVariantList, messages), Q_ARG(bool, running),
                                  Q_ARG(QString, pending), Q_ARG(QString, prompt));
        return timeline;
    }

    void shoot(const QString &view, const QString &theme, const QString &prefix = QStringLiteral("agent-timeline-"))
    {
        // Callers change a property and then rely on this pause for layout and animations to
        // settle before the grab.
        QTest::qWait(700);
        const QImage picture = window_.grabWindow();
        // An assertion in a helper returns from the helper only, so the test still goes on to its
        // next view.
        ASSERT_FALSE(picture.isNull());
        picture.save(screenshotPath(prefix + view + u'-' + theme));
        EXPECT_GT(distinctColours(picture, 5), 8) << view.toStdString() << " is drawn";
    }

    // Members are destroyed in reverse order: the scene goes first, then the engine that created
    // it, then the window it was shown in.
    QQuickWindow window_;
    QQmlEngine engine_;
    std::unique_ptr<QQuickItem> scene_;
};

TEST_F(AgentTimelineScreenshots, EveryViewInLightAndDark)
{
    LoopbackHttpServer pictures;
    for (const auto &[path, from, to] : {std::tuple{"/sunset.png", QColor("#f97316"), QColor("#7c3aed")},
                                         std::tuple{"/harbour.png", QColor("#0ea5e9"), QColor("#16a34a")}}) {
        LoopbackHttpServer::Response response;
        response.body = pngOf(from, to);
        response.contentType = "image/png";
        pictures.route(QString::fromUtf8(path), response);
    }
    // The tool's content is this JSON as text. The addresses are asked from the running server, so
    // they match the routes set above.
    const Json generated{{"data", Json::array({Json{{"url", pictures.url("/sunset.png").toString().toStdString()},
                                                    {"title", "Sunset over the bay.png"}},
                                               Json{{"url", pictures.url("/harbour.png").toString().toStdString()},
                                                    {"title", "Harbour at dawn.png"}}})}};
    // The last entry has a title but no address, and the second names its source, so the list
    // covers complete and incomplete results.
    const Json results{{"results", Json::array({Json{{"title", "Qt Quick: the Markdown text format"},
                                                     {"url", "https://doc.qt.io/qt-6/qml-qtquick-text.html"},
                                                     {"source", "doc.qt.io"}},
                                                Json{{"title", "cmark-gfm: GitHub's fork of cmark"},
                                                     {"url", "https://github.com/github/cmark-gfm"}, {"source", "github.com"}},
                                                Json{{"title", "A result without an address"}}})}};
    const QString reply = QStringLiteral(
        "Here is the plan:\n\n| Step | Tool | Time |\n|:--|:--|--:|\n| Read the config | `Read` | 2 s |\n"
        "| Patch the launch file | **Edit** | 5 s |\n| Build | `colcon` | 1 分 05 秒 |\n\n"
        "```python\nimport rclpy\nfrom rclpy.node import Node\n\nclass Talker(Node):\n    def __init__(self):\n"
        "        super().__init__('talker')  # a very long comment that scrolls sideways instead of wrapping inside the card\n```\n");

    for (const auto mode : {OrvexThemeController::Mode::Light, OrvexThemeController::Mode::Dark}) {
        const QString theme = OrvexThemeController::modeName(mode);
        SCOPED_TRACE(theme.toStdString());
        QCoro::waitFor(OrvexThemeController::instance()->set(mode));
        // The colours may still be changing after set() has finished, and a picture taken then
        // would show a mix of the two themes.
        ASSERT_TRUE(spinUntil([] { return !OrvexTheme::instance()->transitioning(); }));

        // Tool cards: running, waiting (with the confirmation row), done (opened), failed.
        showTimeline({value("u", AgentMessageRole::user, 0, QStringLiteral("把固件烧录到开发板")),
                      value("t1", AgentMessageRole::tool, 1, QString(), QStringLiteral("run_command"), AgentToolStatus::running,
                            Json{{"command", "colcon build --packages-select talker"}}),
                      value("t2", AgentMessageRole::tool, 2, QString(), QStringLiteral("flash"), AgentToolStatus::awaitingApproval,
                            Json{{"path", "build/firmware.bin"}}, QStringLiteral("call-2")),
                      value("t3", AgentMessageRole::tool, 3, QStringLiteral("total 8\ndrwxr-xr-x 2 pi pi 4096 ros2_ws"),
                            QStringLiteral("list_directory"), AgentToolStatus::completed, Json{{"path", "/home/pi"}}),
                      value("t4", AgentMessageRole::tool, 4, QStringLiteral("No such file or directory"),
                            QStringLiteral("read_file"), AgentToolStatus::failed, Json{{"path", "/home/pi/missing.py"}})},
                     true, QStringLiteral("call-2"), QStringLiteral("将固件烧录到开发板？烧录期间请勿断开 USB。"));
        // Items appear some time after the messages are set, so the search is repeated and its
        // result kept for use below. The turn is running here, and the card is looked for without
        // opening its run; the finished runs further down are opened first.
        QQuickItem *done = nullptr;
        ASSERT_TRUE(spinUntil([&] { return (done = findItem(scene_.get(), QStringLiteral("agent-tool-card-t3"))); }));
        done->setProperty("expanded", true);
        shoot(QStringLiteral("tool-cards"), theme);

        // A finished work-process card, opened, with a read group opened.
        showTimeline({value("u", AgentMessageRole::user, 0, QStringLiteral("看看 launch 文件")),
                      value("r1", AgentMessageRole::reasoning, 1, QStringLiteral("**Reading the launch files**\n\nthen **Checking the node names**")),
                      value("f1", AgentMessageRole::tool, 3, QStringLiteral("<launch/>"), QStringLiteral("Read"),
                            AgentToolStatus::completed, Json{{"file_path", "/home/pi/ros2_ws/src/talker/launch/a.launch.py"}}),
                      value("f2", AgentMessageRole::tool, 4, QStringLiteral("<launch/>"), QStringLiteral("read_file"),
                            AgentToolStatus::completed, Json{{"path", "/home/pi/ros2_ws/src/talker/launch/b.launch.py"}}),
                      value("e1", AgentMessageRole::tool, 6, QStringLiteral("ok"), QStringLiteral("edit_file"),
                            AgentToolStatus::completed, Json{{"path", "/home/pi/ros2_ws/src/talker/setup.py"}}),
                      value("a", AgentMessageRole::assistant, 71, QStringLiteral("两个 launch 文件都已检查，`setup.py` 已更新。"))},
                     false);
        // The card is named after the run's first message, r1. With the prompt at 0 and the reply
        // at 71, the run spans 71 seconds, or 1 minute 11.
        QQuickItem *card = nullptr;
        ASSERT_TRUE(spinUntil([&] { return (card = findItem(scene_.get(), QStringLiteral("agent-work-process-r1"))); }));
        card->setProperty("expanded", true);
        // The group is searched inside the card and only after the card is opened. f1 and f2 are
        // neighbouring reads and fold into it, while the edit e1 stays a step of its own.
        QQuickItem *group = nullptr;
        ASSERT_TRUE(spinUntil([&] { return (group = findItem(card, QStringLiteral("agent-read-group"))); }));
        group->setProperty("expanded", true);
        shoot(QStringLiteral("work-process"), theme);

        // A reply with a table and a code block.
        showTimeline({value("u", AgentMessageRole::user, 0, QStringLiteral("写一个 talker 节点")),
                      value("a", AgentMessageRole::assistant, 3, reply)}, false);
        ASSERT_TRUE(spinUntil([&] { return findItem(scene_.get(), QStringLiteral("agent-markdown-table")) != nullptr; }));
        shoot(QStringLiteral("table"), theme);
        // The code is passed as a property value and not written into the QML text, so its quotes
        // and line breaks need no escaping.
        place(QStringLiteral("AgentCodeBlock { property string codeText; width: 720; label: \"PYTHON\"; code: codeText }"),
              {{QStringLiteral("codeText"), QStringLiteral("import rclpy\nfrom rclpy.node import Node\n\n"
                                                            "def main():\n    rclpy.init()\n    node = Node('talker')  "
                                                            "# a line long enough to scroll sideways inside the card rather than wrap\n"
                                                            "    rclpy.spin(node)\n")}});
        shoot(QStringLiteral("code-block"), theme);

        // Two generated pictures from the loopback server, and web results.
        showTimeline({value("u", AgentMessageRole::user, 0, QStringLiteral("画两张海湾的图")),
                      value("img", AgentMessageRole::tool, 5, QString::fromStdString(generated.dump()),
                            QStringLiteral("ImageGeneration"), AgentToolStatus::completed)},
                     false);
        // The size is tested first, because the two indexes are valid only when both tiles exist.
        // The wait has its own limit since the pictures arrive over HTTP.
        ASSERT_TRUE(spinUntil([&] {
            const auto tiles = itemsNamed(scene_.get(), QStringLiteral("agent-provider-image-picture"));
            return tiles.size() == 2 && tiles[0]->property("hasImage").toBool() && tiles[1]->property("hasImage").toBool();
        }, 10000)) << "both pictures arrive from the loopback server";
        shoot(QStringLiteral("gallery"), theme);

        showTimeline({value("u", AgentMessageRole::user, 0, QStringLiteral("查一下 Markdown 渲染")),
                      value("w", AgentMessageRole::tool, 2, QString::fromStdString(results.dump()), QStringLiteral("WebSearch"),
                            AgentToolStatus::completed, Json{{"query", "qt quick markdown"}})},
                     false);
        // The search is a process step, so its card sits inside a run that is also named after w.
        // The run is opened first, then the card within it.
        QQuickItem *searchRun = nullptr;
        ASSERT_TRUE(spinUntil([&] { return (searchRun = findItem(scene_.get(), QStringLiteral("agent-work-process-w"))); }));
        searchRun->setProperty("expanded", true);
        QQuickItem *search = nullptr;
        ASSERT_TRUE(spinUntil([&] { return (search = findItem(scene_.get(), QStringLiteral("agent-tool-card-w"))); }));
        search->setProperty("expanded", true);
        shoot(QStringLiteral("web-results"), theme);

        // The strands: at rest, working, listening.
        const QString strands = QStringLiteral(
            "Row { property bool working; property bool listen; property real voice; spacing: 24; "
            "AgentActivityStrands { width: 168; height: 168; active: working } "
            "AgentVoiceReactiveStrands { width: 300; height: 150; sizeFactor: 1.5; spread: 22; listening: listen; level: voice } }");
        // One QML text serves all three states; the row's properties carry the given values to
        // both strands items.
        place(strands, {{QStringLiteral("working"), false}, {QStringLiteral("listen"), false}, {QStringLiteral("voice"), 0.0}});
        shoot(QStringLiteral("strands-rest"), theme);
        place(strands, {{QStringLiteral("working"), true}, {QStringLiteral("listen"), false}, {QStringLiteral("voice"), 0.0}});
        // Together with the 700 ms in shoot(), the working strands run for 2.4 seconds before the
        // grab.
        QTest::qWait(1700);
        shoot(QStringLiteral("strands-working"), theme);
        QQuickItem *row = place(strands, {{QStringLiteral("working"), false}, {QStringLiteral("listen"), false},
                                          {QStringLiteral("voice"), 0.05}});
        // The second child is the voice item. It is built with listening off and a level of 0.05,
        // then switched on and left for 1.2 seconds before the level rises to 0.7, so the picture
        // shows a change of state and not a starting state.
        QQuickItem *voice = row->childItems().at(1);
        voice->setProperty("listening", true);
        QTest::qWait(1200);
        voice->setProperty("level", 0.7);
        shoot(QStringLiteral("strands-listening"), theme);
    }
}

// A compaction of the conversation's context under way, as the panel's message list
// shows it (the plan card is pictured by the root journey, over a real robot).
TEST_F(AgentTimelineScreenshots, TheCompactionNoteInLightAndDark)
{
    for (const auto mode : {OrvexThemeController::Mode::Light, OrvexThemeController::Mode::Dark}) {
        const QString theme = OrvexThemeController::modeName(mode);
        SCOPED_TRACE(theme.toStdString());
        QCoro::waitFor(OrvexThemeController::instance()->set(mode));
        ASSERT_TRUE(spinUntil([] { return !OrvexTheme::instance()->transitioning(); }));
        showTimeline({value(QStringLiteral("u"), AgentMessageRole::user, 0, QStringLiteral("继续检查日志")),
                      value(QStringLiteral("n"), AgentMessageRole::system, 1, QStringLiteral("正在压缩上下文"))},
                     true);
        // The shimmer belongs to the running compaction, so its presence shows that the notice was
        // drawn as such and not as plain text.
        ASSERT_TRUE(spinUntil([&] { return findItem(scene_.get(), QStringLiteral("agent-compaction-shimmer")) != nullptr; }));
        // The prefix replaces the default one, so the file name starts with agent-panel- and not
        // agent-timeline-.
        shoot(QStringLiteral("compaction-note"), theme, QStringLiteral("agent-panel-"));
    }
}

} // namespace
