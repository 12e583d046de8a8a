import QtQuick
import OrvexDeck

// One row of the file tree: the folder or document icon, the name, a file's size and
// the more button. A tap runs onTap, a long press or the more button onMore.
Item {
    id: row

    property bool isIOS: false
    property string path
    property string name
    property bool isDirectory: false
    property bool expanded: false
    property string sizeText
    property int inset: 12
    property var onTap: null
    property var onMore: null

    readonly property MobileCodeColors colors: MobileCodeColors { isIOS: row.isIOS }

    implicitHeight: Math.max(nameText.implicitHeight, 34) + 20

    MouseArea {
        id: press
        objectName: "mobile-code-entry-" + row.path
        anchors.fill: parent
        onClicked: { if (typeof row.onTap === "function") row.onTap() }
        onPressAndHold: { if (typeof row.onMore === "function") row.onMore() }
    }
    Rectangle {
        anchors.fill: parent
        color: row.colors.fill
        opacity: press.pressed ? 0.6 : 0
    }

    Text {
        id: icon
        objectName: "mobile-code-entry-icon"
        x: row.inset
        anchors.verticalCenter: parent.verticalCenter
        font.family: OrvexIcons.family
        font.pixelSize: 21
        text: OrvexIcons.glyph(row.isDirectory ? (row.expanded ? 0xE247 : 0xE0D7) : 0xE0C0)
        color: row.isDirectory ? row.colors.folder : row.colors.secondary
    }
    Text {
        id: nameText
        anchors.left: icon.right
        anchors.leftMargin: 11
        anchors.right: size.left
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        text: row.name
        elide: Text.ElideRight
        maximumLineCount: 1
        font.pixelSize: 15
        font.weight: row.isDirectory ? Font.DemiBold : Font.Normal
        color: row.colors.label
    }
    Text {
        id: size
        anchors.right: more.left
        anchors.rightMargin: 4
        anchors.verticalCenter: parent.verticalCenter
        text: row.isDirectory ? "" : row.sizeText
        font: OrvexTextStyles.style(11.5, Font.Normal, 0, 1.2).font
        color: row.colors.secondary
    }
    MobileCodeIconButton {
        id: more
        objectName: "mobile-code-entry-actions-" + row.path
        anchors.right: parent.right
        anchors.rightMargin: 12 - 4
        anchors.verticalCenter: parent.verticalCenter
        width: 34
        height: 34
        isIOS: row.isIOS
        glyph: row.isIOS ? 0xE0B6 : 0xE0B7 // ellipsis / ellipsis-vertical
        tint: row.colors.secondary
        tooltip: "更多操作"
        onPressed: row.onMore
    }
}
