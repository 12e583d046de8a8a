#pragma once

#include "mobile/explore/explore_feed_controller.h"
#include "products/portals/community_portal_controller.h"
#include "products/portals/resource_portal_controller.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

class MobileNativeShellHost;

// What the home creates when it starts; tests hand in stand-ins.
struct MobileHomeParts {
    std::function<CommunityPortalController *()> communityPortal;
    std::function<ResourcePortalController *()> resourcePortal;
    std::function<ExploreFeedController *()> exploreFeed;
    // Made on iOS only.
    std::function<std::unique_ptr<MobileNativeShellHost>()> nativeShellHost;

    // The real ones: the portals on their sites, the feed on the forum, the shell host on
    // the host's channels (MobileNativeShell::channels()).
    static MobileHomeParts production();
};

// The state of the phone home behind MobileHomeScreen: the selected tab, the three
// controllers the tabs share (created and owned here, disposed with the home) and, on
// iOS, the hand-over of the tab bar to a native shell. The home view makes one when it
// is first shown and it goes with the view.
class MobileHomeController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // Set once, before start().
    Q_PROPERTY(bool isIOS READ isIOS WRITE setIsIOS NOTIFY changed)
    // MobilePrimaryTab order: explore, products, community, resources.
    Q_PROPERTY(int selectedTab READ selectedTab NOTIFY changed)
    // The native shell draws the tab bar; the in-app bar is then absent.
    Q_PROPERTY(bool nativeTabBarActive READ nativeTabBarActive NOTIFY changed)
    Q_PROPERTY(ExploreFeedController *exploreFeed READ exploreFeed NOTIFY changed)
    Q_PROPERTY(CommunityPortalController *communityPortal READ communityPortal NOTIFY changed)
    Q_PROPERTY(ResourcePortalController *resourcePortal READ resourcePortal NOTIFY changed)

public:
    static constexpr int kTabCount = 4;

    explicit MobileHomeController(QObject *parent = nullptr);
    MobileHomeController(MobileHomeParts parts, QObject *parent);
    ~MobileHomeController() override;

    bool isIOS() const { return isIOS_; }
    void setIsIOS(bool isIOS);
    int selectedTab() const { return selectedTab_; }
    bool nativeTabBarActive() const { return nativeTabBarActive_; }
    ExploreFeedController *exploreFeed() const { return exploreFeed_; }
    CommunityPortalController *communityPortal() const { return communityPortal_; }
    ResourcePortalController *resourcePortal() const { return resourcePortal_; }
    MobileNativeShellHost *nativeShellHost() const { return nativeShellHost_.get(); }

    // Creates the portals and the feed, starts the feed's first load and, on iOS,
    // starts handing the tab bar to the native shell (not awaited). Once only.
    Q_INVOKABLE void start();
    // Completes when the hand-over has been answered (the tests' hook into start()).
    QCoro::Task<> handOverTabBarToNativeShell();

    // A tab chosen on the in-app bar: another tab is shown; the shown one changes nothing.
    Q_INVOKABLE void selectTab(int index);
    // A tab chosen on the native bar: the shown one returns to its first page.
    void selectTabFromNativeShell(int index);

    // The home's end: hides the native bar when it is active (not awaited), disposes the
    // shell host, then the community portal, the resource portal and the feed. Also
    // run when the controller is destroyed.
    void dispose();
    bool disposed() const { return disposed_; }

Q_SIGNALS:
    void changed();
    // The native bar re-selected the shown tab: its navigation returns to its first page.
    void popTabToFirstPage(int index);

private:
    MobileHomeParts parts_;
    bool isIOS_ = false;
    bool started_ = false;
    bool disposed_ = false;
    int selectedTab_ = 0;
    bool nativeTabBarActive_ = false;
    QPointer<ExploreFeedController> exploreFeed_;
    QPointer<CommunityPortalController> communityPortal_;
    QPointer<ResourcePortalController> resourcePortal_;
    std::unique_ptr<MobileNativeShellHost> nativeShellHost_;
};
