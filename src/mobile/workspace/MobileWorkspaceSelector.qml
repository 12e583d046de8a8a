import QtQuick
import OrvexDeck

// The section selector of the device workspace: a row that scrolls sideways, one
// segment per offered section (icon and label). iOS look: a capsule whose selected
// segment sits on a raised pill, thin separators between the others; Android look: a
// segmented button, the selected segment filled, no check mark. The selected segment
// is brought to the middle of the row: at once the first time, then over 260 ms.
Flickable {
    id: selector

    property bool isIOS: false
    // [{key, label, icon}] in order.
    property var sections: []
    property string selected
    property var onSelect: null

    readonly property int motionMs: OrvexPageMotion.animationsDisabled ? 0 : 180
    property bool _placed: false

    objectName: "mobile-workspace-selector"
    implicitHeight: isIOS ? 40 : 44
    contentWidth: segments.width + 8
    contentHeight: height
    flickableDirection: Flickable.HorizontalFlick
    boundsBehavior: Flickable.StopAtBounds
    clip: true

    function _selectedItem() {
        for (let i = 0; i < segmentRepeater.count; ++i) {
            const item = segmentRepeater.itemAt(i)
            if (item && item.key === selected)
                return item
        }
        return null
    }

    function _center(animated) {
        const item = _selectedItem()
        if (!item || width <= 0)
            return
        const target = Math.max(0, Math.min(contentWidth - width, item.x + segments.x + item.width / 2 - width / 2))
        if (animated && !OrvexPageMotion.animationsDisabled) {
            scroll.to = target
            scroll.restart()
        } else {
            contentX = target
        }
    }

    NumberAnimation {
        id: scroll
        target: selector
        property: "contentX"
        duration: 260
        easing.type: Easing.OutCubic
    }

    onSelectedChanged: Qt.callLater(() => selector._center(selector._placed))
    onWidthChanged: if (!_placed && width > 0) Qt.callLater(() => { selector._center(false); selector._placed = true })

    Rectangle {
        visible: selector.isIOS
        x: 4
        width: segments.width
        height: parent.height
        radius: height / 2
        color: MobileTheme.ios.tertiarySystemFill
    }

    Row {
        id: segments
        x: 4
        height: parent.height
        spacing: 0

        Repeater {
            id: segmentRepeater
            model: selector.sections
            delegate: OrvexTapTarget {
                id: segment
                required property var modelData
                required property int index
                readonly property string key: modelData.key
                readonly property bool current: key === selector.selected
                readonly property bool last: index === segmentRepeater.count - 1

                objectName: "mobile-workspace-section-" + key
                width: content.implicitWidth + (selector.isIOS ? 28 : 32)
                height: parent.height
                semanticLabel: modelData.label
                selected: current
                pressedScale: 1
                onTap: () => {
                    if (typeof selector.onSelect === "function")
                        selector.onSelect(segment.key)
                }

                // iOS look: the raised pill of the selected segment.
                Rectangle {
                    visible: selector.isIOS
                    anchors.fill: parent
                    anchors.margins: 3
                    radius: height / 2
                    color: MobileTheme.dark ? "#636366" : "white"
                    opacity: segment.current ? 1 : 0
                    Behavior on opacity { NumberAnimation { duration: selector.motionMs } }
                }
                // Android look: outlined segments, the selected one filled.
                Rectangle {
                    visible: !selector.isIOS
                    anchors.fill: parent
                    anchors.topMargin: 2
                    anchors.bottomMargin: 2
                    color: segment.current ? MobileTheme.material.scheme.secondaryContainer : "transparent"
                    border.width: 1
                    border.color: MobileTheme.material.scheme.outline
                    radius: segment.index === 0 || segment.last ? height / 2 : 0
                }
                // iOS look: separators, hidden beside the selected segment.
                Rectangle {
                    visible: selector.isIOS && !segment.last && !segment.current
                             && segmentRepeater.itemAt(segment.index + 1) !== null
                             && !segmentRepeater.itemAt(segment.index + 1).current
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    width: 1
                    height: parent.height * 0.45
                    color: MobileTheme.ios.separator
                }
                Row {
                    id: content
                    anchors.centerIn: parent
                    spacing: 6
                    readonly property color tone: selector.isIOS
                        ? (segment.current ? MobileTheme.ios.label : MobileTheme.ios.secondaryLabel)
                        : (segment.current ? MobileTheme.material.scheme.onSecondaryContainer
                                           : MobileTheme.material.scheme.onSurface)
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        font.family: OrvexIcons.family
                        font.pixelSize: 15
                        text: OrvexIcons.glyph(segment.modelData.icon)
                        color: content.tone
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: segment.modelData.label
                        font.pixelSize: 14
                        font.weight: segment.current ? Font.DemiBold : Font.Medium
                        color: content.tone
                    }
                }
            }
        }
    }
}
