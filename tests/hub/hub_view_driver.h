#pragma once

#include "hub_rig.h"
#include "auth/account_session.h"
#include "support/quick_item_search.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <gtest/gtest.h>

// The hub screen over a rig's state in a window of its own, with the modal and toast
// layers the root gives it and stand-ins for the root's builders. Counts the calls of
// its callbacks.
inline const char *const kHubScene = R"(
import QtQuick
import OrvexDeck

Item {
    id: root
    width: 1280
    height: 820
    property DeviceHubState hubState: null
    property var authToken: null
    property AccountSession authApi: null
    property int backToLogin: 0
    property int signOuts: 0
    property bool dark: false

    Rectangle { anchors.fill: parent; color: OrvexTheme.colors.windowBackground }

    Component {
        id: standIn
        Item {
            id: view
            property var host: null
            property var connection: null
            property string heroKey
            property real productCardOpacity: 1
            property real backReveal: 1
            objectName: "built-view"
            Text {
                objectName: "built-view-title"
                text: view.connection ? "workbench " + view.connection.serial
                      : (view.host && view.host.seriesId ? "chooser " + view.host.seriesId : "experience")
            }
            Rectangle {
                objectName: "built-view-back"
                x: 200; width: 60; height: 40
                MouseArea {
                    anchors.fill: parent
                    onClicked: view.connection ? view.connection.onBack()
                               : view.host.onBack ? view.host.onBack() : view.host.onExit()
                }
            }
        }
    }

    JetsonExperienceScreen {
        objectName: "hub-screen"
        anchors.fill: parent
        hubState: root.hubState
        authApi: root.authApi
        authToken: root.authToken
        accountUsername: root.authToken ? "ada" : null
        accountEmail: root.authToken ? "ada@example.org" : null
        onBackToLogin: () => root.backToLogin++
        onSignOut: root.authToken ? () => root.signOuts++ : null
        leRobotSelectionBuilder: standIn
        leRobotWorkbenchBuilder: standIn
        embeddedSelectionBuilder: standIn
        embeddedWorkbenchBuilder: standIn
        deviceWorkbenchBuilder: standIn
    }
    Item {
        id: modalLayer
        anchors.fill: parent
        Component.onCompleted: OrvexModalHost.overlay = modalLayer
    }
    Item {
        id: toastLayer
        anchors.fill: parent
        Component.onCompleted: OrvexToasts.overlay = toastLayer
    }
}
)";

// The root's account session as the account chip reads it: the rig's account client.
class HubAccountSession : public AccountSession {
public:
    explicit HubAccountSession(AuthApi *client) : client_(client) {}
    AuthApi *authClient() const override { return client_; }
    const std::shared_ptr<AuthLocalStore> &loginStore() const override { return store_; }
    const AuthLocalPrefs &localPrefs() const override { return prefs_; }
    void signInCompleted(AuthClientSession) override {}
    void continueOffline() override {}
    bool openWebAddress(const QUrl &) const override { return false; }

private:
    AuthApi *client_;
    std::shared_ptr<AuthLocalStore> store_;
    AuthLocalPrefs prefs_;
};

class HubViewDriver {
public:
    explicit HubViewDriver(HubRig &rig) : rig_(rig), account_(&rig.account)
    {
        engine_.addImportPath(QStringLiteral("qrc:/"));
    }
    ~HubViewDriver()
    {
        root_.reset();
        QCoreApplication::processEvents();
    }

    // Builds the scene; the screen starts the state.
    void load(DeviceHubState *hub, QSize size = QSize(1280, 820))
    {
        window_.resize(size);
        QQmlComponent component(&engine_);
        component.setData(kHubScene, QUrl(QStringLiteral("qrc:/hub_scene.qml")));
        QVariantMap properties{{QStringLiteral("hubState"), QVariant::fromValue(hub)}};
        if (hub->signedIn()) {
            properties.insert(QStringLiteral("authToken"), hub->authToken());
            properties.insert(QStringLiteral("authApi"), QVariant::fromValue<QObject *>(&account_));
        }
        root_.reset(qobject_cast<QQuickItem *>(component.createWithInitialProperties(properties)));
        ASSERT_TRUE(root_) << component.errorString().toStdString();
        root_->setParentItem(window_.contentItem());
        root_->setSize(window_.size());
        window_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
    }

    QQuickItem *root() const { return root_.get(); }
    QQuickWindow &window() { return window_; }

    // The first shown item with that key (visible, not faded out), or none.
    QQuickItem *shown(const QString &key) const
    {
        for (QQuickItem *item : itemsNamed(window_.contentItem(), key))
            if (item->isVisible() && effectiveOpacity(item) > 0.01)
                return item;
        return nullptr;
    }
    int shownCount(const QString &key) const
    {
        int count = 0;
        for (QQuickItem *item : itemsNamed(window_.contentItem(), key))
            count += item->isVisible() && effectiveOpacity(item) > 0.01 ? 1 : 0;
        return count;
    }
    bool waitShown(const QString &key) { return rig_.clock->runUntil([&] { return shown(key) != nullptr; }); }
    bool waitGone(const QString &key) { return rig_.clock->runUntil([&] { return shown(key) == nullptr; }); }

    // The text of every shown Text item under the key, in tree order.
    QStringList texts(const QString &key) const
    {
        QStringList found;
        if (QQuickItem *item = shown(key))
            collectTexts(item, found);
        return found;
    }

    void tap(const QString &key)
    {
        ASSERT_TRUE(waitShown(key)) << key.toStdString();
        QQuickItem *target = shown(key);
        const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(&window_, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
        QCoreApplication::processEvents();
    }
    void doubleTap(const QString &key)
    {
        ASSERT_TRUE(waitShown(key)) << key.toStdString();
        QQuickItem *target = shown(key);
        const QPoint centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
        QTest::mouseClick(&window_, Qt::LeftButton, Qt::NoModifier, centre);
        QTest::mouseClick(&window_, Qt::LeftButton, Qt::NoModifier, centre);
        QCoreApplication::processEvents();
    }

    // Lets the animations of the page settle (real time: they run on the window's clock).
    void settle(int ms = 450) { QTest::qWait(ms); }

private:
    static qreal effectiveOpacity(QQuickItem *item)
    {
        qreal opacity = 1;
        for (QQuickItem *at = item; at; at = at->parentItem()) {
            if (!at->isVisible())
                return 0;
            opacity *= at->opacity();
        }
        return opacity;
    }
    static void collectTexts(QQuickItem *item, QStringList &found)
    {
        if (!item->isVisible())
            return;
        if (item->inherits("QQuickText"))
            found.append(item->property("text").toString());
        for (QQuickItem *child : item->childItems())
            collectTexts(child, found);
    }

    HubRig &rig_;
    HubAccountSession account_;
    QQuickWindow window_;
    QQmlEngine engine_;
    std::unique_ptr<QQuickItem> root_;
};
