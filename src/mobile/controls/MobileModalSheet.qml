import QtQuick
import OrvexDeck

// The phone's modal sheet, the page of an OrvexModalHost route (MobileDialogs.showModalSheet):
// the content at the bottom of the window, as the iOS look's popup sheet (a glass panel
// blurred with sigma 30, inset from the edges) or the Android look's bottom sheet (full
// width, rounded top, up to the full height). A chooser is at most 72 % of the window
// high. Dragging the sheet down past a quarter of its height, or flicking it down, and
// tapping outside it dismiss the route; a shorter drag springs back.
Item {
    id: sheet

    property bool isIOS: false
    property bool chooser: false
    property Component contentComponent: null
    property var contentProperties: ({})
    // The iOS look's corner radius (the folder picker's is 28).
    property real iosRadius: 32
    // How far the sheet is dragged down.
    property real dragOffset: 0

    readonly property real topInset: isIOS ? 54 : 24
    readonly property real maxHeight: chooser ? height * 0.72 : height - topInset
    readonly property real sideInset: isIOS ? 10 : 0
    readonly property real handleSpace: 22

    objectName: "mobile-modal-sheet"
    anchors.fill: parent

    function dismiss() { OrvexModalRoute.dismiss() }

    Item {
        id: panel
        objectName: "mobile-modal-sheet-panel"
        x: sheet.sideInset
        width: sheet.width - 2 * sheet.sideInset
        height: Math.min(sheet.maxHeight, sheet.handleSpace + (content.item ? content.item.implicitHeight : 0)
                         + (sheet.isIOS ? 16 : 24))
        y: sheet.height - height - (sheet.isIOS ? 10 : 0) + sheet.dragOffset

        Behavior on y {
            enabled: !drag.active
            NumberAnimation {
                duration: OrvexPageMotion.animationsDisabled ? 0 : OrvexPageMotion.duration(220)
                easing.type: Easing.OutCubic
            }
        }

        MobileGlassSurface {
            anchors.fill: parent
            visible: sheet.isIOS
            backdrop: OrvexModalHost.backdrop
            radius: sheet.iosRadius
            sigma: 30
            follows: sheet.dragOffset
        }
        Rectangle {
            // The Android bottom sheet: the rounded top on the low surface container (else
            // the surface).
            anchors.fill: parent
            anchors.bottomMargin: -radius
            visible: !sheet.isIOS
            radius: 28
            color: MobileTheme.material.cardColor
        }

        // Taps on the sheet stay on it; a drag that starts on it moves it.
        MouseArea {
            id: drag
            objectName: "mobile-modal-sheet-drag"
            property real startY: 0
            property real lastY: 0
            property real lastTime: 0
            property real speed: 0
            anchors.fill: parent
            preventStealing: false
            onPressed: mouse => {
                startY = mapToItem(sheet, mouse.x, mouse.y).y
                lastY = startY
                lastTime = Date.now()
                speed = 0
            }
            onPositionChanged: mouse => {
                const at = mapToItem(sheet, mouse.x, mouse.y).y
                const now = Date.now()
                if (now > lastTime)
                    speed = (at - lastY) / (now - lastTime)
                lastY = at
                lastTime = now
                sheet.dragOffset = Math.max(0, at - startY)
            }
            onReleased: {
                if (sheet.dragOffset > panel.height / 4 || (sheet.dragOffset > 8 && speed > 0.8))
                    sheet.dismiss()
                else
                    sheet.dragOffset = 0
            }
            onCanceled: sheet.dragOffset = 0
        }

        Rectangle {
            objectName: "mobile-modal-sheet-handle"
            anchors.horizontalCenter: parent.horizontalCenter
            y: 8
            width: sheet.isIOS ? 36 : 32
            height: sheet.isIOS ? 5 : 4
            radius: height / 2
            color: sheet.isIOS ? MobileTheme.ios.tertiaryLabel : MobileTheme.material.scheme.onSurfaceVariant
            opacity: sheet.isIOS ? 1 : 0.4
        }

        Flickable {
            id: scroller
            y: sheet.handleSpace
            width: parent.width
            height: parent.height - y - (sheet.isIOS ? 16 : 24)
            contentWidth: width
            contentHeight: content.item ? content.item.implicitHeight : 0
            interactive: contentHeight > height
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            Loader {
                id: content
                width: scroller.width
                sourceComponent: sheet.contentComponent
                onLoaded: {
                    const values = sheet.contentProperties || {}
                    for (const key in values)
                        item[key] = values[key]
                    item.width = Qt.binding(() => scroller.width)
                }
            }
        }
    }
}
