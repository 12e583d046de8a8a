#pragma once

#include "hub_rig.h"
#include "auth/account_session.h"
#include "support/quick_scene_driver.h"
#include "support/test_account_session.h"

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
            // The sidebar's product card the hub's flights land on.
            Rectangle {
                objectName: view.heroKey.length > 0 ? view.heroKey
                            : view.host && typeof view.host.heroKey === "string" ? view.host.heroKey : "built-view-card"
                x: 16; y: 120; width: 220; height: 190
                radius: 14
                color: "#d8dde6"
                opacity: view.host && view.host.productCardOpacity !== undefined ? view.host.productCardOpacity
                                                                                 : view.productCardOpacity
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
using HubAccountSession = TestAccountSession;

// Keeps references into the rig, both for the clock and for the account, so the rig must outlive
// the driver. Declaring the rig first in a test is enough.
class HubViewDriver : public QuickSceneDriver {
public:
    // The base class gets a function that waits by running the rig's clock until the condition
    // holds, so waits in the view also move the hub's timed work forward.
    explicit HubViewDriver(HubRig &rig)
        : QuickSceneDriver([&rig](const std::function<bool()> &done) { return rig.clock->runUntil(done); }),
          account_(&rig.account)
    {
    }

    // Builds the scene; the screen starts the state.
    void load(DeviceHubState *hub, QSize size = QSize(1280, 820))
    {
        // The hub is passed as a plain pointer and stays owned by the caller, which must keep it
        // alive for as long as the scene shows it.
        QVariantMap properties{{QStringLiteral("hubState"), QVariant::fromValue(hub)}};
        // Signed out, both properties keep their null defaults, and the scene then gives the
        // screen no user name, no e-mail and no sign-out callback. Token and account session are
        // set together, so the scene never gets one without the other.
        if (hub->signedIn()) {
            properties.insert(QStringLiteral("authToken"), hub->authToken());
            properties.insert(QStringLiteral("authApi"), QVariant::fromValue<QObject *>(&account_));
        }
        // The fatal assertion needs a void function and returns only from load, so a test notices
        // a scene that failed to load through its next wait or lookup.
        ASSERT_TRUE(loadScene(kHubScene, QStringLiteral("hub_scene.qml"), properties, size));
    }

private:
    HubAccountSession account_;
};
