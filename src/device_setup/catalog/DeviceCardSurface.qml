import QtQuick
import OrvexDeck

// The product card of the device hub, the workbench sidebar and the LeRobot selection:
// a rounded card with the product picture and the title, and a details block (subtitle,
// caption, status) that `detailsCollapse` folds away (0 whole, 1 hidden). With `cover`
// the picture fills the card under a dark scrim; the card keeps the contain layout's
// height. Takes no input: owners wrap it in their own tap target.
Item {
    id: card

    property string imageAsset
    property string title
    property string subtitle
    property string caption
    property Component status: null
    property bool dimmed: false
    property bool emphasized: false
    property int imageFit: DeviceProductImageFit.Contain
    property real imageScale: 1.0
    property real detailsCollapse: 0
    // The picture's well; an owner that makes the card taller than its content gives the
    // spare height to the picture (height - detailsHeight), so the frame fills the card.
    property real imageWellHeight: 96
    // Everything under the picture: title, details and the bottom padding.
    readonly property real detailsHeight: titleText.height + details.height + layout.bottomPadding

    readonly property bool covers: imageFit === DeviceProductImageFit.Cover
    readonly property real detailsFactor: 1 - Math.max(0, Math.min(1, detailsCollapse))
    readonly property var _colors: OrvexTheme.colors
    readonly property int _changeMs: OrvexPageMotion.animationsDisabled ? 0 : OrvexPageMotion.duration(140)
    readonly property real _radius: 14

    implicitWidth: 220
    implicitHeight: layout.implicitHeight

    Accessible.role: Accessible.Grouping
    Accessible.name: title

    Component {
        id: genericDeviceIcon
        Item {
            Text {
                anchors.centerIn: parent
                font.family: OrvexIcons.family
                font.pixelSize: 34
                text: OrvexIcons.glyph(0xE1BB)
                color: card._colors.textTertiary
            }
        }
    }

    // Shadow: a soft halo under the card, deeper while emphasised.
    Rectangle {
        objectName: "device-card-shadow"
        anchors.fill: frame
        anchors.topMargin: card.emphasized ? 6 : 2
        anchors.bottomMargin: card.emphasized ? -8 : -3
        anchors.leftMargin: card.emphasized ? -2 : 0
        anchors.rightMargin: card.emphasized ? -2 : 0
        radius: card._radius + 2
        color: Qt.rgba(0, 0, 0, card.emphasized ? 0.14 : 0.06)
        Behavior on anchors.topMargin { NumberAnimation { duration: card._changeMs; easing.type: Easing.OutCubic } }
        Behavior on anchors.bottomMargin { NumberAnimation { duration: card._changeMs; easing.type: Easing.OutCubic } }
        Behavior on color { ColorAnimation { duration: card._changeMs; easing.type: Easing.OutCubic } }
    }

    Rectangle {
        id: frame
        objectName: "device-card-frame"
        anchors.fill: parent
        radius: card._radius
        color: card._colors.surface
        border.width: 1
        border.color: card.emphasized ? Qt.rgba(card._colors.accent.r, card._colors.accent.g, card._colors.accent.b, 0.5)
                                      : card._colors.border
        clip: true
        Behavior on border.color { ColorAnimation { duration: card._changeMs; easing.type: Easing.OutCubic } }

        // Cover layout: the picture behind everything.
        Item {
            anchors.fill: parent
            visible: card.covers

            ProductImage {
                id: coverImage
                objectName: "device-card-cover-image"
                anchors.centerIn: parent
                width: parent.width
                height: parent.height
                scale: card.imageScale
                source: card.covers ? card.imageAsset : ""
                fit: DeviceProductImageFit.Cover
                fallback: genericDeviceIcon
                opacity: card.dimmed ? 0.6 : 1
                layer.enabled: card.dimmed
                layer.effect: greyscale
            }
            Rectangle {
                anchors.fill: parent
                color: "#52000000"
            }
            Text {
                objectName: "device-card-cover-title"
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.margins: 12
                text: card.title
                elide: Text.ElideRight
                maximumLineCount: 1
                font: OrvexTextStyles.style(14, Font.DemiBold).font
                color: "white"
            }
        }
    }

    Component {
        id: greyscale
        ShaderEffect {
            // The layer hands its picture in here; the program samples it as "source".
            property variant source
            fragmentShader: "qrc:/OrvexDeck/assets/shaders/device_greyscale.frag.qsb"
        }
    }

    // Contain layout; in cover mode an invisible copy with an empty well sets the height.
    Column {
        id: layout
        objectName: "device-card-contain-layout"
        width: parent.width
        opacity: card.covers ? 0 : 1
        bottomPadding: 12

        Item {
            objectName: "device-card-image-well"
            width: parent.width
            height: card.imageWellHeight
            clip: true

            ProductImage {
                objectName: "device-card-image"
                anchors.centerIn: parent
                width: parent.width - 16
                height: parent.height - 12
                scale: card.imageScale
                source: card.covers ? "" : card.imageAsset
                fit: DeviceProductImageFit.Contain
                fallback: card.covers ? null : genericDeviceIcon
                opacity: card.dimmed ? 0.6 : 1
                layer.enabled: card.dimmed && !card.covers
                layer.effect: greyscale
            }
        }

        Text {
            id: titleText
            objectName: "device-card-title"
            x: 12
            width: parent.width - 24
            topPadding: 6
            text: card.title
            elide: Text.ElideRight
            maximumLineCount: 1
            font: OrvexTextStyles.style(14, Font.DemiBold).font
            color: card.dimmed ? card._colors.textTertiary : card._colors.textPrimary
        }

        Item {
            id: details
            objectName: "device-card-details"
            x: 12
            width: parent.width - 24
            height: detailsColumn.implicitHeight * card.detailsFactor
            opacity: card.detailsFactor
            visible: height > 0
            clip: true

            Column {
                id: detailsColumn
                width: parent.width
                topPadding: 2
                spacing: 2

                Text {
                    objectName: "device-card-subtitle"
                    visible: card.subtitle.length > 0
                    width: parent.width
                    text: card.subtitle
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font: OrvexTextStyles.style(12.5, Font.Normal).font
                    color: card._colors.textSecondary
                }
                Text {
                    objectName: "device-card-caption"
                    visible: card.caption.length > 0
                    width: parent.width
                    text: card.caption
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font: OrvexTextStyles.style(11, Font.Normal).font
                    color: card._colors.textTertiary
                }
                Loader {
                    objectName: "device-card-status"
                    active: card.status !== null
                    visible: active
                    sourceComponent: card.status
                }
            }
        }
    }
}
