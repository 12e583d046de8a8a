/*
 * Loads a small QML scene with the agent panel and an overlay item, hands it a borrowed session,
 * and points the application-wide modal host at that scene. show() has to succeed before
 * controller is used. The destructor closes what is still open, detaches the host and then unloads
 * the scene, so a session declared before the rig outlives everything that refers to it.
 */
#pragma once

#include "mobile/agent/mobile_agent_panel_controller.h"
#include "ui/modal/orvex_modal_host.h"
#include "ui/modal/orvex_modal_route.h"

#include "support/coro_test_support.h"
#include "support/quick_scene_driver.h"

#include <QQuickItem>

// The phone agent section in a phone-sized window of its own, with the modal layer its
// sheets and dialogs open on, over whatever session the test hands it.
struct MobileAgentRig {
    // The layer's z of 10 puts sheets opened on it above the panel. The panel alias and the
    // overlay property are how show() reaches both items.
    static constexpr const char *kScene = R"(
import QtQuick
import OrvexDeck
Rectangle {
    id: root
    property bool isIOS: false
    property QtObject session: null
    property Item overlay: layer
    property alias panel: panel
    color: isIOS ? MobileTheme.ios.systemBackground : MobileTheme.material.scheme.surface
    MobileAgentPanel {
        id: panel
        anchors.fill: parent
        isIOS: root.isIOS
        session: root.session
    }
    Item { id: layer; anchors.fill: parent; z: 10 }
}
)";

    QuickSceneDriver scene{[](const std::function<bool()> &met) { return spinUntil(met, 20000); }};
    MobileAgentPanelController *controller = nullptr;

    // False means the scene did not load or its panel offers no controller; controller is null in
    // the second case.
    bool show(QObject *session, bool isIOS, QSize size = QSize(390, 760))
    {
        if (!scene.loadScene(kScene, QStringLiteral("MobileAgentScene.qml"),
                             {{QStringLiteral("isIOS"), isIOS},
                              {QStringLiteral("session"), QVariant::fromValue<QObject *>(session)}},
                             size))
            return false;
        OrvexModalHost::instance()->setOverlay(scene.root()->property("overlay").value<QQuickItem *>());
        OrvexModalHost::instance()->setBackdrop(scene.root());
        auto *panel = scene.root()->property("panel").value<QQuickItem *>();
        controller = panel ? panel->property("controller").value<MobileAgentPanelController *>() : nullptr;
        return controller != nullptr;
    }

    // The titles of the bubbles shown, in timeline order.
    QStringList messageTitles()
    {
        QStringList titles;
        for (QQuickItem *item : itemsNamed(scene.window().contentItem(), QStringLiteral("mobile-agent-message-title-text")))
            if (item->isVisible())
                titles.append(item->property("text").toString());
        return titles;
    }

    ~MobileAgentRig()
    {
        // Each poll closes the top route and then counts again, so stacked modals leave from the
        // top down while their scene is still loaded.
        spinUntil([] {
            if (OrvexModalRoute *route = OrvexModalHost::instance()->topRoute())
                route->close();
            return OrvexModalHost::instance()->count() == 0;
        });
        // The host outlives the rig, so it must let go of both items before unload() takes the
        // scene away.
        OrvexModalHost::instance()->setOverlay(nullptr);
        OrvexModalHost::instance()->setBackdrop(nullptr);
        scene.unload();
    }
};
