import QtQuick
import OrvexDeck

// The keyboard and gamepad modes' page: the camera beside the mode's illustration, the
// heading and hint, then one card per group of keys; a key whose badge id is in
// `pressed` shows filled.
Item {
    id: layout

    property string url: ""
    property url illustration
    property string title
    property string hint
    // [{title, bindings: [{key, label, id}]}]
    property var groups: []
    property var pressed: []
    // The controller whose failed commands this mode sent; none for the gamepad's card.
    property DovrelController controller: null

    Item {
        id: hero
        width: layout.width
        height: 210

        DovrelCameraFrame {
            objectName: "dovrel-remote-hero-camera"
            width: 280
            height: 210
            maxHeight: 210
            maxWidth: 280
            url: layout.url
        }
        DovrelTintedSvg {
            objectName: "dovrel-remote-illustration"
            x: 280 + 20
            width: Math.max(0, hero.width - x)
            height: hero.height
            source: layout.illustration
            color: OrvexTheme.palette.textSecondary
        }
    }

    Column {
        id: heading
        y: hero.height + 16
        width: layout.width
        spacing: 4
        WorkbenchSectionHeader {
            width: parent.width
            title: layout.title
        }
        Text {
            objectName: "dovrel-remote-hint"
            width: parent.width
            wrapMode: Text.Wrap
            text: layout.hint
            font.pixelSize: 12
            color: OrvexTheme.palette.textTertiary
        }
        DovrelErrorText {
            objectName: "dovrel-remote-error"
            width: parent.width
            topPadding: 4
            controller: layout.controller
        }
    }

    Flickable {
        y: heading.y + heading.height + 12
        width: layout.width
        height: Math.max(0, layout.height - y)
        clip: true
        contentWidth: width
        contentHeight: cards.height + 16
        boundsBehavior: Flickable.StopAtBounds
        flickableDirection: Flickable.VerticalFlick

        Flow {
            id: cards
            width: parent.width
            spacing: 12

            Repeater {
                model: layout.groups
                delegate: Rectangle {
                    id: card
                    required property var modelData
                    objectName: "dovrel-binding-group"
                    width: 208
                    height: rows.height + 24
                    radius: 12
                    color: OrvexTheme.palette.surface
                    border.width: 1
                    border.color: OrvexTheme.palette.border

                    Column {
                        id: rows
                        x: 12
                        y: 12
                        width: card.width - 24
                        spacing: 8
                        Text {
                            text: card.modelData.title
                            font.pixelSize: 13
                            font.weight: Font.DemiBold
                            color: OrvexTheme.palette.textPrimary
                        }
                        Repeater {
                            model: card.modelData.bindings
                            delegate: Row {
                                required property var modelData
                                spacing: 10
                                DovrelKeyBadge {
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: parent.modelData.key
                                    badgeId: parent.modelData.id ?? ""
                                    pressed: badgeId.length > 0 && layout.pressed.indexOf(badgeId) >= 0
                                }
                                Text {
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: parent.modelData.label
                                    font.pixelSize: 13
                                    color: OrvexTheme.palette.textSecondary
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
