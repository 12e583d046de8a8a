/*
 * Runs the application from its real root view against a loopback account service, checking both
 * what the views show and which requests the service received. WorkshopJourney builds on the taps
 * and waits of Journey: it walks to the Uno's workshop, reaches the controllers and session behind
 * the views, and fills the service with records. Each test creates its profile before the app, so
 * the profile is destroyed after it. The two signed-in tests finish by waiting for the media
 * cache's disk writes, while that profile still exists.
 */
#include "support/root_journey.h"

#include "embedded/experience/flash/embedded_flash_state.h"
#include "embedded/experience/workbench/embedded_workbench_session.h"
#include "embedded/workshop/workshop_http_client.h"
#include "embedded/workshop/workshop_media_cache.h"
#include "ui/theme/orvex_theme.h"
#include "ui/theme/orvex_theme_controller.h"

#include "plugged_esp32_devkit.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDateTime>
#include <QImage>
#include <QPainter>

// From the root as a person goes: sign-in, "连接新设备", the Arduino series, the Uno's
// workbench and its "创意工坊" section over the loopback account service: the gallery
// (after a failed first load, empty, then twelve firmware), a search with no matches,
// the detail window with comments, an author's card, the upload form with a cover and
// the crop dialog, and a file shared by the code agent opening the form. Signed out,
// the section shows its notice. Screenshots of each in light and dark.
namespace {

using namespace root_journey;
using Json = nlohmann::ordered_json;

// Base of the workshop's paths: the scripted failure uses it as it stands, while the like and
// cover checks append "/uno-NN/..." to it.
const QString kListPath = QStringLiteral("/api/workshop/firmwares");

// Encodes a plain picture in memory, so no image files have to ship with the test. A lighter
// ellipse fills the middle half in each direction: at 800 x 600 it starts at (200, 150) and
// measures 400 x 300.
QByteArray picture(const QColor &colour, int width = 800, int height = 600, const char *format = "PNG")
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QPainter painter(&image);
    painter.setBrush(colour.lighter(150));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QRect(width / 4, height / 4, width / 2, height / 2));
    // Painting ends before the image is encoded; otherwise the painter would stay active on it
    // until the function returns.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// A journey that can also look behind the views: the test clicks through the interface, then reads
// state from the controllers and the workbench session.
struct WorkshopJourney : Journey {
    // workshop-<view>-light and -dark; the theme ends light.
    void shootBoth(const QString &view) { shootInBothThemes(QStringLiteral("workshop-") + view); }

    // Starts from the hub, so signIn() or startOffline() has to succeed first. The steps
    // short-circuit: the first one that fails returns false and no later tap is tried.
    bool openUnoWorkshop()
    {
        // The product card gets 30 seconds instead of tap()'s default 15.
        if (!tap(QStringLiteral("my-devices-add-card")) || !tap(QStringLiteral("product-series-arduino"))
            || !tap(QStringLiteral("embedded-product-orvex-uno"), 30000))
            return false;
        if (!spinUntil([&] { return shown(QStringLiteral("embedded-experience-screen")) != nullptr; }, 15000))
            return false;
        return tap(QStringLiteral("embedded-nav-workshop"));
    }

    // Returns null when the workbench screen is not shown or its property holds no such session,
    // so callers assert on the result. The pointer is borrowed from the screen.
    EmbeddedWorkbenchSession *session()
    {
        QQuickItem *screen = shown(QStringLiteral("embedded-experience-screen"));
        return screen ? screen->property("session").value<EmbeddedWorkbenchSession *>() : nullptr;
    }

    // A hidden item and an item without a controller both give null. Looking items up by name
    // means the view has to be on screen when this is called.
    QObject *controllerOf(const QString &name)
    {
        QQuickItem *item = shown(name);
        return item ? item->property("controller").value<QObject *>() : nullptr;
    }

    // Adds bob, twelve firmware records with covers, and two comments on uno-01. An open gallery
    // does not have them until it asks again, which is why the test taps refresh afterwards.
    void seedTwelve()
    {
        FakeAccountService::User bob;
        bob.email = QStringLiteral("bob@orvexdeck.example");
        bob.username = QStringLiteral("bob");
        bob.bio = QStringLiteral("周末做小车和灯光，喜欢把例程改得更好玩。");
        // The user card check later compares the displayed picture with exactly these bytes.
        bob.avatar = picture(QColor(0xf97316), 256, 256);
        service.addUser(bob);

        const QStringList names = {QStringLiteral("呼吸灯"), QStringLiteral("舵机扫描"), QStringLiteral("超声波测距"),
                                   QStringLiteral("巡线小车"), QStringLiteral("温湿度记录"), QStringLiteral("蜂鸣器音乐"),
                                   QStringLiteral("红外遥控"), QStringLiteral("串口回显"), QStringLiteral("点阵动画"),
                                   QStringLiteral("按键计数"), QStringLiteral("光敏夜灯"), QStringLiteral("电机调速")};
        const QList<QColor> colours = {QColor(0x3b82f6), QColor(0x10b981), QColor(0xf59e0b), QColor(0xef4444),
                                       QColor(0x8b5cf6), QColor(0x14b8a6)};
        for (int i = 0; i < names.size(); ++i) {
            // Two digits padded with zero: i = 0 gives uno-01 and i = 11 gives uno-12. The request
            // counts below build their paths the same way.
            const QString id = QStringLiteral("uno-%1").arg(i + 1, 2, 10, QLatin1Char('0'));
            // ada owns i = 0, 3, 6 and 9, that is uno-01, uno-04, uno-07 and uno-10; bob owns the
            // other eight. The test relies on this when it looks for the delete button on uno-01
            // and opens the author card from uno-02.
            const QString owner = i % 3 == 0 ? QStringLiteral("ada") : QStringLiteral("bob");
            // The values fall or rise steadily with i, so no two records tie. uno-01 has 2048
            // bytes, 40 downloads and the newest date; uno-12 has 7680 bytes, 7 downloads and a
            // date eleven days earlier. Only uno-01 is pending.
            Json record{{"id", id.toStdString()},
                        {"username", owner.toStdString()},
                        {"name", names.at(i).toStdString()},
                        {"description", "Arduino Uno 社区示例：" + names.at(i).toStdString()},
                        {"chip", "avr"},
                        {"productIds", Json::array({"orvex-uno"})},
                        {"size", 2048 + i * 512},
                        {"downloads", 40 - i * 3},
                        {"createdAt", QDateTime(QDate(2025, 3, 20), QTime(9, 0)).addDays(-i).toMSecsSinceEpoch()},
                        {"status", i == 0 ? "pending" : "approved"},
                        {"cover", Json{{"id", "cover"}}}};
            // The payload length uses the same formula as the record's "size", so the two must
            // change together.
            service.addWorkshopFirmware(record, QByteArray(2048 + i * 512, 'u'), owner);
            // Six colours serve twelve covers, so uno-07 repeats the colour of uno-01.
            service.setWorkshopMedia(id, QStringLiteral("cover"), picture(colours.at(i % colours.size())));
        }
        const QUrl base = service.baseUrl();
        // The comments go through the application's own HTTP client rather than straight into the
        // service, and are awaited one after the other so that their order is fixed.
        WorkshopHttpClient client(base, orvexApiHttpClient(base));
        awaitTask(client.postComment(QStringLiteral("刷上就能跑，感谢分享！"), QStringLiteral("uno-01"), accountToken));
        awaitTask(client.postComment(QStringLiteral("呼吸的节奏可以调慢一点吗？"), QStringLiteral("uno-01"), accountToken));
    }
};

TEST(WorkshopJourney, TheUnosWorkshopListsLikesOpensPublishesAndTakesASharedFile)
{
    // Declared before the app: locals are destroyed in reverse order, so the profile outlives
    // everything that uses it.
    FreshProfile profile;
    ASSERT_TRUE(profile.isValid());
    WorkshopJourney app;
    ASSERT_TRUE(app.root);
    // Scripted before sign-in, so the gallery's very first list request already meets the 503.
    app.service.script("GET", kListPath, 503, R"({"message":"创意工坊服务暂时不可用，请稍后重试。"})");
    ASSERT_TRUE(app.signIn());
    ASSERT_TRUE(app.openUnoWorkshop());

    ASSERT_TRUE(app.waitFor(QStringLiteral("workshop-list-retry")));
    app.shootBoth(QStringLiteral("gallery-error"));
    // The script goes before the retry is tapped, so that the retry gets the service's own answer.
    // Nothing has been seeded yet, which makes that answer the empty gallery.
    app.service.clearScripts();
    ASSERT_TRUE(app.tap(QStringLiteral("workshop-list-retry")));
    ASSERT_TRUE(app.waitFor(QStringLiteral("workshop-empty")));
    app.shootBoth(QStringLiteral("gallery-empty"));

    app.seedTwelve();
    ASSERT_TRUE(app.tap(QStringLiteral("workshop-refresh")));
    ASSERT_TRUE(app.waitFor(QStringLiteral("workshop-firmware-uno-12")));
    ASSERT_TRUE(app.waitFor(QStringLiteral("workshop-firmware-gallery")));
    EXPECT_EQ(app.shown(QStringLiteral("workshop-firmware-count"))->property("text").toString(), QStringLiteral("显示 12 / 12 个固件"));
    // The covers of the first two rows have come.
    ASSERT_TRUE(spinUntil([&] {
        // Adds up the cover requests for uno-01 to uno-08. A sum of 8 alone could hide one cover
        // asked for twice and another not at all; the check at the end of the test, at most one
        // request per cover, rules that out.
        int asked = 0;
        for (int i = 1; i <= 8; ++i)
            asked += int(app.service.requestsTo(kListPath + QStringLiteral("/uno-%1/media/cover").arg(i, 2, 10, QLatin1Char('0'))).size());
        return asked == 8;
    }, 15000));
    // A request seen by the service is not yet a picture on screen, so the replies get a moment to
    // arrive and be drawn before the screenshot.
    QTest::qWait(800);
    app.shootBoth(QStringLiteral("gallery"));

    // Like from the card.
    ASSERT_TRUE(app.tap(QStringLiteral("workshop-card-like-uno-02")));
    // The tap is confirmed at the service, not just in the view: exactly one like request for
    // uno-02.
    ASSERT_TRUE(spinUntil([&] { return app.service.requestsTo(kListPath + QStringLiteral("/uno-02/like")).size() == 1; }));

    // A search that finds nothing.
    app.type(QStringLiteral("workshop-search-input"), QStringLiteral("zzz"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("workshop-no-matches")));
    app.shootBoth(QStringLiteral("gallery-no-matches"));
    // The filter has to go before the next step, which taps the card of uno-01.
    ASSERT_TRUE(app.tap(QStringLiteral("workshop-reset-filters")));
    ASSERT_TRUE(app.waitFor(QStringLiteral("workshop-firmware-uno-01")));

    // ada's own firmware, with its comments.
    ASSERT_TRUE(app.tap(QStringLiteral("workshop-firmware-uno-01")));
    ASSERT_TRUE(app.waitFor(QStringLiteral("workshop-detail-window")));
    // The panel must know who is signed in: "ada" here is also the owner recorded for uno-01,
    // which the delete button below depends on.
    QObject *panelController = app.controllerOf(QStringLiteral("embedded-workshop-panel"));
    ASSERT_NE(panelController, nullptr);
    EXPECT_EQ(panelController->property("username").toString(), QStringLiteral("ada"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("workshop-delete-uno-01"))) << "the owner may delete";
    ASSERT_TRUE(app.waitFor(QStringLiteral("workshop-status-uno-01")));
    ASSERT_TRUE(spinUntil([&] { return app.shown(QStringLiteral("workshop-comment-list-uno-01")) != nullptr; }));
    app.shootBoth(QStringLiteral("detail"));
    ASSERT_TRUE(app.tap(QStringLiteral("workshop-detail-close")));
    // Waits until the window is really gone, so that the next tap lands on the gallery and not on
    // the closing window.
    ASSERT_TRUE(spinUntil([&] { return app.shown(QStringLiteral("workshop-detail-window")) == nullptr; }));

    // bob's card.
    ASSERT_TRUE(app.tap(QStringLiteral("workshop-author-uno-02")));
    ASSERT_TRUE(app.waitFor(QStringLiteral("workshop-user-card")));
    ASSERT_TRUE(app.waitFor(QStringLiteral("workshop-user-work-uno-02")));
    ASSERT_TRUE(app.waitFor(QStringLiteral("workshop-user-bio"))) << "bob's public profile";
    // Polled because the card can be up before its picture has arrived.
    ASSERT_TRUE(spinUntil([&] {
        return app.shown(QStringLiteral("workshop-user-avatar"))->property("image").toByteArray() == app.service.user(QStringLiteral("bob"))->avatar;
    })) << "bob's picture";
    app.shootBoth(QStringLiteral("user-card"));
    ASSERT_TRUE(app.tap(QStringLiteral("workshop-user-close")));
    ASSERT_TRUE(spinUntil([&] { return app.shown(QStringLiteral("workshop-user-card")) == nullptr; }));

    // The upload form with a picture and its cover, then the crop dialog.
    ASSERT_TRUE(app.tap(QStringLiteral("workshop-upload-open")));
    ASSERT_TRUE(app.waitFor(QStringLiteral("workshop-upload-form")));
    QObject *form = app.controllerOf(QStringLiteral("workshop-upload-form"));
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(app.shown(QStringLiteral("workshop-upload-cover-preview")), nullptr) << "no cover before a picture";
    QTemporaryDir files;
    const QString photo = files.filePath(QStringLiteral("uno-on-desk.png"));
    {
        // The inner scope closes the file, and so flushes it, before the form is told to read it.
        QFile out(photo);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(picture(QColor(0x0ea5e9), 1200, 700));
    }
    // Hands the path straight to the controller by method name, so no file dialog has to be
    // operated.
    QMetaObject::invokeMethod(form, "imagesPicked", Q_ARG(QStringList, QStringList{photo}));
    ASSERT_TRUE(app.waitFor(QStringLiteral("workshop-upload-cover-preview")));
    // The preview can appear while the cover is still being made; the screenshot waits for the
    // finished one.
    ASSERT_TRUE(spinUntil([&] { return !form->property("coverGenerating").toBool(); }));
    EXPECT_EQ(form->property("chipId").toString(), QStringLiteral("avr")) << "the Uno's chip";
    app.shootBoth(QStringLiteral("upload"));
    // This target is found by its visible text, not by object name, so tap() cannot be used and
    // the item is clicked directly.
    QQuickItem *frame = sign_in_rig::shownTapTarget(app.root.get(), QStringLiteral("调整封面"));
    ASSERT_NE(frame, nullptr);
    app.click(frame);
    ASSERT_TRUE(app.waitFor(QStringLiteral("workshop-cover-crop-preview")));
    app.shootBoth(QStringLiteral("crop-dialog"));
    ASSERT_TRUE(app.tap(QStringLiteral("workshop-cover-crop-apply")));
    ASSERT_TRUE(spinUntil([&] { return app.shown(QStringLiteral("workshop-cover-crop-preview")) == nullptr; }));
    // Applying a crop can set off another cover generation, so the form is left alone until that
    // is over.
    ASSERT_TRUE(spinUntil([&] { return !form->property("coverGenerating").toBool(); }));
    QQuickItem *formView = app.shown(QStringLiteral("workshop-upload-form"));
    ASSERT_NE(formView, nullptr);
    // Scrolls to the very end to bring the cancel button into view, since a click needs its middle
    // on screen. With a content height of 1400 and a view height of 600, contentY becomes 800.
    formView->setProperty("contentY", formView->property("contentHeight").toReal() - formView->height());
    ASSERT_TRUE(app.tap(QStringLiteral("workshop-upload-cancel")));
    ASSERT_TRUE(app.waitFor(QStringLiteral("workshop-firmware-gallery")));

    // The code agent's share opens a fresh form with the file and its name.
    EmbeddedWorkbenchSession *session = app.session();
    ASSERT_NE(session, nullptr);
    // Only the path is given and no file is written there. The checks below cover the name passed
    // along and the title, which is the last component of the path.
    session->shareToWorkshop(files.filePath(QStringLiteral("agent-build.bin")), QStringLiteral("AI 呼吸灯"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("workshop-upload-form")));
    QObject *shared = app.controllerOf(QStringLiteral("workshop-upload-form"));
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->property("nameText").toString(), QStringLiteral("AI 呼吸灯"));
    EXPECT_EQ(shared->property("fileTitle").toString(), QStringLiteral("agent-build.bin"));
    // The controller's text was checked above; this makes sure that the input field shows it too.
    EXPECT_EQ(app.shown(QStringLiteral("workshop-upload-name-input"))->property("text").toString(), QStringLiteral("AI 呼吸灯"));

    // Each cover was asked for once in the whole run.
    for (int i = 1; i <= 12; ++i) {
        // At most one rather than exactly one, because only the first eight covers were waited for
        // and the lower rows may not have been requested.
        const QString path = kListPath + QStringLiteral("/uno-%1/media/cover").arg(i, 2, 10, QLatin1Char('0'));
        EXPECT_LE(app.service.requestsTo(path).size(), 1) << path.toStdString();
    }
    // The cache is a process-wide instance that outlives the app, so its pending writes are
    // finished before the profile goes.
    WorkshopMediaCache::instance().waitForDiskWrites();
}

// The ESP32 devkit's catalog entry lists no firmware of its own: a firmware bob published
// for it is listed under "本产品" all the same, and its "烧录" writes it into the board
// (a simulated ESP32 behind a pseudo-terminal, on the application's own serial service).
TEST(WorkshopJourney, AnEsp32BoardListsFirmwarePublishedForItAndFlashesIt)
{
    FreshProfile profile;
    ASSERT_TRUE(profile.isValid());
    // Plugged in before the app starts and, being declared earlier, still there until the app has
    // gone.
    PluggedEsp32Devkit plugged;
    ASSERT_TRUE(plugged.board.isOpen());

    WorkshopJourney app;
    ASSERT_TRUE(app.root);
    FakeAccountService::User bob;
    bob.email = QStringLiteral("bob@orvexdeck.example");
    bob.username = QStringLiteral("bob");
    app.service.addUser(bob);
    // Filled with a pattern, (i * 31 + 7) mod 256: 7, 38, 69 and so on, with 255 at i = 8 followed
    // by 30. Neighbouring bytes differ and the pattern repeats only after 256 bytes, so a write
    // shifted by a few bytes shows up in the comparison.
    QByteArray payload(9000, Qt::Uninitialized);
    for (qsizetype i = 0; i < payload.size(); ++i)
        payload[i] = char((i * 31 + 7) & 0xFF);
    // Hash, size and payload in the record all come from the same bytes; a change to the payload
    // carries through to the others.
    const QByteArray sha = QCryptographicHash::hash(payload, QCryptographicHash::Sha256).toHex();
    // The offset is the flash address from which the test reads the payload back at the end.
    app.service.addWorkshopFirmware(Json{{"id", "esp-lamp"},
                                         {"username", "bob"},
                                         {"name", "台灯控制"},
                                         {"description", "ESP32 开发板的 Wi-Fi 台灯"},
                                         {"chip", "esp32"},
                                         {"productIds", Json::array({"orvex-esp32-devkit"})},
                                         {"offset", 0x10000},
                                         {"size", payload.size()},
                                         {"sha256", sha.toStdString()},
                                         {"createdAt", QDateTime(QDate(2025, 3, 20), QTime(9, 0)).toMSecsSinceEpoch()},
                                         {"status", "approved"}},
                                    payload, QStringLiteral("bob"));

    ASSERT_TRUE(app.signIn());
    ASSERT_TRUE(app.tap(QStringLiteral("my-devices-add-card")));
    ASSERT_TRUE(app.tap(QStringLiteral("product-series-esp32")));
    ASSERT_TRUE(app.tap(QStringLiteral("embedded-product-orvex-esp32-devkit"), 30000));
    ASSERT_TRUE(spinUntil([&] { return app.shown(QStringLiteral("embedded-experience-screen")) != nullptr; }, 15000));
    ASSERT_TRUE(app.tap(QStringLiteral("embedded-nav-workshop")));

    ASSERT_TRUE(app.waitFor(QStringLiteral("workshop-firmware-esp-lamp"))) << "listed under 本产品";
    QObject *panel = app.controllerOf(QStringLiteral("embedded-workshop-panel"));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->property("scope").toInt(), 0) << "the scope is 本产品";
    app.shootBoth(QStringLiteral("esp32-this-product"));

    ASSERT_TRUE(app.tap(QStringLiteral("workshop-firmware-esp-lamp")));
    ASSERT_TRUE(app.waitFor(QStringLiteral("workshop-detail-window")));
    ASSERT_TRUE(app.tap(QStringLiteral("workshop-flash-esp-lamp")));
    EmbeddedWorkbenchSession *session = app.session();
    ASSERT_NE(session, nullptr);
    // Either sign of completion ends the wait, so it does not depend on the pill still showing its
    // final text. The message after it is built only on failure and gives the pill text and the
    // flash log.
    ASSERT_TRUE(spinUntil([&] {
        return panel->property("busyPillText").toString() == QStringLiteral("烧录完成")
            || session->flash()->stage() == EmbeddedFlashState::Completed;
    }, 120000))
        << panel->property("busyPillText").toString().toStdString() << " / "
        << session->flash()->logs().join('\n').toStdString();
    // Reads the simulated chip's memory itself, so a flow that merely reports success would not
    // pass.
    EXPECT_EQ(plugged.rom->flash(0x10000, payload.size()), payload) << "written through the workbench's flash flow";
    WorkshopMediaCache::instance().waitForDiskWrites();
}

TEST(WorkshopJourney, SignedOutTheWorkshopAsksToSignIn)
{
    FreshProfile profile;
    WorkshopJourney app;
    ASSERT_TRUE(app.root);
    ASSERT_TRUE(app.startOffline());
    ASSERT_TRUE(app.tap(QStringLiteral("my-devices-add-card")));
    ASSERT_TRUE(app.tap(QStringLiteral("product-series-arduino")));
    ASSERT_TRUE(app.tap(QStringLiteral("embedded-product-orvex-uno"), 30000));
    ASSERT_TRUE(app.tap(QStringLiteral("embedded-nav-workshop")));
    ASSERT_TRUE(app.waitFor(QStringLiteral("workshop-offline-notice")));
    // Checked once the notice is up, when the section has already opened: showing it must not have
    // sent a list request.
    EXPECT_TRUE(app.service.requestsTo(kListPath).isEmpty());
    app.shootBoth(QStringLiteral("offline"));
}

} // namespace
