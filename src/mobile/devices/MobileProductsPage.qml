import QtQuick
import OrvexDeck

// The products tab: "我的设备" with a one-line summary, a card per saved device (its
// host and whether it can be reached now) and the card that leads into connecting a new
// device. A view over the home's device state; its actions go back to the home.
MobileAdaptivePage {
    id: page

    property MobileDevicesController devices: null
    property var onAddDevice: null
    // Room kept under the list for a tab bar floating above it.
    property real bottomInset: 0

    readonly property var savedDevices: devices ? devices.savedDevices : []

    function open(id) {
        if (devices)
            devices.openSavedDevice(id)
    }

    objectName: "mobile-products"
    largeTitle: true
    title: "产品"

    Flickable {
        id: scroll
        objectName: "mobile-products-scroll"
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height + 1, list.implicitHeight + 20 + 32 + page.bottomInset)
        boundsBehavior: page.isIOS ? Flickable.DragAndOvershootBounds : Flickable.StopAtBounds
        flickableDirection: Flickable.VerticalFlick

        Column {
            id: list
            x: 20
            y: 20
            width: scroll.width - 40
            spacing: 12

            Column {
                width: parent.width
                spacing: 6
                Text {
                    text: "我的设备"
                    font.pixelSize: page.isIOS ? 22 : 24
                    font.weight: Font.Bold
                    color: page.isIOS ? MobileTheme.ios.label : MobileTheme.material.scheme.onSurface
                }
                Text {
                    objectName: "mobile-products-summary"
                    width: parent.width
                    text: page.devices ? page.devices.summary : "尚未保存设备"
                    font.pixelSize: 14
                    color: page.isIOS ? MobileTheme.ios.secondaryLabel : MobileTheme.material.scheme.onSurfaceVariant
                }
            }
            MobileActivityIndicator {
                objectName: "mobile-products-loading"
                anchors.horizontalCenter: parent.horizontalCenter
                visible: page.devices !== null && page.devices.loading
                isIOS: page.isIOS
            }
            Repeater {
                model: page.savedDevices
                // A device connected from the phone shows as its connected card; the others
                // as saved cards that log in when tapped.
                delegate: MobileDeviceCard {
                    id: card
                    required property var modelData
                    required property int index
                    readonly property bool opening: page.devices !== null && page.devices.openingDeviceId === modelData.id
                    objectName: (modelData.connected ? "mobile-connected-device-" : "mobile-saved-device-") + index
                    width: list.width
                    isIOS: page.isIOS
                    name: modelData.name
                    picture: modelData.picture
                    subtitle: modelData.connected ? modelData.connectedSubtitle : modelData.subtitle
                    onTap: () => page.open(card.modelData.id)
                    trailing: opening ? spinner : (modelData.connected ? openAction : connectAction)

                    Component {
                        id: spinner
                        MobileActivityIndicator {
                            objectName: "mobile-device-card-spinner"
                            isIOS: page.isIOS
                            implicitWidth: 20
                        }
                    }
                    Component {
                        id: connectAction
                        MobileDeviceCardAction {
                            isIOS: page.isIOS
                            label: "连接"
                            onPressed: () => page.open(card.modelData.id)
                        }
                    }
                    Component {
                        id: openAction
                        MobileDeviceCardAction {
                            isIOS: page.isIOS
                            label: "打开"
                            connectedStyle: true
                            onPressed: () => page.open(card.modelData.id)
                        }
                    }
                }
            }
            MobileAddDeviceCard {
                width: parent.width
                isIOS: page.isIOS
                onAdd: page.onAddDevice
            }
        }
    }
}
