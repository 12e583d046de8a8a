import QtQuick
import OrvexDeck

// The side rail's firmware card: "固件" with its close button over one card per firmware
// record of the board session, or, without records, the hint that a build puts them here.
Item {
    id: card

    required property AgentFirmwareRailController controller
    // The strands rest on this record's card as its border (the panel's choreography).
    property bool strandsAtRecord: false
    property string strandsRecordId: ""
    // Where the panel keeps each record card, to find it on screen: called with the id,
    // the card and whether it goes, when it is made and when it goes.
    property var onCardItem: null
    property var onClose: null

    objectName: "agent-firmware-panel"

    OrvexBoxShadow {
        anchors.fill: surface
        boxRadius: 14
        blurRadius: 18
        offsetY: 8
        color: Qt.rgba(OrvexTheme.palette.textTertiary.r, OrvexTheme.palette.textTertiary.g,
                       OrvexTheme.palette.textTertiary.b, 0.28)
    }

    Rectangle {
        id: surface
        anchors.fill: parent
        radius: 14
        color: OrvexTheme.palette.surface
        border.width: 1
        border.color: OrvexTheme.palette.border
        clip: true

        Item {
            id: header
            width: parent.width
            height: 46

            Text {
                x: 14
                anchors.verticalCenter: parent.verticalCenter
                text: "固件"
                font: OrvexTextStyles.style(13.5, Font.Bold).font
                color: OrvexTheme.palette.textPrimary
            }
            OrvexIconButton {
                objectName: "agent-firmware-close"
                anchors.right: parent.right
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                size: 26
                icon: 0xE1B2 // x
                iconSize: 14
                tooltip: "收起"
                onPressed: () => { if (typeof card.onClose === "function") card.onClose() }
            }
        }

        Rectangle {
            id: divider
            y: header.height
            width: parent.width
            height: 1
            color: OrvexTheme.palette.separator
        }

        Text {
            objectName: "agent-firmware-empty"
            visible: card.controller.count === 0
            x: 18
            y: divider.y + 1 + 18
            width: parent.width - 36
            height: parent.height - y - 18
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            wrapMode: Text.Wrap
            text: "本会话还没有编译产物。\n让 AI 编译一次，固件就会出现在这里。"
            font: OrvexTextStyles.style(12.5, Font.Normal).font
            lineHeight: 1.6
            color: OrvexTheme.palette.textTertiary
        }

        ListView {
            id: records
            objectName: "agent-firmware-records"
            visible: card.controller.count > 0
            y: divider.y + 1
            width: parent.width
            height: parent.height - y
            topMargin: 10
            bottomMargin: 10
            leftMargin: 10
            rightMargin: 10
            spacing: 8
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: card.controller.records
            delegate: AgentFirmwareRecordCard {
                required property var modelData
                width: records.width - 20
                record: modelData
                controller: card.controller
                strandsOrbit: card.strandsAtRecord && modelData.id === card.strandsRecordId
                Component.onCompleted: if (typeof card.onCardItem === "function") card.onCardItem(modelData.id, this, false)
                Component.onDestruction: if (typeof card.onCardItem === "function") card.onCardItem(modelData.id, this, true)
            }
        }
    }
}
