import QtQuick
import OrvexDeck

// One row of an account section: a 21-point accent icon, the label in 14-point type
// and the value under it in 12-point secondary colour (at most two lines). A row with
// a tap action shows an 18-point trailing icon and is tapped as a whole.
OrvexTapTarget {
    id: row

    property bool isIOS: false
    property int icon: 0
    property string label
    property string value
    property int trailingIcon: 0xE06F // chevron-right
    property var onPressed: null

    readonly property color secondary: isIOS ? MobileTheme.ios.secondaryLabel : MobileTheme.material.scheme.onSurfaceVariant

    implicitHeight: Math.max(56, texts.implicitHeight + 20)
    semanticLabel: label
    pointerExitCancelsPress: true
    onTap: onPressed

    Rectangle {
        anchors.fill: parent
        color: row.pressed ? (row.isIOS ? MobileTheme.ios.systemFill : Qt.alpha(MobileTheme.material.scheme.onSurface, 0.08))
                           : "transparent"
    }
    Text {
        id: leading
        x: 16
        anchors.verticalCenter: parent.verticalCenter
        font.family: OrvexIcons.family
        font.pixelSize: 21
        text: OrvexIcons.glyph(row.icon)
        color: "#F89232"
    }
    Column {
        id: texts
        x: 56
        width: row.width - x - (trailing.visible ? 42 : 16)
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        Text {
            width: parent.width
            text: row.label
            font.pixelSize: 14
            elide: Text.ElideRight
            color: row.isIOS ? MobileTheme.ios.label : MobileTheme.material.scheme.onSurface
        }
        Text {
            objectName: "mobile-account-row-value"
            width: parent.width
            text: row.value
            font.pixelSize: 12
            maximumLineCount: 2
            wrapMode: Text.Wrap
            elide: Text.ElideRight
            color: row.secondary
        }
    }
    Text {
        id: trailing
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        visible: typeof row.onPressed === "function"
        font.family: OrvexIcons.family
        font.pixelSize: 18
        text: OrvexIcons.glyph(row.trailingIcon)
        color: row.secondary
    }
}
