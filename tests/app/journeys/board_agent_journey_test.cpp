#include "support/root_journey.h"
#include "support/scoped_environment.h"

#include "agent/panel/agent_composer_controller.h"
#include "agent/panel/agent_image_save_dialog.h"
#include "connected_agent_panel.h"
#include "ui/text/orvex_text_editing_controller.h"
#include "embedded/experience/agent/embedded_agent_panel_controller.h"
#include "embedded/experience/agent/embedded_agent_session_store.h"
#include "ui/theme/orvex_theme.h"
#include "ui/theme/orvex_theme_controller.h"

#include "device_tools/serial/lib_serial_device_service.h"
#include "embedded/experience/workbench/embedded_workbench_session.h"

#include "fixtures/build_service/fake_build_service.h"
#include "plugged_esp32_devkit.h"
#include "fixtures/esp_rom_loader/esp_rom_simulator.h"
#include "fixtures/http/loopback_http_server.h"
#include "fixtures/serial_pty/pty_serial_board.h"

#include <QDir>
#include <QFile>
#include <nlohmann/json.hpp>

// From the root as a person goes, signed in, with the boards catalog and the cloud build
// service on loopback: "连接新设备", the ESP32 series, the camera board, its "OrvexCode
// AI" section. The picker starts empty; a new session is prepared (the service refuses
// once, "重试" gets it) and its agent answers through the account's AI gateway; the
// section comes back with three sessions, one of them exported while the picker shows it
// busy, one deleted after the confirmation, and a session left without a message is
// gone from the list. Screenshots of each in light and dark. And with the built-in
// catalog and a local source override in the home folder instead, the section shows and
// preparing says why the override cannot be used in the cloud. And the devkit's agent
// flashes a firmware of its session into a simulated ESP32 once the user approves.
namespace {

using namespace root_journey;
using Json = nlohmann::ordered_json;

const QString kCameraBoard = QStringLiteral("orvex-esp32s3-cam");

// The shipped catalog, newer, with a source package for the board (the camera board
// unless told).
QByteArray catalogWithSourcePackage(const QString &board = kCameraBoard)
{
    QFile shipped(QStringLiteral(":/OrvexDeck/assets/embedded/catalog.json"));
    if (!shipped.open(QIODevice::ReadOnly))
        return {};
    Json catalog = Json::parse(shipped.readAll().toStdString());
    catalog["version"] = 99;
    for (Json &series : catalog["series"]) {
        for (Json &product : series["products"]) {
            if (product["id"] == board.toStdString())
                product["sourcePackages"] = Json::array({Json{{"id", "cam-demo"},
                                                              {"name", "相机示例"},
                                                              {"url", "https://packages.orvexdeck.example/cam-demo.zip"},
                                                              {"sha256", std::string(64, 'c')},
                                                              {"size", 20480},
                                                              {"toolchain", "arduino"},
                                                              {"board", "esp32:esp32:esp32s3"}}});
        }
    }
    return QByteArray::fromStdString(catalog.dump());
}

LoopbackHttpServer::Response buildAnswer(int status, const QByteArray &body, const QByteArray &type = "application/json",
                                    std::chrono::milliseconds delay = {})
{
    LoopbackHttpServer::Response response;
    response.status = status;
    response.body = body;
    response.contentType = type;
    if (delay.count() > 0) {
        response.chunkSize = std::max<int>(1, int(body.size()) - 1);
        response.chunkInterval = delay;
    }
    return response;
}

class FixedExportPath : public AgentImageSaveDialog {
public:
    explicit FixedExportPath(QString path) : path_(std::move(path)) {}
    QCoro::Task<std::optional<QString>> chooseSavePath(QString, QString, QString) override { co_return std::optional<QString>(path_); }

private:
    QString path_;
};

bool settleBoardAgentTheme(OrvexThemeController::Mode mode)
{
    QCoro::waitFor(OrvexThemeController::instance()->set(mode));
    return spinUntil([] { return !OrvexTheme::instance()->transitioning(); });
}

// The loopback peers and the environment that points the application at them, set
// before the root starts.
struct BoardAgentPeers {
    BoardAgentPeers()
    {
        catalog.route(QStringLiteral("/boards/catalog.json"), buildAnswer(200, catalogWithSourcePackage()));
        qputenv("ORVEXDECK_EMBEDDED_CATALOG_URL", catalog.url(QStringLiteral("/boards")).toString().toUtf8());
        qputenv("ORVEXDECK_BUILD_SERVER_URL", build.baseUrl().toString().toUtf8());
    }
    ~BoardAgentPeers()
    {
        qunsetenv("ORVEXDECK_EMBEDDED_CATALOG_URL");
        qunsetenv("ORVEXDECK_BUILD_SERVER_URL");
        AgentImageSaveDialogs::setOverride(nullptr);
    }
    LoopbackHttpServer catalog;
    LoopbackHttpServer build;
};

struct BoardAgentJourney : Journey {
    void shootBoth(const QString &view)
    {
        for (const auto mode : {OrvexThemeController::Mode::Light, OrvexThemeController::Mode::Dark}) {
            ASSERT_TRUE(settleBoardAgentTheme(mode));
            shoot(QStringLiteral("board-agent-") + view + u'-' + OrvexThemeController::modeName(mode));
        }
        ASSERT_TRUE(settleBoardAgentTheme(OrvexThemeController::Mode::Light));
    }

    EmbeddedAgentPanelController *panel()
    {
        QQuickItem *view = shown(QStringLiteral("embedded-agent-panel"));
        return view ? view->property("controller").value<EmbeddedAgentPanelController *>() : nullptr;
    }

    // Signed in, "连接新设备", the ESP32 series, the board: its workbench opens.
    bool openEspBoard(const QString &product)
    {
        return signIn() && tap(QStringLiteral("my-devices-add-card")) && tap(QStringLiteral("product-series-esp32"))
               && tap(QStringLiteral("embedded-product-") + product, 30000)
               && spinUntil([&] { return shown(QStringLiteral("embedded-experience-screen")) != nullptr; }, 15000);
    }

    // The section shown afresh, as leaving it for the wizard and coming back does.
    bool reopenSection()
    {
        return tap(QStringLiteral("embedded-nav-flash")) && tap(QStringLiteral("embedded-nav-agent"))
               && waitFor(QStringLiteral("embedded-agent-session-picker")) != nullptr;
    }
};

TEST(BoardAgentJourney, TheCameraBoardsAgentSectionPreparesListsExportsAndDeletesSessions)
{
    FreshProfile profile;
    ASSERT_TRUE(profile.isValid());
    BoardAgentPeers peers;
    BoardAgentJourney app;
    ASSERT_TRUE(app.root);
    ASSERT_TRUE(app.signIn());
    ASSERT_TRUE(app.tap(QStringLiteral("my-devices-add-card")));
    ASSERT_TRUE(app.tap(QStringLiteral("product-series-esp32")));
    ASSERT_TRUE(app.tap(QStringLiteral("embedded-product-") + kCameraBoard, 30000)) << "the online catalog lists the board";
    ASSERT_TRUE(spinUntil([&] { return app.shown(QStringLiteral("embedded-experience-screen")) != nullptr; }, 15000));
    EXPECT_GE(peers.catalog.requestCount(QStringLiteral("/boards/catalog.json")), 1);

    ASSERT_TRUE(app.tap(QStringLiteral("embedded-nav-agent"))) << "a board with a source package has the agent";
    ASSERT_TRUE(app.waitFor(QStringLiteral("embedded-agent-session-picker")));
    EXPECT_EQ(app.shown(QStringLiteral("embedded-agent-history-heading")), nullptr) << "no sessions yet";
    app.shootBoth(QStringLiteral("picker-empty"));

    // The first preparation takes a while and is refused.
    peers.build.route(QStringLiteral("/v1/sessions"),
                      buildAnswer(502, "<html><body><h1>502 Bad Gateway</h1></body></html>", "text/html", std::chrono::milliseconds(6000)),
                      "POST");
    ASSERT_TRUE(app.tap(QStringLiteral("embedded-agent-new-session")));
    ASSERT_TRUE(app.waitFor(QStringLiteral("embedded-agent-preparing")));
    EXPECT_EQ(app.shown(QStringLiteral("embedded-agent-preparing-message"))->property("text").toString(),
              QStringLiteral("正在云端准备工程"));
    app.shootBoth(QStringLiteral("preparing"));
    QQuickItem *message = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (message = app.shown(QStringLiteral("embedded-agent-notice-message"))) != nullptr; }, 20000));
    EXPECT_EQ(message->property("text").toString(), QStringLiteral("云端工程准备失败：Exception: 服务返回 502"));
    app.shootBoth(QStringLiteral("failed"));
    const QList<LoopbackHttpServer::Recorded> asked = peers.build.requests();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked.first().headers.value("authorization").startsWith("Bearer token-ada")) << "ada's token";
    const Json body = Json::parse(asked.first().body.toStdString());
    EXPECT_EQ(body["productId"], kCameraBoard.toStdString());
    EXPECT_EQ(body["package"]["board"], "esp32:esp32:esp32s3");

    peers.build.route(QStringLiteral("/v1/sessions"), buildAnswer(200, "{}"), "POST");
    ASSERT_TRUE(app.tap(QStringLiteral("embedded-agent-notice-action"))) << "重试";
    ASSERT_TRUE(spinUntil([&] { return app.panel() && app.panel()->view() == EmbeddedAgentPanelController::ReadyView; }, 20000));
    const QString first = app.panel()->currentSessionId();
    EXPECT_TRUE(QFileInfo(app.panel()->workspaceRoot()).isDir()) << "the cloud mirror is open";

    // The board's agent connects and answers through the account's gateway.
    std::string failure;
    AgentPanelController *chat = connectedAgentPanel(app, failure);
    ASSERT_NE(chat, nullptr) << "the board agent connects: " << failure;
    app.shootBoth(QStringLiteral("ready"));
    const QString route = QStringLiteral("/api/ai/v1/chat/completions");
    app.service.script("POST", route, 200, gatewayStream({Json{{"content", "好的，我先看看相机例程的 setup()。"}}}, "stop"), "text/event-stream");
    chat->composer()->textController()->setText(QStringLiteral("让相机每秒拍一张照片"));
    ASSERT_TRUE(app.tap(QStringLiteral("agent-composer-send")));
    ASSERT_TRUE(spinUntil([&] {
        return !chat->running() && !chat->groups().isEmpty()
               && chat->groups().last().last().content == QStringLiteral("好的，我先看看相机例程的 setup()。");
    }, 30000)) << "the agent's reply reaches the timeline";
    EXPECT_FALSE(app.service.requestsTo(route).isEmpty());
    app.shootBoth(QStringLiteral("conversation"));

    // Two more sessions, made earlier; the section lists all three, newest first.
    EmbeddedAgentSessionStore store(kCameraBoard, AgentEmbeddedWorkspace::defaultRoot());
    awaitTask(store.create(QStringLiteral("cam-demo"), QStringLiteral("人脸识别门铃")));
    awaitTask(store.create(QStringLiteral("cam-demo"), QStringLiteral("延时摄影")));
    ASSERT_TRUE(app.reopenSection());
    ASSERT_TRUE(spinUntil([&] { return app.panel()->sessionRows().size() == 3; }));
    ASSERT_TRUE(app.waitFor(QStringLiteral("embedded-agent-session-") + first));
    app.shootBoth(QStringLiteral("picker"));

    // The first session's project lives on the service: its archive comes slowly, and
    // meanwhile its row is busy.
    QTemporaryDir downloads;
    const QString zip = downloads.filePath(QStringLiteral("会话 1.zip"));
    AgentImageSaveDialogs::setOverride(std::make_shared<FixedExportPath>(zip));
    const QByteArray archive = QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0');
    peers.build.route(QStringLiteral("/v1/sessions/") + first + QStringLiteral("/archive"),
                      buildAnswer(200, archive, "application/zip", std::chrono::milliseconds(5000)));
    ASSERT_TRUE(app.tap(QStringLiteral("embedded-agent-session-export-") + first));
    ASSERT_TRUE(spinUntil([&] { return app.panel()->exportingSessionId() == first; }));
    app.shootBoth(QStringLiteral("picker-exporting"));
    ASSERT_TRUE(spinUntil([&] { return app.panel()->exportingSessionId().isEmpty(); }, 20000));
    QFile saved(zip);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), archive);

    // Deleting asks first.
    const QString doomed = app.panel()->sessionRows().first().toMap().value(QStringLiteral("id")).toString();
    ASSERT_TRUE(app.tap(QStringLiteral("embedded-agent-session-delete-") + doomed));
    ASSERT_TRUE(app.waitFor(QStringLiteral("embedded-session-delete-confirm")));
    app.shootBoth(QStringLiteral("delete-confirm"));
    ASSERT_TRUE(app.tap(QStringLiteral("embedded-session-delete-confirm-button")));
    ASSERT_TRUE(spinUntil([&] { return app.panel()->sessionRows().size() == 2; }));
    EXPECT_TRUE(spinUntil([&] { return app.shown(QStringLiteral("embedded-agent-session-") + doomed) == nullptr; }));

    // A new session whose agent connected is left without a message: it is not kept.
    ASSERT_TRUE(app.tap(QStringLiteral("embedded-agent-new-session")));
    ASSERT_TRUE(spinUntil([&] { return app.panel() && app.panel()->view() == EmbeddedAgentPanelController::ReadyView; }, 20000));
    ASSERT_TRUE(spinUntil([&] { return app.shown(QStringLiteral("agent-empty-invitation")) != nullptr; }, 30000));
    const QString unused = app.panel()->currentSessionId();
    ASSERT_TRUE(app.reopenSection());
    ASSERT_TRUE(spinUntil([&] {
        const QList<EmbeddedAgentSession> kept = awaitTask(store.list());
        return kept.size() == 2 && std::none_of(kept.begin(), kept.end(), [&](const EmbeddedAgentSession &s) { return s.id == unused; });
    })) << "the empty session is discarded";
    EXPECT_TRUE(spinUntil([&] { return app.panel()->sessionRows().size() == 2; }));
}

// A developer's own copy of the camera board's sources under ~/.orvexdeck: the built-in
// catalog lists no source package, yet the override gives the board its section; a
// session can be started, and preparing it says the override cannot go to the cloud.
TEST(BoardAgentSourceJourney, ALocalSourceOverrideGivesTheSectionAndPreparingSaysWhyNot)
{
    FreshProfile profile;
    ASSERT_TRUE(profile.isValid());
    ScopedEnvironment environment;
    environment.set("ORVEXDECK_EMBEDDED_SOURCE_ROOT", std::nullopt);
    environment.set("ORVEXDECK_EMBEDDED_CATALOG_URL", std::nullopt);
    const QDir product(QDir::home().filePath(QStringLiteral(".orvexdeck/embedded/sources/")) + kCameraBoard);
    ASSERT_TRUE(product.mkpath(QStringLiteral("cam-local")));
    QFile sketch(product.filePath(QStringLiteral("cam-local/cam-local.ino")));
    ASSERT_TRUE(sketch.open(QIODevice::WriteOnly));
    sketch.write("void setup() {}\nvoid loop() {}\n");
    sketch.close();
    QFile packages(product.filePath(QStringLiteral("packages.json")));
    ASSERT_TRUE(packages.open(QIODevice::WriteOnly));
    packages.write(R"([{"id": "cam-local", "name": "本地相机例程", "toolchain": "arduino", "board": "esp32:esp32:esp32s3"}])");
    packages.close();
    LoopbackHttpServer build;
    environment.set("ORVEXDECK_BUILD_SERVER_URL", build.baseUrl().toString().toUtf8());

    {
        BoardAgentJourney app;
        ASSERT_TRUE(app.root);
        ASSERT_TRUE(app.openEspBoard(kCameraBoard)) << "the built-in catalog lists the board";
        ASSERT_TRUE(app.tap(QStringLiteral("embedded-nav-agent"))) << "the local package gives the board its agent";
        ASSERT_TRUE(app.waitFor(QStringLiteral("embedded-agent-session-picker")));
        ASSERT_TRUE(app.tap(QStringLiteral("embedded-agent-new-session")));
        QQuickItem *message = nullptr;
        ASSERT_TRUE(spinUntil([&] { return (message = app.shown(QStringLiteral("embedded-agent-notice-message"))) != nullptr; }, 20000));
        EXPECT_EQ(message->property("text").toString(),
                  QStringLiteral("本机为该产品启用了本地源码覆盖（目录包），云端模式无法使用它。\n移除 ~/.orvexdeck/embedded/sources/")
                      + kCameraBoard + QStringLiteral(" 后重试，或发布该源码包。"));
        EXPECT_TRUE(build.requests().isEmpty()) << "nothing goes to the build service";
        app.shootBoth(QStringLiteral("local-override"));
    }
}

// One streamed answer of the gateway calling the flash tool for the named firmware.
QByteArray flashCall(const std::string &firmware)
{
    const Json call{{"index", 0},
                    {"id", "call-flash"},
                    {"type", "function"},
                    {"function", {{"name", "flash"}, {"arguments", Json{{"name", firmware}}.dump()}}}};
    return gatewayStream({Json{{"tool_calls", Json::array({call})}}}, "tool_calls");
}

// Bytes that differ from block to block; not an app image header, which the engine
// would patch.
QByteArray boardImage(int size, int seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 37 + seed + i / 4096) & 0xFF);
    bytes[0] = char(0x5A);
    return bytes;
}

// From the root to the devkit's agent, whose session keeps a firmware on the build
// service: the agent asks to flash it, the user approves on its card, and the board
// workbench writes it over the application's serial service into the simulated ESP32
// while the card's bar follows the workbench's flash controller.
TEST(BoardAgentFlashJourney, TheAgentsApprovedFlashIsWrittenIntoTheBoardByTheWorkbench)
{
    const QString devkit = QStringLiteral("orvex-esp32-devkit");
    FreshProfile profile;
    ASSERT_TRUE(profile.isValid());
    PluggedEsp32Devkit plugged;
    ASSERT_TRUE(plugged.board.isOpen());
    const std::shared_ptr<EspRomSimulator> rom = plugged.rom;

    // A session made earlier; its build session keeps one firmware of two images.
    EmbeddedAgentSessionStore store(devkit, AgentEmbeddedWorkspace::defaultRoot());
    const EmbeddedAgentSession session = awaitTask(store.create(QStringLiteral("cam-demo"), QStringLiteral("闪灯")));
    FakeBuildService build(session.id);
    build.server().route(QStringLiteral("/v1/sessions"), FakeBuildService::json(Json::object()), "POST");
    const QByteArray boot = boardImage(6000, 3);
    const QByteArray app = boardImage(40001, 4);
    build.setFirmwares({{QStringLiteral("fw_blink"), QStringLiteral("闪灯 v1"), QDateTime::currentMSecsSinceEpoch(),
                         {{0x1000, boot}, {0x10000, app}}}});
    LoopbackHttpServer catalog;
    catalog.route(QStringLiteral("/boards/catalog.json"), buildAnswer(200, catalogWithSourcePackage(devkit)));
    ScopedEnvironment environment;
    environment.set("ORVEXDECK_EMBEDDED_CATALOG_URL", catalog.url(QStringLiteral("/boards")).toString().toUtf8());
    environment.set("ORVEXDECK_BUILD_SERVER_URL", build.baseUrl().toString().toUtf8());

    {
        BoardAgentJourney journey;
        ASSERT_TRUE(journey.root);
        ASSERT_TRUE(journey.openEspBoard(devkit));
        ASSERT_TRUE(journey.tap(QStringLiteral("embedded-nav-agent")));
        ASSERT_TRUE(journey.tap(QStringLiteral("embedded-agent-session-") + session.id));
        ASSERT_TRUE(spinUntil([&] { return journey.panel() && journey.panel()->view() == EmbeddedAgentPanelController::ReadyView; }, 20000));
        std::string failure;
        AgentPanelController *chat = connectedAgentPanel(journey, failure);
        ASSERT_NE(chat, nullptr) << failure;
        EmbeddedWorkbenchSession *workbench = journey.panel()->workbench();
        ASSERT_NE(workbench, nullptr);
        EmbeddedFlashController *controller = workbench->controller();
        ASSERT_NE(controller, nullptr);

        // The agent asks; the card opens by itself and waits for the answer.
        const QString route = QStringLiteral("/api/ai/v1/chat/completions");
        journey.service.script("POST", route, 200, flashCall("闪灯 v1"), "text/event-stream");
        chat->composer()->textController()->setText(QStringLiteral("把闪灯烧录到板子上"));
        ASSERT_TRUE(journey.tap(QStringLiteral("agent-composer-send")));
        ASSERT_TRUE(journey.waitFor(QStringLiteral("agent-firmware-approve-fw_blink")));
        journey.service.script("POST", route, 200, gatewayStream({Json{{"content", "已烧录到开发板。"}}}, "stop"),
                               "text/event-stream");
        QList<double> seen;
        bool followed = true;
        AgentFlashProgress *bar = chat->firmware()->progress();
        ASSERT_NE(bar, nullptr) << "the card reads the workbench's progress";
        QObject::connect(bar, &AgentFlashProgress::valueChanged, chat, [&] {
            seen.append(bar->value());
            followed = followed && bar->value() == controller->progress();
        });
        // The celebration lasts a moment; on a busy machine the reply may end after it.
        bool celebrated = false;
        QObject::connect(chat->firmware(), &AgentFirmwareRailController::stateChanged, chat, [&] {
            celebrated = celebrated || chat->firmware()->celebratingRecordId() == QStringLiteral("fw_blink");
        });
        ASSERT_TRUE(journey.tap(QStringLiteral("agent-firmware-approve-fw_blink")));
        ASSERT_TRUE(spinUntil([&] {
            return !chat->running() && !chat->groups().isEmpty()
                   && chat->groups().last().last().content == QStringLiteral("已烧录到开发板。");
        }, 120000)) << controller->logs().join('\n').toStdString();
        EXPECT_EQ(controller->stage(), FirmwareFlashStage::completed) << controller->errorMessage().value_or(QString()).toStdString();
        EXPECT_EQ(rom->flash(0x1000, boot.size()), boot);
        EXPECT_EQ(rom->flash(0x10000, app.size()), app);
        EXPECT_GE(rom->bootsIntoFirmware(), 1);
        EXPECT_TRUE(followed);
        EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](double v) { return v > 0 && v < 1; })) << "the bar moved";
        ASSERT_FALSE(seen.isEmpty());
        EXPECT_DOUBLE_EQ(seen.last(), 1.0);
        EXPECT_TRUE(spinUntil([&] { return celebrated; }));
    }
}

} // namespace
