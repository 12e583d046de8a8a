import QtQuick
import OrvexDeck

// One command in a card: leading icon, title, optional subtitle (two lines at most) and a
// trailing state icon. Idle: both icons in the secondary colour with a play circle;
// active: both in the accent with a stop circle; busy (over both): a small activity
// indicator and taps do nothing. The whole row, the space around its text included,
// takes the tap and calls `action`.
OrvexTapTarget {
    id: row

    property bool isIOS: false
    property int icon: 0
    property string title
    property string subtitle
    property var action: null
    property bool dividerAbove: false
    property bool active: false
    property bool busy: false

    readonly property color secondary: isIOS ? MobileTheme.ios.secondaryLabel : MobileTheme.material.scheme.onSurfaceVariant
    readonly property color stateColor: active ? "#F89232" : secondary

    implicitHeight: Math.max(48, texts.implicitHeight + 20) + (dividerAbove ? 1 : 0)
    semanticLabel: title
    selected: active
    borderRadius: 8
    pressedScale: 1
    pointerExitCancelsPress: true
    onTap: busy || typeof action !== "function" ? null : () => row.action()

    Rectangle {
        visible: row.dividerAbove
        width: row.width
        height: 1
        color: row.isIOS ? MobileTheme.ios.separator : MobileTheme.material.scheme.outlineVariant
    }
    Rectangle {
        anchors.fill: parent
        radius: 8
        color: row.isIOS ? MobileTheme.ios.systemFill : MobileTheme.material.scheme.onSurface
        opacity: row.pressed ? (row.isIOS ? 0.5 : 0.08) : 0
    }
    Item {
        y: row.dividerAbove ? 1 : 0
        width: row.width
        height: row.height - y

        Text {
            id: leading
            anchors.verticalCenter: parent.verticalCenter
            font.family: OrvexIcons.family
            font.pixelSize: 20
            text: OrvexIcons.glyph(row.icon)
            color: row.stateColor
        }
        Column {
            id: texts
            anchors.left: leading.right
            anchors.leftMargin: 12
            anchors.right: trailing.left
            anchors.rightMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            Text {
                objectName: "mobile-command-row-title"
                width: parent.width
                text: row.title
                elide: Text.ElideRight
                font.pixelSize: 15
                font.weight: Font.Medium
                color: row.isIOS ? MobileTheme.ios.label : MobileTheme.material.scheme.onSurface
            }
            Text {
                objectName: "mobile-command-row-subtitle"
                width: parent.width
                visible: row.subtitle.length > 0
                text: row.subtitle
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                font.pixelSize: 12
                color: row.secondary
            }
        }
        Item {
            id: trailing
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            width: 22
            height: 22
            Text {
                objectName: "mobile-command-row-state"
                anchors.centerIn: parent
                visible: !row.busy
                font.family: OrvexIcons.family
                font.pixelSize: 20
                text: OrvexIcons.glyph(row.active ? 0xE083 : 0xE080) // circle-stop, circle-play
                color: row.stateColor
            }
            MobileActivityIndicator {
                objectName: "mobile-command-row-busy"
                anchors.centerIn: parent
                visible: row.busy
                isIOS: row.isIOS
                width: 17
                height: 17
                strokeWidth: 2
                color: row.isIOS ? null : "#F89232"
            }
        }
    }
}
