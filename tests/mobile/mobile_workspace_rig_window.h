#pragma once

#include "mobile/mobile_products_rig.h"
#include "mobile/workspace/mobile_device_workspace.h"

#include <QTest>

// The workspace of the robot on the phone, opened from the real root: phone mode, the
// products tab, the saved robot's card (a login), its workspace page.
inline MobileDeviceWorkspace *openPhoneWorkspace(sign_in_rig::SignInApp &app, bool ios)
{
    if (!openPhoneProductsTab(app, ios) || !app.waitFor(QStringLiteral("mobile-saved-device-0")))
        return nullptr;
    QTest::qWait(450);
    app.click(app.waitFor(QStringLiteral("mobile-saved-device-0")));
    QQuickItem *page = app.waitFor(QStringLiteral("mobile-device-workspace"));
    if (!page)
        return nullptr;
    QTest::qWait(450); // the page's motion
    return page->property("workspace").value<MobileDeviceWorkspace *>();
}

// Taps a section of the workspace's selector and waits for its view.
inline QQuickItem *showWorkspaceSection(sign_in_rig::SignInApp &app, const QString &key, const QString &view)
{
    app.click(app.waitFor(QStringLiteral("mobile-workspace-section-") + key));
    return app.waitFor(view);
}
