import QtQuick
import OrvexDeck

// The dialog card nearly every dialog uses: a title row, a body and a row of actions,
// centred in the window, at most `maxWidth` wide and the window less 32 in either
// direction. A body taller than the room left gets that room and scrolls by itself.
//   OrvexDialog {
//       titleText: "删除文件"
//       body: Component { Text { … } }
//       actions: [ OrvexDialogAction { label: "取消"; role: OrvexActionRole.Secondary; onPressed: … } ]
//   }
Item {
    id: dialog

    // The title: a component (e.g. a row of an OrvexDialogTitleIcon and a text), or
    // just a text.
    property Component title: null
    property string titleText
    property Component body: null
    property alias actions: actionFlow.data
    property real maxWidth: 420
    // Space around the body: { left, top, right, bottom }.
    property var bodyInset: ({ left: 22, top: 18, right: 22, bottom: 20 })
    property bool showTitle: true

    readonly property Item card: cardBox
    readonly property Item bodyItem: bodyLoader.item
    readonly property real _roomWidth: parent ? parent.width : 0
    readonly property real _roomHeight: parent ? parent.height : 0
    readonly property bool _hasActions: actionFlow.children.length > 0
    readonly property real _titleHeight: showTitle ? titleLoader.height + 20 : 0
    readonly property real _actionsHeight: _hasActions ? 1 + 12 + actionFlow.height + 14 : 0
    readonly property real _maxHeight: Math.max(0, _roomHeight - 32)

    anchors.fill: parent

    OrvexBoxShadow {
        x: cardBox.x
        y: cardBox.y + 6
        width: cardBox.width
        height: cardBox.height
        boxRadius: 10
        blurRadius: 16
        color: Qt.rgba(0, 0, 0, 0.36)
    }
    Rectangle {
        id: cardBox
        objectName: dialog.objectName.length > 0 ? dialog.objectName + "-card" : "orvex-dialog-card"
        width: Math.max(0, Math.min(dialog.maxWidth, dialog._roomWidth - 32))
        height: Math.min(dialog._maxHeight, dialog._titleHeight + bodyArea.natural + dialog._actionsHeight)
        x: (dialog.width - width) / 2
        y: (dialog.height - height) / 2
        radius: 10
        color: OrvexTheme.palette.surface
        border.width: 1
        border.color: OrvexTheme.palette.border
        clip: true
        // Taps on the card stay on the card.
        MouseArea { anchors.fill: parent }

        Column {
            id: column
            width: parent.width

            Item {
                visible: dialog.showTitle
                width: parent.width
                height: visible ? titleLoader.height + 20 : 0
                Loader {
                    id: titleLoader
                    x: 22
                    y: 20
                    width: parent.width - 44
                    sourceComponent: dialog.title ? dialog.title : titleTextComponent
                }
            }
            Item {
                id: bodyArea
                width: parent.width
                readonly property real natural: (bodyLoader.item ? bodyLoader.item.implicitHeight : 0)
                    + dialog.bodyInset.top + dialog.bodyInset.bottom
                readonly property real room: Math.max(0, dialog._maxHeight - dialog._titleHeight - dialog._actionsHeight)
                implicitHeight: natural
                height: Math.min(natural, room)
                clip: true
                Loader {
                    id: bodyLoader
                    x: dialog.bodyInset.left
                    y: dialog.bodyInset.top
                    width: Math.max(0, parent.width - dialog.bodyInset.left - dialog.bodyInset.right)
                    height: Math.max(0, parent.height - dialog.bodyInset.top - dialog.bodyInset.bottom)
                    sourceComponent: dialog.body
                }
            }
            Rectangle {
                visible: dialog._hasActions
                width: parent.width
                height: 1
                color: OrvexTheme.palette.separator
            }
            Item {
                visible: dialog._hasActions
                width: parent.width
                height: visible ? actionFlow.height + 26 : 0
                Flow {
                    id: actionFlow
                    objectName: "orvex-dialog-actions"
                    readonly property real room: parent.width - 32
                    readonly property real natural: {
                        let sum = 0
                        for (let i = 0; i < children.length; ++i)
                            sum += children[i].implicitWidth + (i > 0 ? spacing : 0)
                        return sum
                    }
                    y: 12
                    width: Math.min(room, natural)
                    x: parent.width - 16 - width
                    spacing: 8
                }
            }
        }
    }

    Component {
        id: titleTextComponent
        Text {
            objectName: "orvex-dialog-title"
            text: dialog.titleText
            font: OrvexTextStyles.style(18, Font.DemiBold, 0).font
            color: OrvexTheme.palette.textPrimary
            wrapMode: Text.Wrap
        }
    }
}
