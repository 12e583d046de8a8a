import QtQuick
import OrvexDeck

// A row of equal segments, one selected: the iOS sliding segmented control (a raised
// thumb sliding over a grey track) or the Material segmented button (outlined segments,
// the selected one filled with the secondary container, no check mark). `onSelect` is
// called with the tapped segment's index.
Item {
    id: control

    property bool isIOS: false
    property var labels: []
    property int currentIndex: 0
    property var onSelect: null

    readonly property int motionMs: OrvexPageMotion.animationsDisabled ? 0 : OrvexPageMotion.duration(200)
    readonly property real segmentWidth: labels.length > 0 ? width / labels.length : width

    implicitWidth: 240
    implicitHeight: isIOS ? 32 : 40

    Rectangle {
        anchors.fill: parent
        radius: control.isIOS ? 9 : height / 2
        color: control.isIOS ? MobileTheme.ios.tertiarySystemFill : "transparent"
        border.width: control.isIOS ? 0 : 1
        border.color: MobileTheme.material.scheme.outline
        clip: true

        Rectangle {
            objectName: "mobile-segment-thumb"
            // Inside the track's outline (Android) or its 2-point margin (iOS).
            readonly property real inset: control.isIOS ? 2 : 1
            x: control.currentIndex * control.segmentWidth + inset
            y: inset
            width: control.segmentWidth - 2 * inset
            height: parent.height - 2 * inset
            radius: control.isIOS ? 7 : height / 2
            color: control.isIOS ? (MobileTheme.dark ? "#636366" : "white") : MobileTheme.material.scheme.secondaryContainer
            Behavior on x { NumberAnimation { duration: control.motionMs; easing.type: Easing.OutCubic } }
        }
        Repeater {
            model: control.labels.length - 1
            delegate: Rectangle {
                required property int index
                visible: !control.isIOS
                x: (index + 1) * control.segmentWidth
                width: 1
                height: parent.height
                color: MobileTheme.material.scheme.outline
            }
        }
    }

    Row {
        anchors.fill: parent
        Repeater {
            model: control.labels
            delegate: OrvexTapTarget {
                required property int index
                required property string modelData
                objectName: control.objectName.length > 0 ? control.objectName + "-" + index : ""
                width: control.segmentWidth
                height: control.height
                semanticLabel: modelData
                selected: index === control.currentIndex
                pressedScale: 1
                borderRadius: control.isIOS ? 7 : height / 2
                onTap: typeof control.onSelect === "function" ? () => control.onSelect(index) : null

                Text {
                    width: control.segmentWidth
                    height: control.height
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    text: modelData
                    font.pixelSize: control.isIOS ? 13 : 14
                    font.weight: index === control.currentIndex ? Font.DemiBold : Font.Medium
                    color: control.isIOS ? MobileTheme.ios.label
                         : index === control.currentIndex ? MobileTheme.material.scheme.onSecondaryContainer
                         : MobileTheme.material.scheme.onSurface
                }
            }
        }
    }
}
