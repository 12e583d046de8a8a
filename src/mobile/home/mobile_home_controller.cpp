/*
 * Keeps the state of the phone's home: the selected tab, the three controllers shared by the tabs,
 * and the native tab bar on iOS. Nothing is built until start() calls the factories in parts_. On
 * iOS a coroutine then asks the shell host to take the bar, and taps on that bar come back through
 * a callback. Tab changes from either bar end in the same selectedTab_ and changed(). dispose()
 * ends it for good, since start() and both selection methods do nothing afterwards.
 */
#include "mobile/home/mobile_home_controller.h"

#include "mobile/explore/explore_feed_controller.h"
#include "mobile/native_shell/mobile_native_shell.h"
#include "mobile/native_shell/mobile_native_shell_host.h"
#include "products/portals/community_portal_controller.h"
#include "products/portals/resource_portal_controller.h"

MobileHomeParts MobileHomeParts::production()
{
    MobileHomeParts parts;
    parts.communityPortal = [] { return new CommunityPortalController; };
    parts.resourcePortal = [] { return new ResourcePortalController; };
    parts.exploreFeed = [] { return new ExploreFeedController; };
    parts.nativeShellHost = [] { return std::make_unique<MobileNativeShellHost>(MobileNativeShell::channels()); };
    return parts;
}

MobileHomeController::MobileHomeController(QObject *parent)
    : MobileHomeController(MobileHomeParts::production(), parent)
{
}

MobileHomeController::MobileHomeController(MobileHomeParts parts, QObject *parent)
    : QObject(parent)
    , parts_(std::move(parts))
{
}

MobileHomeController::~MobileHomeController() { dispose(); }

void MobileHomeController::setIsIOS(bool isIOS)
{
    // An equal value emits nothing, so bindings are not run again without a change.
    if (isIOS_ == isIOS)
        return;
    isIOS_ = isIOS;
    Q_EMIT changed();
}

void MobileHomeController::start()
{
    if (started_ || disposed_)
        return;
    // Set before anything is created or emitted, so a handler of changed() that calls start()
    // again returns at once.
    started_ = true;
    // The controllers are children of the home, so they go with it after dispose().
    communityPortal_ = parts_.communityPortal();
    communityPortal_->setParent(this);
    resourcePortal_ = parts_.resourcePortal();
    resourcePortal_->setParent(this);
    exploreFeed_ = parts_.exploreFeed();
    exploreFeed_->setParent(this);
    // The getters return null before start(), so views learn of the new controllers here, before
    // the feed begins to load.
    Q_EMIT changed();
    exploreFeed_->load();
    if (isIOS_) {
        nativeShellHost_ = parts_.nativeShellHost();
        handOverTabBarToNativeShell();
    }
}

QCoro::Task<> MobileHomeController::handOverTabBarToNativeShell()
{
    if (!nativeShellHost_ || disposed_)
        co_return;
    // The controller may be destroyed while the request is pending or while the host still holds
    // the callback. The QPointer then turns null, where a captured this would dangle.
    QPointer<MobileHomeController> self(this);
    MobileNativeShellHost::TabSelection onSelect = [self](int index) {
        if (self)
            self->selectTabFromNativeShell(index);
    };
    QCoro::Task<bool> asking = nativeShellHost_->configureTabs(std::move(onSelect), selectedTab_);
    const bool accepted = co_await std::move(asking);
    if (!accepted)
        co_return;
    // Dialogs go native from now on, even when this home has gone meanwhile.
    MobileNativeShell::instance()->setActive(true);
    // self is tested first, because disposed_ can only be read while the object exists.
    if (!self || self->disposed_)
        co_return;
    self->nativeTabBarActive_ = true;
    Q_EMIT self->changed();
}

void MobileHomeController::selectTab(int index)
{
    if (disposed_ || index < 0 || index >= kTabCount || index == selectedTab_)
        return;
    selectedTab_ = index;
    Q_EMIT changed();
}

void MobileHomeController::selectTabFromNativeShell(int index)
{
    if (disposed_ || index < 0 || index >= kTabCount)
        return;
    // With tab 2 shown, index 2 emits popTabToFirstPage(2) and no changed().
    if (index == selectedTab_) {
        Q_EMIT popTabToFirstPage(index);
        return;
    }
    selectedTab_ = index;
    Q_EMIT changed();
}

void MobileHomeController::dispose()
{
    if (disposed_)
        return;
    // Set before the teardown, so a nested call, or the destructor after an explicit dispose(),
    // does nothing.
    disposed_ = true;
    if (nativeShellHost_) {
        if (nativeTabBarActive_)
            nativeShellHost_->setTabBarVisible();
        nativeShellHost_->dispose();
    }
    if (communityPortal_)
        communityPortal_->dispose();
    if (resourcePortal_)
        resourcePortal_->dispose();
    if (exploreFeed_)
        exploreFeed_->dispose();
}
