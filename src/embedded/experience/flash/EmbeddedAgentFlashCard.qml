import QtQuick
import OrvexDeck

// A compact card with the state of the board workbench's flash controller outside the
// flash wizard: ready, running, done or failed, on which port, the segments of a
// handed-over firmware, and the progress while a flash runs.
Rectangle {
    id: card

    // EmbeddedFlashState
    property var flash: null

    readonly property int state_: flash ? flash.cardState : EmbeddedFlashState.CardReady
    readonly property bool failed: state_ === EmbeddedFlashState.CardFailed
    readonly property var provided: flash && flash.hasProvidedFirmware ? flash.providedFirmware : null
    readonly property var _tone: {
        const p = OrvexTheme.palette
        switch (state_) {
        case EmbeddedFlashState.CardFailed: return { colour: p.danger, glyph: 0xE077 }
        case EmbeddedFlashState.CardCompleted: return { colour: p.success, glyph: 0xE226 }
        case EmbeddedFlashState.CardFlashing: return { colour: p.accent, glyph: 0xE1B4 }
        }
        return { colour: p.textTertiary, glyph: 0xE1B4 }
    }

    objectName: "embedded-agent-flash-card"
    implicitWidth: 320
    implicitHeight: column.implicitHeight + 24
    radius: 11
    color: OrvexTheme.palette.surface
    border.width: 1
    border.color: failed ? OrvexTheme.palette.danger : OrvexTheme.palette.border

    Column {
        id: column
        x: 12
        y: 12
        width: card.width - 24
        spacing: 8

        Item {
            objectName: "embedded-agent-flash-header"
            width: parent.width
            height: Math.max(headerIcon.implicitHeight, headerTitle.implicitHeight)
            Text {
                id: headerIcon
                objectName: "embedded-agent-flash-icon"
                anchors.verticalCenter: parent.verticalCenter
                font.family: OrvexIcons.family
                font.pixelSize: 16
                text: OrvexIcons.glyph(card._tone.glyph)
                color: card._tone.colour
            }
            Text {
                id: headerTitle
                objectName: "embedded-agent-flash-title"
                anchors.left: headerIcon.right
                anchors.leftMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                text: card.flash ? card.flash.cardTitle : "准备烧录"
                font.pixelSize: 14
                font.weight: Font.DemiBold
                color: card.failed ? OrvexTheme.palette.danger : OrvexTheme.palette.textPrimary
            }
            Text {
                objectName: "embedded-agent-flash-port"
                visible: text.length > 0
                anchors.right: parent.right
                anchors.left: headerTitle.right
                anchors.leftMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                horizontalAlignment: Text.AlignRight
                elide: Text.ElideLeft
                text: card.flash ? card.flash.selectedPortName : ""
                font.pixelSize: 12
                color: OrvexTheme.palette.textTertiary
            }
        }

        Column {
            objectName: "embedded-agent-flash-segments"
            visible: card.provided !== null
            width: parent.width
            spacing: 3
            Repeater {
                model: card.provided ? card.provided.segments : []
                delegate: Row {
                    required property var modelData
                    required property int index
                    objectName: "embedded-agent-flash-segment-" + index
                    spacing: 0
                    Text {
                        width: 74
                        text: modelData.offset
                        font.pixelSize: 12
                        font.family: "monospace"
                        color: OrvexTheme.palette.textPrimary
                    }
                    Text {
                        text: modelData.size
                        font.pixelSize: 12
                        color: OrvexTheme.palette.textSecondary
                    }
                }
            }
            Text {
                objectName: "embedded-agent-flash-summary"
                text: card.provided ? card.provided.summary : ""
                font.pixelSize: 12
                color: OrvexTheme.palette.textTertiary
            }
        }

        Column {
            visible: card.flash !== null && card.flash.flashing
            width: parent.width
            spacing: 5
            OrvexProgressBar {
                objectName: "embedded-agent-flash-progress"
                width: parent.width
                height: 3
                semanticLabel: "进度"
                value: card.flash && card.flash.progress > 0 ? card.flash.progress : null
            }
            Text {
                objectName: "embedded-agent-flash-stage"
                text: card.flash ? card.flash.stageLabel : ""
                font.pixelSize: 12
                color: OrvexTheme.palette.textSecondary
            }
        }

        Text {
            objectName: "embedded-agent-flash-failure"
            visible: card.failed
            width: parent.width
            wrapMode: Text.Wrap
            text: card.flash ? card.flash.failureText : ""
            font.pixelSize: 12
            color: OrvexTheme.palette.danger
        }
    }
}
