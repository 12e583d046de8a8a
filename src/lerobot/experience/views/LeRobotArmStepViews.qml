import QtQuick
import OrvexDeck

// The views of the arm steps (motors, calibration, teleoperation) for the detail page,
// and the confirmations the screen's tasks ask for (the arms' safety, the preparation of
// a managed model), shown over the window with a barrier that never dismisses them.
// `screenState`: the LeRobotExperienceState.
QtObject {
    id: views

    required property var screenState

    readonly property Component motors: Component {
        LeRobotMotorStep {
            objectName: "lerobot-motor-step"
            // The detail page scrolls; the step grows to its content inside it.
            height: contentHeight
            interactive: false
            motors: views.screenState.motorStep
            task: views.screenState.task
        }
    }
    readonly property Component calibration: Component {
        LeRobotCalibrationStep {
            objectName: "lerobot-calibration-step"
            height: contentHeight
            interactive: false
            calibration: views.screenState.calibrationStep
            task: views.screenState.task
        }
    }
    readonly property Component teleop: Component {
        LeRobotTeleoperationStep {
            objectName: "lerobot-teleoperation-step"
            height: contentHeight
            interactive: false
            teleop: views.screenState.teleopStep
            task: views.screenState.task
        }
    }

    readonly property Component _dialog: Component {
        LeRobotSafetyConfirmationDialog {}
    }
    readonly property Component _preparationDialog: Component {
        LeRobotManagedAssetPreparationDialog {}
    }
    readonly property Connections _confirmations: Connections {
        target: views.screenState ? views.screenState.safety : null
        function onRequested(dialog) {
            const safety = views.screenState.safety
            OrvexModalHost.showOrvexDialog(dialog.managedAsset === true ? views._preparationDialog : views._dialog, {
                barrierDismissible: false,
                properties: { dialog: dialog },
            }).whenFinished(confirmed => safety.answer(confirmed === true))
        }
    }
}
