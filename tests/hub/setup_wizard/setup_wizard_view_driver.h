#pragma once

#include "setup_wizard_rig.h"
#include "support/quick_scene_driver.h"

#include <gtest/gtest.h>

// The wizard in a window of its own over a rig's controller, with the modal and toast
// layers the root gives it; the hand-overs it reports are counted in `handOvers`.
inline const char *const kWizardScene = R"(
import QtQuick
import OrvexDeck

Item {
    id: root
    property JetsonSetupController controller: null
    property int handOvers: 0
    property bool handedOverSimulated: false
    property var handedOverRect: null
    property int backs: 0

    Rectangle { id: backdrop; anchors.fill: parent; color: OrvexTheme.colors.windowBackground }

    JetsonSetupScreen {
        anchors.fill: parent
        controllerOverride: root.controller
        onBack: () => root.backs++
        onConnected: (session, simulated, rect) => {
            root.handOvers++
            root.handedOverSimulated = simulated
            root.handedOverRect = rect
        }
    }
    Item {
        id: modalLayer
        anchors.fill: parent
        Component.onCompleted: { OrvexModalHost.overlay = modalLayer; OrvexModalHost.backdrop = backdrop }
    }
    Item {
        id: toastLayer
        anchors.fill: parent
        Component.onCompleted: OrvexToasts.overlay = toastLayer
    }
}
)";

class WizardViewDriver : public QuickSceneDriver {
public:
    explicit WizardViewDriver(SetupWizardRig &rig)
        : QuickSceneDriver([&rig](const std::function<bool()> &done) { return rig.clock->runUntil(done); }), rig_(rig)
    {
        // The real dialogs answer, not the rig's scripted prompts.
        rig_.services.askWifiPassword = {};
        rig_.services.askManualLogin = {};
        rig_.services.confirmNonDeviceWifi = {};
    }
    // The scene goes first: it closes the wizard it shows.
    ~WizardViewDriver() { unload(); }

    JetsonSetupController *load(QSize size = QSize(1280, 820))
    {
        controller_ = rig_.start();
        const bool loaded = loadScene(kWizardScene, QStringLiteral("wizard_scene.qml"),
                                      {{QStringLiteral("controller"), QVariant::fromValue(controller_.get())}}, size);
        return loaded ? controller_.get() : nullptr;
    }

    // Sets the text of the field under key as typing would (through its controller).
    void type(const QString &key, const QString &text)
    {
        ASSERT_TRUE(waitShown(key)) << key.toStdString();
        QObject *controller = shown(key)->property("controller").value<QObject *>();
        ASSERT_TRUE(controller) << key.toStdString();
        controller->setProperty("text", text);
        QCoreApplication::processEvents();
    }
    QString fieldText(const QString &key) const
    {
        QQuickItem *field = shown(key);
        QObject *controller = field ? field->property("controller").value<QObject *>() : nullptr;
        return controller ? controller->property("text").toString() : QString();
    }

private:
    SetupWizardRig &rig_;
    std::unique_ptr<JetsonSetupController> controller_;
};
