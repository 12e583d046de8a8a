import QtQuick
import OrvexDeck

// The three numbered steps; only completed ones can be tapped, to go back to them.
Item {
    id: stepper

    property int currentStep: 0
    property var onStepSelected: null

    readonly property var stepNames: ["设备开机", "连接网络", "扫描设备"]
    readonly property real _connectorWidth: 64
    readonly property real _gap: 10

    implicitHeight: 44
    implicitWidth: 760

    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(760, stepper.width)
        spacing: stepper._gap
        Repeater {
            model: 3
            Row {
                required property int index
                spacing: stepper._gap
                readonly property real pillWidth: (Math.min(760, stepper.width)
                                                   - 2 * (stepper._connectorWidth + 2 * stepper._gap)) / 3
                SetupStepPill {
                    width: parent.pillWidth
                    height: 44
                    number: index + 1
                    label: stepper.stepNames[index]
                    active: index === stepper.currentStep
                    completed: index < stepper.currentStep
                    onTap: index < stepper.currentStep && typeof stepper.onStepSelected === "function"
                           ? () => stepper.onStepSelected(index) : null
                }
                SetupStepConnector {
                    objectName: "jetson-setup-connector-" + (index + 1)
                    visible: index < 2
                    width: stepper._connectorWidth
                    anchors.verticalCenter: parent.verticalCenter
                    active: index < stepper.currentStep
                }
            }
        }
    }
}
