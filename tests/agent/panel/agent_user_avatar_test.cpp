// The user's avatar beside each prompt follows the signed-in account's picture: the
// picture while the account has one, the person icon otherwise and after signing out.
#include "auth/avatar/account_avatar_cache.h"
#include "support/await_task.h"
#include "support/quick_scene_driver.h"

#include <QBuffer>
#include <QImage>

namespace {

// Encodes the picture in memory, since the cache is given image file bytes and not a QImage.
QByteArray pngPicture()
{
    QImage picture(32, 32, QImage::Format_RGB32);
    picture.fill(QColor(0x2f, 0x66, 0xa4));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return bytes;
}

TEST(AgentUserAvatar, FollowsTheSignedInAccountsPicture)
{
    // The cache is one shared instance, so an account left active by an earlier test would show
    // its picture here. Clearing the key first gives a known start.
    AccountAvatarCache &cache = *AccountAvatarCache::instance();
    cache.setActiveKey(std::nullopt);
    QuickSceneDriver scene([](const std::function<bool()> &condition) { return spinUntil(condition, 10000); });
    ASSERT_TRUE(scene.loadScene("import QtQuick\nimport OrvexDeck\nAgentTimeline { width: 700; height: 400 }",
                                QStringLiteral("AvatarTimeline.qml"), {}, QSize(700, 400)));
    QObject *model = scene.root()->property("model").value<QObject *>();
    ASSERT_NE(model, nullptr);
    const QVariantMap prompt{{QStringLiteral("id"), QStringLiteral("u")}, {QStringLiteral("role"), QStringLiteral("user")},
                             {QStringLiteral("content"), QStringLiteral("你好")}, {QStringLiteral("createdAt"), 1.7e12}};
    // The call is looked up by name at run time, so the argument types must match the method's
    // signature. A mismatch would show only in the wait below, where no avatar appears.
    QMetaObject::invokeMethod(model, "showMessages", Q_ARG(QVariantList, QVariantList{prompt}), Q_ARG(bool, false),
                              Q_ARG(QString, QString()), Q_ARG(QString, QString()));
    ASSERT_TRUE(scene.waitShown(QStringLiteral("agent-user-avatar")));
    // The same item is kept through both account changes, so its property has to follow the cache
    // while the prompt stays on screen.
    QQuickItem *picture = scene.shown(QStringLiteral("agent-user-avatar-picture"));
    ASSERT_NE(picture, nullptr);
    EXPECT_FALSE(picture->property("hasPicture").toBool()) << "nobody signed in: the person icon";

    // The picture is stored before the account becomes active, so it is already there when the key
    // changes.
    cache.update(QStringLiteral("ada@example.com"), pngPicture());
    cache.setActiveKey(QStringLiteral("ada@example.com"));
    // The property is polled because it need not have changed by the time setActiveKey returns.
    EXPECT_TRUE(spinUntil([&] { return picture->property("hasPicture").toBool(); }, 5000)) << "her picture";

    cache.setActiveKey(std::nullopt);
    EXPECT_TRUE(spinUntil([&] { return !picture->property("hasPicture").toBool(); }, 5000)) << "signed out: the icon again";
}

} // namespace
