import QtQuick
import OrvexDeck

// One tab of an open document: file icon, base name, and a close button that shows a
// dot while the document has unsaved changes and is not hovered.
Rectangle {
    id: tab

    property var document: ({})
    property var onActivate: null
    property var onClose: null
    property var onMenu: null
    readonly property var colors: OrvexTheme.colors

    objectName: "code-tab-" + (document.path ?? "")
    implicitWidth: Math.max(120, Math.min(190, row.implicitWidth + 20))
    width: implicitWidth
    color: document.active ? colors.surface : hover.hovered ? colors.hover : "transparent"

    HoverHandler { id: hover }
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        onClicked: mouse => {
            if (mouse.button === Qt.RightButton) {
                if (typeof tab.onMenu === "function")
                    tab.onMenu(tab.mapToItem(null, mouse.x, mouse.y))
            } else if (typeof tab.onActivate === "function") {
                tab.onActivate()
            }
        }
    }

    Row {
        id: row
        anchors.left: parent.left
        anchors.leftMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        spacing: 6
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: String.fromCodePoint(0xE0CC) // file
            font.family: "lucide"
            font.pixelSize: 14
            color: tab.colors.textSecondary
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, 190 - 20 - 14 - 24 - 12)
            text: tab.document.name ?? ""
            elide: Text.ElideRight
            maximumLineCount: 1
            font: OrvexTextStyles.style(12, Font.Normal, 0, 1.2).font
            color: tab.document.active ? tab.colors.textPrimary : tab.colors.textSecondary
        }
        Item {
            width: 24
            height: 24
            anchors.verticalCenter: parent.verticalCenter
            Rectangle {
                visible: tab.document.dirty && !closeHover.hovered
                anchors.centerIn: parent
                width: 7
                height: 7
                radius: 3.5
                color: tab.colors.accent
            }
            OrvexIconButton {
                anchors.centerIn: parent
                opacity: tab.document.dirty && !closeHover.hovered ? 0 : 1
                size: 24
                iconSize: 14
                icon: 0xE1B2 // x
                tooltip: "关闭"
                color: tab.colors.textTertiary
                onPressed: () => { if (typeof tab.onClose === "function") tab.onClose() }
                HoverHandler { id: closeHover }
            }
        }
    }
}
