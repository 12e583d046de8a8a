import QtQuick
import OrvexDeck

// One slot of the feature grid: the feature's icon, its value beside an accent bar and
// its label, with the dividers the grid gives it. An editable feature (with onTap) is
// a tap target with an edit mark; an empty slot draws nothing.
Item {
    id: cell

    // {icon, label, value, onTap}, or null for an empty slot.
    property var feature: null
    property bool rightDivider: false
    property bool bottomDivider: false

    readonly property bool filled: feature !== null && feature !== undefined
    readonly property bool editable: filled && typeof feature.onTap === "function"
    readonly property bool hovered: hover.hovered && filled
    readonly property int motionMs: OrvexPageMotion.animationsDisabled ? 0 : OrvexPageMotion.duration(200)

    objectName: filled ? "product-overview-feature" : "product-overview-feature-empty"
    implicitHeight: filled ? content.implicitHeight + 36 : 0

    HoverHandler {
        id: hover
        enabled: cell.filled
    }

    OrvexTapTarget {
        id: target
        objectName: "product-overview-feature-target"
        anchors.fill: parent
        visible: cell.filled
        onTap: cell.editable ? cell.feature.onTap : null
        semanticLabel: cell.editable ? ProductOverviewGrid.editableLabel(cell.feature.label, cell.feature.value) : ""
        borderRadius: 0
        pressedScale: 0.99

        Rectangle {
            objectName: "product-overview-feature-hover"
            width: target.width
            height: target.height
            color: OrvexTheme.palette.fill
            opacity: cell.hovered ? 1 : 0
            Behavior on opacity {
                NumberAnimation { duration: cell.motionMs; easing.type: Easing.Bezier; easing.bezierCurve: OrvexPageMotion.pageCurve }
            }
        }

        Column {
            id: content
            x: 0
            y: 18
            width: target.width
            spacing: 6

            Text {
                x: 26
                font.family: OrvexIcons.family
                font.pixelSize: 16
                text: cell.filled ? OrvexIcons.glyph(cell.feature.icon) : ""
                color: OrvexTheme.palette.textSecondary
            }
            Item {
                width: parent.width
                height: valueText.implicitHeight
                Rectangle {
                    objectName: "product-overview-feature-accent"
                    x: 0
                    anchors.verticalCenter: parent.verticalCenter
                    width: 3
                    height: cell.hovered ? 26 : 18
                    radius: 1.5
                    color: cell.hovered ? OrvexTheme.palette.accent : OrvexTheme.palette.separator
                    Behavior on height {
                        NumberAnimation { duration: cell.motionMs; easing.type: Easing.Bezier; easing.bezierCurve: OrvexPageMotion.pageCurve }
                    }
                    Behavior on color {
                        ColorAnimation { duration: cell.motionMs; easing.type: Easing.Bezier; easing.bezierCurve: OrvexPageMotion.pageCurve }
                    }
                }
                Text {
                    id: valueText
                    objectName: "product-overview-feature-value"
                    x: cell.hovered ? 32 : 26
                    width: parent.width - x - 16
                    elide: Text.ElideRight
                    text: cell.filled ? cell.feature.value : ""
                    font.pixelSize: 17
                    font.weight: Font.Bold
                    color: OrvexTheme.palette.textPrimary
                    Behavior on x {
                        NumberAnimation { duration: cell.motionMs; easing.type: Easing.Bezier; easing.bezierCurve: OrvexPageMotion.pageCurve }
                    }
                }
            }
            Text {
                objectName: "product-overview-feature-label"
                x: 26
                width: parent.width - x - 16
                elide: Text.ElideRight
                text: cell.filled ? cell.feature.label : ""
                font.pixelSize: 12
                color: OrvexTheme.palette.textTertiary
            }
        }

        Text {
            objectName: "product-overview-feature-edit"
            visible: cell.editable
            anchors.top: parent.top
            anchors.right: parent.right
            anchors.margins: 12
            font.family: OrvexIcons.family
            font.pixelSize: 13
            text: OrvexIcons.glyph(0xE06F)
            color: cell.hovered ? OrvexTheme.palette.textSecondary : OrvexTheme.palette.textTertiary
            Behavior on color {
                ColorAnimation { duration: cell.motionMs }
            }
        }
    }

    Rectangle {
        objectName: "product-overview-divider-right"
        visible: cell.filled && cell.rightDivider
        anchors.right: parent.right
        width: 1
        height: parent.height
        color: OrvexTheme.palette.separator
    }
    Rectangle {
        objectName: "product-overview-divider-bottom"
        visible: cell.filled && cell.bottomDivider
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: OrvexTheme.palette.separator
    }
}
