#pragma once

#include "support/sign_in_app_rig.h"

#include <QQuickItem>
#include <QString>

// The engine page of a phone portal browser, once it exists (none after 20 s).
inline QQuickItem *portalEnginePage(sign_in_rig::SignInApp &app, const QString &browserName)
{
    QQuickItem *page = nullptr;
    spinUntil([&] {
        QQuickItem *browser = sign_in_rig::shownNamed(app.root.get(), browserName);
        page = browser ? browser->property("controller").value<QQuickItem *>() : nullptr;
        return page != nullptr;
    }, 20000);
    return page;
}

// Whether the engine page ends up showing the document titled `title`, fully loaded.
inline bool waitForPortalTitle(QQuickItem *page, const QString &title)
{
    return spinUntil([&] { return page->property("title").toString() == title && !page->property("loading").toBool(); },
                     20000);
}
