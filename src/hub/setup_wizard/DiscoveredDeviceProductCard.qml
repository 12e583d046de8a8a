import QtQuick
import OrvexDeck

// One found device: its product picture and name, with the connecting or failure
// overlay, the success flash once connected, or the simulator badge. A tap logs in with
// the family's default login (or selects the connected device); nothing while connecting.
Item {
    id: card

    property var device: ({})
    property bool isSelected: false
    property bool connected: false
    property bool simulator: false
    property bool connecting: false
    property var notice: null
    property var onSelect: null
    property var onConnect: null
    property var onManualConnect: null

    readonly property string displayName: DeviceProductCatalog.displayName(device.productType || "")
    readonly property bool failed: !connecting && notice !== null && notice !== undefined && notice.isError === true
    readonly property int _changeMs: OrvexPageMotion.animationsDisabled ? 0 : OrvexPageMotion.duration(140)
    readonly property bool tappable: tapArea.enabled

    SetupPalette { id: tone }

    objectName: "jetson-device-" + device.serial + "-" + device.address

    // The overlays lie above the tap area: their own buttons take their taps, and a tap
    // elsewhere on the card reaches the card.
    OrvexTapTarget {
        id: tapArea
        anchors.fill: parent
        semanticLabel: card.displayName + "，" + (card.connected ? "已连接" : "未连接")
        borderRadius: 12
        pressedScale: 0.985
        onTap: card.connecting ? null : card.connected ? () => card.onSelect(card.device) : () => card.onConnect(card.device)

        OrvexBoxShadow {
            width: card.width
            height: card.height
            boxRadius: 12
            blurRadius: 18
            offsetY: 3
            color: tone.softShadow
            opacity: card.isSelected ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: card._changeMs } }
        }
        Rectangle {
            id: face
            width: card.width
            height: card.height
            radius: 12
            color: tone.surface
            border.width: 1
            border.color: card.isSelected ? tone.accentBorder : tone.border
            Behavior on border.color { ColorAnimation { duration: card._changeMs } }

            Item {
                id: picture
                anchors.fill: parent
                anchors.margins: 1
                ProductImage {
                    anchors.fill: parent
                    anchors.margins: 12
                    source: DeviceProductCatalog.imageAsset(card.device.productType || "")
                    fallback: Component {
                        Item {
                            Text {
                                anchors.centerIn: parent
                                font.family: OrvexIcons.family
                                font.pixelSize: 44
                                text: OrvexIcons.glyph(0xE0A9) // cpu
                                color: tone.mutedText
                            }
                        }
                    }
                }
            }
            Rectangle {
                objectName: "jetson-device-name-badge"
                x: 10
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 10
                width: Math.min(168, nameText.implicitWidth + 16, parent.width - 20)
                height: nameText.height + 10
                radius: 8
                color: tone.glassFill
                border.width: 1
                border.color: card.isSelected ? tone.accentBorder : tone.glassBorder
                Text {
                    id: nameText
                    anchors.centerIn: parent
                    width: parent.width - 16
                    text: card.displayName
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    font.pixelSize: 12
                    font.weight: Font.DemiBold
                    color: tone.glassText
                }
            }
            SimBadge {
                anchors.top: parent.top
                anchors.topMargin: 8
                anchors.right: parent.right
                anchors.rightMargin: 8
                visible: card.simulator && !card.connected
            }
        }
    }
    Loader {
        anchors.fill: parent
        active: card.connecting
        sourceComponent: DeviceCardStatusOverlay {
            objectName: "jetson-device-connecting-overlay"
            spinner: true
            text: "正在连接"
            backdrop: picture
        }
    }
    Loader {
        anchors.fill: parent
        active: card.failed
        sourceComponent: DeviceCardStatusOverlay {
            objectName: "jetson-device-connection-error-overlay"
            errorStyle: true
            icon: 0xE077 // alert-circle
            text: card.notice ? card.notice.message : ""
            actionLabel: "手动连接"
            actionKey: "jetson-device-manual-connect"
            onAction: () => card.onManualConnect(card.device)
            backdrop: picture
        }
    }
    Loader {
        anchors.fill: parent
        active: card.connected
        sourceComponent: DeviceConnectSuccessFlash { backdrop: picture }
    }
}
