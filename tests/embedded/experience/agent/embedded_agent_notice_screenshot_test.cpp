// The code agent section's notices in a real window (under Xvfb), light and dark, each
// over a board workbench whose product, selected target, account and build setting give
// it: no build service configured, signed out, no source package, and the package of
// another target. The pictures are for people to look at; the test checks that each one
// rendered with its own title and message.
#include "embedded/experience/embedded_catalog_source_handle.h"
#include "embedded/experience/workbench/embedded_flash_setup.h"
#include "embedded/experience/workbench/embedded_workbench_session.h"
#include "ui/theme/orvex_theme.h"
#include "ui/theme/orvex_theme_controller.h"

#include "embedded/controller/embedded_flash_controller_test_support.h"
#include "embedded/experience/boards_view_driver.h"
#include "embedded/experience/embedded_boards_test_catalog.h"
#include "support/await_task.h"
#include "support/scoped_environment.h"
#include "support/screenshot_support.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The section alone, as the workbench shows it.
const char *const kSectionScene = R"(
import QtQuick
import OrvexDeck

Item {
    id: root
    width: 1280
    height: 820
    property var session: null
    property var authToken: null
    Rectangle {
        anchors.fill: parent
        color: OrvexTheme.palette.canvas
    }
    EmbeddedAgentPanel {
        anchors.fill: parent
        session: root.session
        authToken: root.authToken
    }
}
)";

// Two targets; the one package belongs to the given one.
QByteArray cameraWithPackageFor(const QByteArray &target)
{
    // The target id is spliced in between two raw strings: "vision" ends the text with "target":
    // "vision"}]}. It is inserted without escaping, so it must be a plain id with no quotes or
    // backslashes.
    return R"({"id": "orvex-s3-cam", "title": "S3 相机板", "targets": [
    {"id": "main", "title": "主控", "chip": "esp32s3", "firmwares": []},
    {"id": "vision", "title": "视觉模块", "chip": "esp32s3", "firmwares": []}],
  "sourcePackages": [{"id": "cam-demo", "name": "相机例程", "url": "https://packages.orvexdeck.example/cam.zip",
    "sha256": "cccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc", "size": 10,
    "toolchain": "arduino", "board": "esp32:esp32:esp32s3", "target": ")"
           + target + R"("}]})";
}

// Waits for the mode change itself and then for the colour transition to end, so that no picture
// is taken between two themes. Gives false if the transition does not end in time.
bool settleNoticeTheme(OrvexThemeController::Mode mode)
{
    QCoro::waitFor(OrvexThemeController::instance()->set(mode));
    return spinUntil([] { return !OrvexTheme::instance()->transitioning(); });
}

// A started workbench for the product (its first target selected) with the build
// setting as given, and the section over it.
class NoticeScreen : public BoardsViewDriver {
public:
    NoticeScreen(const QByteArray &productJson, const QByteArray &buildServer, const QVariant &token)
    {
        {
            // The workbench reads the build setting once, when made.
            ScopedEnvironment buildSetting;
            // An empty argument unsets the variable instead of setting it to an empty string,
            // which makes the "not configured" case independent of the environment the test was
            // started in.
            buildSetting.set("ORVEXDECK_BUILD_SERVER_URL",
                             buildServer.isEmpty() ? std::nullopt : std::optional<QByteArray>(buildServer));
            workbench = std::make_unique<EmbeddedWorkbenchSession>();
        }
        serial->setPorts({port("/dev/ttyUSB0", 0x10C4)});
        // Setup and source are held by raw pointer and belong to owner. The scripted engines only
        // fill the registry slot, as no flash is started here.
        setup = new EmbeddedFlashSetup(serial, nullptr, engines, &owner);
        source = new EmbeddedCatalogSourceHandle(std::make_shared<NullCatalogSource>(), &owner);
        // Product, catalog source and flash setup are all in place before start(), and the scene
        // is loaded only over a started workbench.
        workbench->setProduct(EmbeddedProductValue(boardsProduct(productJson)));
        workbench->setCatalogSource(source);
        workbench->setFlashSetup(setup);
        workbench->start();
        load(kSectionScene, {{QStringLiteral("session"), QVariant::fromValue<QObject *>(workbench.get())},
                             {QStringLiteral("authToken"), token}});
    }
    // The base class, which holds the loaded scene, is destroyed after this class's members.
    // Without this step the scene would still point at a workbench that is already gone.
    ~NoticeScreen()
    {
        // The views let go of the workbench before it goes.
        root()->setProperty("session", QVariant::fromValue<QObject *>(nullptr));
        QCoreApplication::processEvents();
    }

    void shoot(const QString &view, const QString &mode)
    {
        QTest::qWait(450);
        const QImage image = window().grabWindow();
        ASSERT_FALSE(image.isNull());
        // Saved before the colour check, so a picture that fails it can still be looked at. The
        // view "signed-out" gives a name starting with board-agent-signed-out-, followed by the
        // mode.
        image.save(screenshotPath(QStringLiteral("board-agent-") + view + QStringLiteral("-") + mode));
        // More than eight distinct colours are required, so a window showing only the canvas
        // colour fails.
        EXPECT_GT(distinctColours(image, 5), 8) << view.toStdString() << " rendered";
    }

    // Members are destroyed in reverse order, so owner must stay declared before workbench: the
    // setup and source it owns then outlive the workbench that uses them.
    QObject owner;
    std::shared_ptr<FakeSerialDeviceService> serial = std::make_shared<FakeSerialDeviceService>();
    std::shared_ptr<ScriptedEngines> engines = std::make_shared<ScriptedEngines>();
    EmbeddedFlashSetup *setup = nullptr;
    EmbeddedCatalogSourceHandle *source = nullptr;
    std::unique_ptr<EmbeddedWorkbenchSession> workbench;
};

} // namespace

TEST(EmbeddedAgentNoticeScreenshots, EachNoticeInLightAndDark)
{
    // Declared before the environment so that HOME is restored first and the directory is removed
    // after it.
    QTemporaryDir home;
    ScopedEnvironment environment;
    environment.set("HOME", QFile::encodeName(home.path()));
    struct Case {
        const char *view;
        QByteArray product;
        QByteArray buildServer;
        // An invalid variant stands for a signed-out user.
        QVariant token;
        QString title;
        // Only the beginning of the message is compared, so its remaining text may change freely.
        QString messageStart;
        // Empty means the notice must show no action button.
        QString action;
    };
    const QByteArray plain = boardsProductJson(QStringLiteral("orvex-plain"));
    // The first two cases each lack one condition, the build server or the token, while the last
    // two have both and differ in the package. In "other-target" the first target, 主控, is selected
    // but the package belongs to "vision", so the title names 主控 and the action offers 视觉模块.
    const Case cases[] = {
        {"not-configured", cameraWithPackageFor("main"), {}, QStringLiteral("tok"), QStringLiteral("无法准备工程"),
         QStringLiteral("此构建未配置云端构建服务（ORVEXDECK_BUILD_SERVER_URL）"), QStringLiteral("重试")},
        {"signed-out", cameraWithPackageFor("main"), "https://build.orvexdeck.example", QVariant(), QStringLiteral("无法准备工程"),
         QStringLiteral("OrvexCode AI 已迁移到云端编译，需要登录后使用。"), QStringLiteral("重试")},
        {"no-package", plain, "https://build.orvexdeck.example", QStringLiteral("tok"),
         QStringLiteral("该产品尚未提供可定制的源码"), QStringLiteral("源码上架后即可在此提出需求"), QString()},
        {"other-target", cameraWithPackageFor("vision"), "https://build.orvexdeck.example", QStringLiteral("tok"),
         QStringLiteral("主控：暂无可定制源码"), QStringLiteral("本产品目前只发布了「视觉模块」的源码（相机例程）。"),
         QStringLiteral("改为开发「视觉模块」")},
    };
    for (const auto mode : {OrvexThemeController::Mode::Light, OrvexThemeController::Mode::Dark}) {
        const QString suffix = OrvexThemeController::modeName(mode);
        // The theme is settled once per mode, before any screen of that mode is built.
        ASSERT_TRUE(settleNoticeTheme(mode));
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.view) + " " + suffix.toStdString());
            // Each case gets its own workbench and window, both gone before the next case starts,
            // so no notice can carry over.
            NoticeScreen screen(c.product, c.buildServer, c.token);
            // The title is polled because the notice may not be there as soon as the scene has
            // loaded. Once it matches, message and action are read without further waiting.
            ASSERT_TRUE(spinUntil([&] { return screen.text(QStringLiteral("embedded-agent-notice-title")) == c.title; }))
                << screen.text(QStringLiteral("embedded-agent-notice-title")).toStdString();
            EXPECT_TRUE(screen.text(QStringLiteral("embedded-agent-notice-message")).startsWith(c.messageStart))
                << screen.text(QStringLiteral("embedded-agent-notice-message")).toStdString();
            if (c.action.isEmpty())
                EXPECT_FALSE(screen.visibleItem(QStringLiteral("embedded-agent-notice-action")));
            else
                EXPECT_EQ(screen.item(QStringLiteral("embedded-agent-notice-action"))->property("label").toString(), c.action);
            screen.shoot(QString::fromLatin1(c.view), suffix);
        }
    }
    // The theme controller is one shared instance, so light mode is put back for tests that run
    // later in the same process.
    ASSERT_TRUE(settleNoticeTheme(OrvexThemeController::Mode::Light));
}
