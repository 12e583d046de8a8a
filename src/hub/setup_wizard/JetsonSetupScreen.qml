import QtQuick
import OrvexDeck

// The three-step connect wizard for network robots, shown inside the hub's frame:
// header, stepper, the stage with the step's introduction and panel, and the footer.
// Its state lives in a JetsonSetupController; `onConnected(session, simulated, rect)`
// hands the open login to the hub, which owns it from then on.
Item {
    id: wizard

    property var title: null
    property var onBack: null
    property var onConnected: null
    // Tests hand in a controller over their own services; otherwise the wizard makes one.
    property JetsonSetupController controllerOverride: null

    readonly property JetsonSetupController controller: controllerOverride ? controllerOverride : ownController

    objectName: "jetson-setup-embedded"

    JetsonSetupController {
        id: ownController
        wifiPasswordDialog: passwordDialog
        manualLoginDialog: manualDialog
        nonDeviceWifiDialog: networkDialog
    }
    Component { id: passwordDialog; WifiPasswordDialog {} }
    Component { id: manualDialog; ManualSshLoginDialog {} }
    Component { id: networkDialog; NonDeviceWifiDialog {} }

    Component.onCompleted: {
        if (controllerOverride) {
            controllerOverride.wifiPasswordDialog = passwordDialog
            controllerOverride.manualLoginDialog = manualDialog
            controllerOverride.nonDeviceWifiDialog = networkDialog
        }
    }
    // Leaving the wizard (back, or the hub moving on) closes a login it still holds.
    Component.onDestruction: controller.close()

    Connections {
        target: wizard.controller
        function onConnected(session, simulated, cardRect) {
            if (typeof wizard.onConnected === "function")
                wizard.onConnected(session, simulated, cardRect)
        }
    }

    SetupHeader {
        id: header
        x: 28
        y: 28
        title: wizard.title
        onBack: wizard.onBack
    }
    SetupStepper {
        id: stepper
        objectName: "jetson-setup-stepper"
        anchors.horizontalCenter: parent.horizontalCenter
        y: header.y + header.height + 18
        width: Math.min(760, wizard.width - 56)
        currentStep: wizard.controller.stepIndex
        onStepSelected: index => wizard.controller.goToStep(index)
    }
    SetupStageCard {
        x: 28
        y: stepper.y + stepper.height + 22
        width: wizard.width - 56
        height: Math.max(0, footer.y - y - 22)
        stepIndex: wizard.controller.stepIndex
        wizard: wizard.controller
    }
    SetupFooter {
        id: footer
        objectName: "jetson-setup-footer"
        x: 28
        y: wizard.height - height - 24
        width: wizard.width - 56
        canGoBack: wizard.controller.canGoBack
        isLastStep: wizard.controller.isLastStep
        canGoNext: wizard.controller.canGoNext
        onPrevious: () => wizard.controller.previousStep()
        onNext: () => wizard.controller.handlePrimaryAction()
    }
}
