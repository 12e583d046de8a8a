// Pictures of the phone's 社区 and 资料 tabs from the real root, over the portals'
// loopback sites: the forum under its chips, the course catalogue, a course page and
// the catalogue's unavailable view, in both looks, light and dark. Written to
// build/screenshots/mobile-community-*.png and mobile-resources-*.png; each must show
// a drawn screen.
#include "mobile/home/mobile_home_controller.h"
#include "mobile/native_shell/mobile_native_shell.h"
#include "products/portals/resource_catalog_exception.h"
#include "products/portals/resource_portal_controller.h"

#include "mobile/mobile_portal_browser.h"
#include "mobile/mobile_portal_sites.h"
#include "mobile/mobile_screen_shot.h"
#include "support/sign_in_app_rig.h"

#include "ui/platform/orvex_platform_settings.h"

#include <gtest/gtest.h>

namespace {

using sign_in_rig::PhoneMode;
using sign_in_rig::SignInApp;

// Fades, the page's restyling and the chips settle.
constexpr int kPortalSettleMs = 900;

// The engine page of a portal browser once it has loaded a page titled `title`.
bool pageLoaded(SignInApp &app, const QString &browserName, const QString &title)
{
    QQuickItem *page = portalEnginePage(app, browserName);
    return page && waitForPortalTitle(page, title);
}

TEST(MobilePortalsScreenshots, TheCommunityAndResourcesTabsInBothLooksLightAndDark)
{
    MobilePortalSites sites;
    MobileNativeShell::setChannels(nullptr);
    for (const bool ios : {true, false}) {
        for (const bool dark : {false, true}) {
            OrvexPlatformSettings::instance()->setSystemDark(dark);
            const QString look = QString::fromLatin1(ios ? "ios" : "android") + (dark ? "-dark" : "-light");
            const QString tab = QString::fromLatin1(ios ? "ios-tab-" : "android-tab-");
            PhoneMode mode;
            mode.platform = ios ? OrvexTargetPlatform::IOS : OrvexTargetPlatform::Android;
            {
                SignInApp app(mode);
                app.click(app.waitFor(QStringLiteral("mobile-auth-offline")));
                ASSERT_NE(app.waitFor(QStringLiteral("mobile-home")), nullptr);
                app.click(app.waitFor(tab + QStringLiteral("2")));
                ASSERT_TRUE(pageLoaded(app, QStringLiteral("mobile-community-browser"), QStringLiteral("forum")));
                shootPhoneScreen(app.window, QStringLiteral("mobile-community-") + look, kPortalSettleMs);

                app.click(app.waitFor(tab + QStringLiteral("3")));
                ASSERT_NE(app.waitFor(QStringLiteral("mobile-resource-card-1-0")), nullptr);
                shootPhoneScreen(app.window, QStringLiteral("mobile-resources-catalogue-") + look, kPortalSettleMs);
                app.click(app.waitFor(QStringLiteral("mobile-resource-card-0-0")));
                ASSERT_TRUE(pageLoaded(app, QStringLiteral("mobile-resource-course-browser"), QStringLiteral("course page")));
                shootPhoneScreen(app.window, QStringLiteral("mobile-resources-course-page-") + look, kPortalSettleMs);
            }
            {
                SignInApp app(mode);
                app.click(app.waitFor(QStringLiteral("mobile-auth-offline")));
                QQuickItem *home = app.waitFor(QStringLiteral("mobile-home"));
                ASSERT_NE(home, nullptr);
                home->property("controller").value<MobileHomeController *>()->resourcePortal()->setLoader(
                    []() -> QCoro::Task<QList<ResourceCatalogCategory>> {
                        throw ResourceCatalogException(ResourceCatalogException::Kind::Network, QStringLiteral("offline"));
                        co_return {};
                    });
                app.click(app.waitFor(tab + QStringLiteral("3")));
                ASSERT_NE(app.waitFor(QStringLiteral("mobile-resources-unavailable")), nullptr);
                shootPhoneScreen(app.window, QStringLiteral("mobile-resources-unavailable-") + look, kPortalSettleMs);
            }
        }
    }
    OrvexPlatformSettings::instance()->setSystemDark(false);
}

} // namespace
