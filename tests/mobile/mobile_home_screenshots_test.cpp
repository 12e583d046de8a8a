// Pictures of the phone home from the real root: the explore tab with the fallback rows
// and loaded from a loopback forum (its featured picture served too), and the home's tab
// bar (the iOS glass bar over the content, the Android navigation bar), in both looks,
// light and dark. Written to build/screenshots/mobile-explore-*.png and
// mobile-home-tab-bar-*.png; each must show a drawn screen.
#include "mobile/native_shell/mobile_native_shell.h"

#include "fixtures/http/loopback_http_server.h"
#include "mobile/mobile_screen_shot.h"
#include "support/scoped_environment.h"
#include "support/sign_in_app_rig.h"

#include "ui/platform/orvex_platform_settings.h"

#include <QBuffer>
#include <QLinearGradient>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

using json = nlohmann::ordered_json;
using sign_in_rig::PhoneMode;
using sign_in_rig::SignInApp;

// A picture for the featured card: a warm gradient with a few shapes.
QByteArray featuredPicture()
{
    // A new QImage holds undefined pixels, so the gradient has to cover the whole rectangle before
    // the shapes go on top.
    QImage image(800, 500, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 800, 500);
    gradient.setColorAt(0, QColor(0xF8, 0x92, 0x32));
    gradient.setColorAt(1, QColor(0x3A, 0x2A, 0x66));
    painter.fillRect(image.rect(), gradient);
    painter.setBrush(QColor(255, 255, 255, 90));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPointF(560, 240), 150, 150);
    painter.drawRoundedRect(QRectF(120, 300, 260, 90), 24, 24);
    painter.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

void serveForum(LoopbackHttpServer &forum)
{
    // titles and categories are parallel arrays: entry i of one belongs to entry i of the other,
    // so a new topic needs a line in both and a higher loop bound.
    const char *titles[] = {"机械臂逆运动学入门：从 DH 参数到末端轨迹", "ROS2 小车建图后导航总是偏航怎么办？",
                            "人形机器人踢球功能的颜色阈值调节", "ESP32 固件烧录失败：Failed to connect 的排查",
                            "分享：用 micro:bit 做一个倾斜报警器", "LeRobot 录制数据集时摄像头掉帧"};
    const char *categories[] = {"教程", "问答", "问答", "问答", "作品分享", "问答"};
    json topics = json::array();
    // Category names become ids 1, 2 and 3, and the post counts run 3, 7, 11 up to 23. The names
    // are compared as std::string, since == on two char pointers would compare addresses.
    for (int i = 0; i < 6; ++i)
        topics.push_back({{"id", 100 + i}, {"title", titles[i]}, {"slug", "topic"}, {"posts_count", 3 + i * 4},
                          {"category_id", std::string(categories[i]) == "教程" ? 1 : std::string(categories[i]) == "问答" ? 2 : 3}});
    LoopbackHttpServer::Response latest;
    latest.body = QByteArray::fromStdString(json({{"topic_list", {{"topics", topics}}}}).dump());
    forum.route(QStringLiteral("/latest.json"), latest);
    LoopbackHttpServer::Response names;
    // These ids have to agree with the ones given to the topics above, or a row would get the
    // wrong category name.
    names.body = R"({"category_list":{"categories":[{"id":1,"name":"教程"},{"id":2,"name":"问答"},{"id":3,"name":"作品分享"}]}})";
    forum.route(QStringLiteral("/categories.json"), names);
    LoopbackHttpServer::Response picture;
    picture.body = featuredPicture();
    picture.contentType = "image/png";
    forum.route(QStringLiteral("/featured.png"), picture);
}

TEST(MobileHomeScreenshots, TheExploreTabAndTheTabBarInBothLooksLightAndDark)
{
    LoopbackHttpServer forum;
    ScopedEnvironment environment;
    // Both addresses are set before the first SignInApp is built, so the home loads from the
    // loopback server.
    environment.set("ORVEXDECK_FORUM_URL", forum.url(QStringLiteral("/")).toString().toUtf8());
    environment.set("ORVEXDECK_FEATURED_PICTURE_URL", forum.url(QStringLiteral("/featured.png")).toString().toUtf8());
    MobileNativeShell::setChannels(nullptr);
    // Two looks, two brightnesses and two feed states make eight runs, each with a new app. They
    // give eight explore pictures, and the loaded runs add four of the tab bar.
    for (const bool ios : {true, false}) {
        for (const bool dark : {false, true}) {
            OrvexPlatformSettings::instance()->setSystemDark(dark);
            const QString look = QString::fromLatin1(ios ? "ios" : "android") + (dark ? "-dark" : "-light");
            for (const bool loaded : {false, true}) {
                // The forum is shared by all runs, so the 503 has to be routed again each time.
                // Otherwise the next look would still get the topics of the one before and never
                // show the fallback rows.
                if (loaded)
                    serveForum(forum);
                else
                    forum.route(QStringLiteral("/latest.json"), {503});
                PhoneMode mode;
                mode.platform = ios ? OrvexTargetPlatform::IOS : OrvexTargetPlatform::Android;
                SignInApp app(mode);
                app.click(app.waitFor(QStringLiteral("mobile-auth-offline")));
                // The last row is waited for: index 5 of six topics, or index 1 of the two
                // fallback rows. The list is then complete in the picture.
                ASSERT_NE(app.waitFor(loaded ? QStringLiteral("mobile-explore-item-5") : QStringLiteral("mobile-explore-item-1")),
                          nullptr);
                if (loaded)
                    ASSERT_TRUE(spinUntil([&] { return sign_in_rig::shownNamed(app.root.get(), QStringLiteral("mobile-explore-hero-picture")) != nullptr; }));
                shootPhoneScreen(app.window, QStringLiteral("mobile-explore-") + look + (loaded ? "-loaded" : "-fallback"));
                if (loaded) {
                    // The bar over the scrolled list.
                    app.waitFor(QStringLiteral("mobile-explore-scroll"))->setProperty("contentY", 220);
                    // Cut to the lowest 120 points of a screen 844 high, from y = 724 down, where
                    // the bar lies.
                    shootPhoneScreen(app.window, QStringLiteral("mobile-home-tab-bar-") + look, 700,
                                     QRect(0, 844 - 120, 390, 120));
                }
            }
        }
    }
    // The dark setting belongs to the whole process, so it goes back to light for tests that run
    // later.
    OrvexPlatformSettings::instance()->setSystemDark(false);
}

} // namespace
