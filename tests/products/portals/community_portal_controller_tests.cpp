#include "products/portals/community_portal_controller.h"
#include "products/portals/portal_sites.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// Stands in for the portal browser: records what it is asked to load.
class RecordingBrowser : public QObject {
    Q_OBJECT
public:
    QList<QUrl> loads;
    Q_INVOKABLE void load(const QVariant &address) { loads.append(address.toUrl()); }
};

QUrl forum(const char *path)
{
    return QUrl(QStringLiteral("https://forum.orvexdeck.example") + QString::fromUtf8(path));
}

} // namespace

TEST(CommunityPortalControllerTest, OpensOnlyForumPagesAndLoadsThemOnceTheBrowserExists)
{
    CommunityPortalController controller;
    QSignalSpy changes(&controller, &CommunityPortalController::changed);
    EXPECT_EQ(controller.currentUri(), forum("/"));
    EXPECT_EQ(controller.selectedIndex(), -1) << "the forum home matches no shortcut";

    const char *ignored[] = {"https://elsewhere.test/latest", "https://login.orvexdeck.example/login",
                             "ftp://forum.orvexdeck.example/latest", "file:///etc/passwd", "javascript:alert(1)", ""};
    for (const char *address : ignored) {
        SCOPED_TRACE(address);
        controller.open(QUrl(QString::fromUtf8(address)));
        EXPECT_EQ(controller.currentUri(), forum("/"));
    }
    EXPECT_TRUE(changes.isEmpty());

    // A shortcut chosen before the browser exists is where the browser starts.
    const CommunityPortalDestination &latest = communityPortalDestinations().first();
    EXPECT_EQ(latest.uri(), forum("/latest"));
    controller.open(latest.uri());
    EXPECT_EQ(controller.currentUri(), forum("/latest"));
    EXPECT_EQ(controller.selectedIndex(), 0);

    RecordingBrowser browser;
    controller.attachContent(&browser);
    controller.open(communityPortalDestinations().last().uri());
    controller.open(communityPortalDestinations().last().uri());
    EXPECT_EQ(browser.loads, (QList<QUrl>{forum("/categories"), forum("/categories")}));
    EXPECT_EQ(changes.size(), 3) << "opening the current page again still notifies";
    EXPECT_EQ(controller.selectedIndex(), 8);
    controller.open(QUrl(QStringLiteral("http://forum.orvexdeck.example/c/announcements/12")));
    EXPECT_EQ(controller.selectedIndex(), 2) << "plain http forum pages are taken (the browser upgrades them)";

    RecordingBrowser replacement;
    controller.attachContent(&replacement);
    controller.open(forum("/latest"));
    EXPECT_EQ(replacement.loads.size(), 1);
    EXPECT_EQ(browser.loads.size(), 3);
}

TEST(CommunityPortalControllerTest, FollowsForumPagesTheBrowserStartsButNotTheLoginSite)
{
    CommunityPortalController controller;
    QSignalSpy changes(&controller, &CommunityPortalController::changed);
    controller.syncContentUri(QStringLiteral("https://forum.orvexdeck.example/latest"));
    EXPECT_EQ(controller.selectedIndex(), 0);
    controller.syncContentUri(QStringLiteral("https://forum.orvexdeck.example/t/welcome/42"));
    EXPECT_EQ(controller.selectedIndex(), -1) << "a topic page matches no shortcut";
    EXPECT_EQ(changes.size(), 2);

    const char *kept[] = {"https://login.orvexdeck.example/login?next=%2Flatest", "https://elsewhere.test/",
                          "http://[::1", "", "https://forum.orvexdeck.example/t/welcome/42"};
    for (const char *text : kept) {
        SCOPED_TRACE(text);
        controller.syncContentUri(QString::fromUtf8(text));
        EXPECT_EQ(controller.currentUri(), forum("/t/welcome/42"));
    }
    EXPECT_EQ(changes.size(), 2) << "an unchanged or foreign page does not notify";

    controller.syncContentUri(QStringLiteral("https://forum.orvexdeck.example/latest?order=views"));
    EXPECT_EQ(controller.selectedIndex(), 0) << "highlight by path, the query aside";
}

TEST(CommunityPortalControllerTest, ShortcutsAndAllowedHostsFollowTheForumAddress)
{
    const QByteArray saved = qgetenv("ORVEXDECK_FORUM_URL");
    qputenv("ORVEXDECK_FORUM_URL", "http://127.0.0.2:8088/ignored/path");
    CommunityPortalController controller;
    EXPECT_EQ(controller.currentUri(), QUrl(QStringLiteral("http://127.0.0.2:8088/")));
    EXPECT_EQ(communityPortalDestinations()[1].uri(),
              QUrl(QStringLiteral("http://127.0.0.2:8088/c/resource-center/resource-summary/75")));
    EXPECT_EQ(communityPortalAllowedHosts(), (QSet<QString>{"127.0.0.2", "login.orvexdeck.example"}));
    if (saved.isNull())
        qunsetenv("ORVEXDECK_FORUM_URL");
    else
        qputenv("ORVEXDECK_FORUM_URL", saved);
}

#include "community_portal_controller_tests.moc"
