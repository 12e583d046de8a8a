import QtQuick
import OrvexDeck

// The questions the model asks through AskUserQuestion: per question its options (one,
// or several in the order chosen) and a custom answer that wins over them; "确认" once
// every question is answered, "取消" ends the request without an answer. A new request
// starts with nothing chosen.
Item {
    id: card

    property bool isIOS: false
    property QtObject colors: null
    property MobileAgentPanelController controller: null
    readonly property AgentQuestionCardState state: controller.questionCard

    objectName: "mobile-agent-question-card"
    implicitHeight: visible ? box.height + 7 : 0

    Rectangle {
        id: box
        y: 7
        width: parent.width
        height: cardContent.implicitHeight + 17
        radius: 11
        color: Qt.alpha(card.colors.accent, 0.09)
        border.width: 1
        border.color: Qt.alpha(card.colors.accent, 0.32)

        Column {
            id: cardContent
            x: 10
            y: 9
            width: parent.width - 18
            spacing: 0

            Row {
                width: parent.width
                spacing: 7
                Text {
                    font.family: OrvexIcons.family
                    font.pixelSize: 18
                    text: OrvexIcons.glyph(0xE082) // circle-help
                    color: card.colors.accent
                }
                Text {
                    width: parent.width - 25 - count.width - 7
                    anchors.verticalCenter: parent.verticalCenter
                    text: "需要你的选择"
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                    color: card.colors.label
                }
                Text {
                    id: count
                    anchors.verticalCenter: parent.verticalCenter
                    text: card.state.countText
                    font.pixelSize: 11
                    color: card.colors.secondary
                }
            }

            Repeater {
                model: card.state.questions
                delegate: Column {
                    id: block
                    required property var modelData
                    width: cardContent.width
                    topPadding: 10
                    spacing: 0
                    Text {
                        width: parent.width
                        text: block.modelData.header + "  " + block.modelData.question
                        font.pixelSize: 13
                        lineHeight: 1.35
                        wrapMode: Text.Wrap
                        color: card.colors.label
                    }
                    Item { width: 1; height: 7 }
                    Flow {
                        width: parent.width
                        spacing: 6
                        Repeater {
                            model: block.modelData.options
                            delegate: OrvexTapTarget {
                                id: option
                                required property var modelData
                                objectName: "mobile-agent-question-option-" + block.modelData.id + "-" + modelData.label
                                readonly property string shownText: modelData.description !== ""
                                                                    ? modelData.label + "\n" + modelData.description
                                                                    : modelData.label
                                implicitWidth: optionText.width + 18
                                implicitHeight: optionText.implicitHeight + 12
                                semanticLabel: modelData.label
                                selected: modelData.chosen
                                borderRadius: 8
                                pressedScale: 1
                                pointerExitCancelsPress: true
                                onTap: () => card.state.choose(block.modelData.id, option.modelData.label)
                                Rectangle {
                                    anchors.fill: parent
                                    radius: 8
                                    color: option.modelData.chosen
                                           ? (card.isIOS ? card.colors.accent : Qt.alpha(card.colors.accent, 0.2))
                                           : (card.isIOS ? card.colors.chipFill : "transparent")
                                    border.width: card.isIOS || option.modelData.chosen ? 0 : 1
                                    border.color: card.colors.separator
                                }
                                // The widest line unwrapped, which the option takes when it fits.
                                Text {
                                    id: optionMeasure
                                    visible: false
                                    text: option.shownText
                                    font.pixelSize: 12
                                }
                                Text {
                                    id: optionText
                                    x: 9
                                    y: 6
                                    width: Math.min(optionMeasure.implicitWidth, cardContent.width - 18)
                                    text: option.shownText
                                    font.pixelSize: 12
                                    wrapMode: Text.Wrap
                                    color: option.modelData.chosen && card.isIOS ? "white"
                                         : option.modelData.chosen ? card.colors.label
                                         : card.colors.label
                                }
                            }
                        }
                    }
                    Item { width: 1; height: 6 }
                    OrvexTextField {
                        objectName: "mobile-agent-question-answer-" + block.modelData.id
                        inputKey: "mobile-agent-question-answer-" + block.modelData.id + "-input"
                        width: parent.width
                        controller: card.state.answerField(block.modelData.id)
                        hintText: "或输入自定义回答"
                        minLines: 1
                        maxLines: 2
                        style: OrvexTextStyles.style(12.5, Font.Normal)
                        fillColor: card.colors.background
                        borderColor: card.colors.separator
                        focusedBorderColor: card.colors.accent
                    }
                }
            }

            Item { width: 1; height: 6 }
            Row {
                anchors.right: parent.right
                spacing: 6
                MobileAgentInlineTextButton {
                    objectName: "mobile-agent-question-cancel"
                    anchors.verticalCenter: parent.verticalCenter
                    isIOS: card.isIOS
                    colors: card.colors
                    label: "取消"
                    onPressed: () => card.controller.cancelQuestions()
                }
                MobileAgentFilledButton {
                    objectName: "mobile-agent-question-confirm"
                    anchors.verticalCenter: parent.verticalCenter
                    colors: card.colors
                    label: "确认"
                    onPressed: card.state.answerable ? () => card.controller.submitQuestions() : null
                }
            }
        }
    }
}
