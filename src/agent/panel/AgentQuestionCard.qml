import QtQuick
import OrvexDeck

// The questions the agent asked: option chips (single or multiple choice) and a free
// answer per question; "确认选择" once every question is answered.
Rectangle {
    id: card

    required property AgentPanelController controller
    readonly property AgentQuestionCardState state: controller.questionCard

    objectName: "agent-question-card"
    implicitHeight: column.implicitHeight + 24
    radius: 12
    color: OrvexTheme.colors.backgroundRaised
    border.width: 1
    border.color: OrvexTheme.palette.border

    Column {
        id: column
        x: 14
        y: 12
        width: card.width - 28
        spacing: 12

        Row {
            width: parent.width
            spacing: 8
            Text {
                font.family: OrvexIcons.family
                font.pixelSize: 18
                text: OrvexIcons.glyph(0xE082)
                color: OrvexTheme.palette.accent
            }
            Text {
                id: heading
                text: "需要你的选择"
                font: OrvexTextStyles.style(13.5, Font.DemiBold).font
                color: OrvexTheme.palette.textPrimary
            }
            Item { width: Math.max(0, parent.width - 26 - heading.width - count.width - 16); height: 1 }
            Text {
                id: count
                objectName: "agent-question-count"
                text: card.state.countText
                font: OrvexTextStyles.style(11.5, Font.Normal).font
                color: OrvexTheme.palette.textTertiary
            }
        }

        Repeater {
            model: card.state.questions
            delegate: Column {
                id: block
                required property var modelData
                objectName: "agent-question-" + modelData.id
                width: column.width
                spacing: 8

                Row {
                    width: parent.width
                    spacing: 10
                    Text {
                        id: tag
                        text: block.modelData.header
                        font: OrvexTextStyles.style(11.5, Font.Normal).font
                        color: OrvexTheme.palette.textTertiary
                    }
                    Text {
                        width: parent.width - tag.width - 10
                        text: block.modelData.question
                        wrapMode: Text.Wrap
                        font.pixelSize: 13
                        color: OrvexTheme.palette.textPrimary
                    }
                }
                Flow {
                    width: parent.width
                    spacing: 7
                    Repeater {
                        model: block.modelData.options
                        delegate: OrvexTapTarget {
                            id: chip
                            required property var modelData
                            objectName: "agent-question-option-" + block.modelData.id + "-" + modelData.label
                            width: Math.max(100, Math.min(300, chipColumn.implicitWidth + 20))
                            height: chipColumn.implicitHeight + 14
                            semanticLabel: modelData.label
                            onTap: () => card.state.choose(block.modelData.id, chip.modelData.label)
                            Rectangle {
                                anchors.fill: parent
                                radius: 9
                                color: chip.modelData.chosen
                                       ? Qt.rgba(OrvexTheme.palette.accent.r, OrvexTheme.palette.accent.g, OrvexTheme.palette.accent.b, 0.14)
                                       : OrvexTheme.palette.surface
                                border.width: chip.modelData.chosen ? 1.2 : 1
                                border.color: chip.modelData.chosen ? OrvexTheme.palette.accent : OrvexTheme.palette.border
                            }
                            Column {
                                id: chipColumn
                                x: 10
                                y: 7
                                width: Math.min(280, Math.max(label.implicitWidth, description.implicitWidth))
                                Text {
                                    id: label
                                    width: parent.width
                                    text: chip.modelData.label
                                    elide: Text.ElideRight
                                    font: OrvexTextStyles.style(12.5, Font.Medium).font
                                    color: OrvexTheme.palette.textPrimary
                                }
                                Text {
                                    id: description
                                    visible: text.length > 0
                                    width: parent.width
                                    text: chip.modelData.description
                                    wrapMode: Text.Wrap
                                    maximumLineCount: 2
                                    elide: Text.ElideRight
                                    font.pixelSize: 11
                                    color: OrvexTheme.palette.textTertiary
                                }
                            }
                        }
                    }
                }
                OrvexTextField {
                    objectName: "agent-question-answer-" + block.modelData.id
                    inputKey: "agent-question-answer-" + block.modelData.id + "-input"
                    width: parent.width
                    controller: card.state.answerField(block.modelData.id)
                    hintText: "或输入自定义回答"
                    minLines: 1
                    maxLines: 3
                    style: OrvexTextStyles.style(12.5, Font.Normal)
                }
            }
        }

        Row {
            anchors.right: parent.right
            spacing: 8
            OrvexActionButton {
                objectName: "agent-question-cancel"
                label: "取消"
                role: OrvexActionRole.Secondary
                appearance: OrvexActionAppearance.Plain
                minHeight: 30
                onPressed: () => card.controller.cancelQuestions()
            }
            WorkbenchPillButton {
                objectName: "agent-question-submit"
                label: "确认选择"
                icon: 0xE06C
                onPressed: card.state.answerable ? () => card.controller.submitQuestions() : null
            }
        }
    }
}
