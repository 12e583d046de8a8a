import QtQuick
import OrvexDeck

// A vertical list of guided steps, each {title, description, state} with state a
// ProductGuidedStepState: numbered markers joined by a line, the current step in the
// accent colour and finished steps ticked.
Rectangle {
    id: sequence

    property var steps: []

    implicitWidth: 320
    implicitHeight: rows.implicitHeight + 14 + 12
    radius: 10
    color: OrvexTheme.palette.fill
    border.width: 1
    border.color: OrvexTheme.palette.border

    component StepRow: Item {
        id: stepRow

        required property int index
        required property var step
        required property bool isLast

        readonly property int stepState: step.state
        readonly property color stateColor: stepState === ProductGuidedStepState.Complete ? OrvexTheme.palette.success
                                          : stepState === ProductGuidedStepState.Active ? OrvexTheme.palette.accent
                                          : OrvexTheme.palette.textTertiary
        readonly property string stateLabel: stepState === ProductGuidedStepState.Complete ? "已完成"
                                           : stepState === ProductGuidedStepState.Active ? "当前步骤" : "待进行"
        readonly property var _descriptionStyle: OrvexTextStyles.style(12, Font.Normal, 0, 1.4)
        readonly property var _numberStyle: OrvexTextStyles.style(11, Font.Bold, 0)

        objectName: "product-guided-step-" + index
        implicitHeight: text.implicitHeight
        Accessible.role: Accessible.StaticText
        Accessible.name: "步骤 " + (index + 1) + "，" + step.title + "，" + stateLabel + "。" + step.description

        Rectangle {
            id: marker
            objectName: "product-guided-marker"
            x: 2
            width: 24
            height: 24
            radius: 12
            color: Qt.rgba(stepRow.stateColor.r, stepRow.stateColor.g, stepRow.stateColor.b, 0.13)
            border.width: 1
            border.color: Qt.rgba(stepRow.stateColor.r, stepRow.stateColor.g, stepRow.stateColor.b, 0.52)

            // The tick in the icon font, the number in the product's own (an empty family
            // would fall to the system's default, a serif on some machines).
            Text {
                Accessible.ignored: true
                anchors.centerIn: parent
                objectName: "product-guided-check"
                visible: stepRow.stepState === ProductGuidedStepState.Complete
                font.family: OrvexIcons.family
                font.pixelSize: 15
                text: OrvexIcons.glyph(0xE06C)
                color: stepRow.stateColor
            }
            Text {
                Accessible.ignored: true
                anchors.centerIn: parent
                objectName: "product-guided-number"
                visible: stepRow.stepState !== ProductGuidedStepState.Complete
                font: stepRow._numberStyle.font
                text: String(stepRow.index + 1)
                color: stepRow.stateColor
            }
        }
        Rectangle {
            objectName: "product-guided-connector"
            visible: !stepRow.isLast
            x: 13.5
            y: marker.height + 4
            width: 1
            height: Math.max(0, stepRow.height - y - 4)
            color: stepRow.stepState === ProductGuidedStepState.Complete
                   ? Qt.rgba(OrvexTheme.palette.success.r, OrvexTheme.palette.success.g, OrvexTheme.palette.success.b, 0.38)
                   : OrvexTheme.palette.separator
        }
        Column {
            id: text
            x: 28 + 10
            width: Math.max(0, stepRow.width - x)
            spacing: 3
            bottomPadding: stepRow.isLast ? 2 : 16

            Text {
                Accessible.ignored: true
                width: parent.width
                wrapMode: Text.Wrap
                text: stepRow.step.title
                font.pixelSize: 13
                font.weight: Font.DemiBold
                font.letterSpacing: 0
                color: stepRow.stepState === ProductGuidedStepState.Pending ? OrvexTheme.palette.textSecondary
                                                                        : OrvexTheme.palette.textPrimary
            }
            Text {
                Accessible.ignored: true
                width: parent.width
                wrapMode: Text.Wrap
                text: stepRow.step.description
                font: stepRow._descriptionStyle.font
                lineHeightMode: Text.FixedHeight
                lineHeight: stepRow._descriptionStyle.lineHeight
                color: OrvexTheme.palette.textSecondary
            }
        }
    }

    Column {
        id: rows
        x: 14
        y: 14
        width: sequence.width - 28

        Repeater {
            model: sequence.steps ? sequence.steps.length : 0
            delegate: StepRow {
                width: rows.width
                step: sequence.steps[index]
                isLast: index === sequence.steps.length - 1
            }
        }
    }
}
