import QtQuick
import OrvexDeck

// One configuration step framed with a back button and, once the step and those before
// it are complete, the continue button.
LeRobotWorkbenchPage {
    id: detail

    property var onBack: null
    property string backLabel
    property Component stepView: null
    property string guidanceNotice
    property string continueLabel
    property var onContinue: null

    objectName: "lerobot-configuration-detail"
    leading: Component {
        ProductExperienceBackButton {
            id: backButton
            objectName: "lerobot-detail-back"
            onPressed: detail.onBack
            OrvexToolTip {
                shown: backButton.hovered
                text: detail.backLabel
            }
        }
    }
    trailing: detail.continueLabel.length > 0 ? continueButton : null

    Component {
        id: continueButton
        LeRobotPrimaryActionButton {
            objectName: "lerobot-detail-continue"
            label: detail.continueLabel
            onPressed: detail.onContinue
        }
    }

    Column {
        width: parent.width
        spacing: 14
        LeRobotStatusBlock {
            objectName: "lerobot-profile-resume-notice"
            visible: detail.guidanceNotice.length > 0
            width: parent.width
            glyph: 0xE1F5
            title: "已返回需要完成的步骤"
            text: detail.guidanceNotice
        }
        LeRobotWorkbenchCard {
            width: parent.width
            spacing: 0
            Loader {
                width: parent.width
                sourceComponent: detail.stepView
            }
        }
    }
}
