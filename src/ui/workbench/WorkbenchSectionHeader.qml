import QtQuick
import OrvexDeck

// A section title with an optional text action on the right (shown only when both the
// action's label and its callback are given).
Item {
    id: header

    property string title
    property string actionLabel
    property var onAction: null

    readonly property bool hasAction: actionLabel.length > 0 && typeof onAction === "function"
    readonly property var _actionStyle: OrvexTextStyles.style(13.5, Font.Medium, 0)

    implicitWidth: titleText.implicitWidth + (hasAction ? 12 + action.implicitWidth : 0)
    implicitHeight: Math.max(titleText.implicitHeight, hasAction ? action.implicitHeight : 0)

    Text {
        id: titleText
        objectName: "workbench-section-title"
        anchors.left: parent.left
        anchors.right: header.hasAction ? action.left : parent.right
        anchors.verticalCenter: parent.verticalCenter
        elide: Text.ElideRight
        text: header.title
        font.pixelSize: 17
        font.weight: Font.DemiBold
        font.letterSpacing: 0
        color: OrvexTheme.palette.textPrimary
    }

    WorkbenchHoverable {
        id: action
        objectName: "workbench-section-action"
        visible: header.hasAction
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        implicitWidth: actionText.implicitWidth
        implicitHeight: actionText.implicitHeight
        onTap: header.hasAction ? header.onAction : null
        semanticLabel: header.actionLabel
        borderRadius: 8
        pressedScale: 0.98

        Text {
            id: actionText
            Accessible.ignored: true
            readonly property color accent: OrvexTheme.palette.accent
            text: header.actionLabel
            font: header._actionStyle.font
            color: action.hovered ? Qt.rgba(accent.r, accent.g, accent.b, 0.78) : accent
        }
    }
}
