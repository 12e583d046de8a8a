import QtQuick
import OrvexDeck

// The circular avatar: the picture when there is one, else the initial of the user's
// name; a dark layer with a spinner while loading; an optional ring.
Item {
    id: avatar

    property real size: 32
    property string initial: ""
    property color background: OrvexTheme.palette.fillStrong
    property color foreground: OrvexTheme.palette.textPrimary
    // Encoded picture bytes (any format the image decoder reads), or empty.
    property var image: null
    property bool loading: false
    // null: no ring.
    property var borderColor: null
    property real borderWidth: 1

    readonly property bool showsPicture: picture.hasPicture

    implicitWidth: size
    implicitHeight: size
    width: size
    height: size

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: avatar.background
    }

    Text {
        objectName: "avatarInitial"
        anchors.centerIn: parent
        visible: !picture.hasPicture
        text: avatar.initial
        color: avatar.foreground
        font.bold: true
        font.pixelSize: Math.max(1, Math.round(0.4 * avatar.size))
    }

    OrvexAvatarPicture {
        id: picture
        anchors.fill: parent
        bytes: avatar.image ? avatar.image : ""
    }

    Rectangle {
        objectName: "avatarLoadingLayer"
        anchors.fill: parent
        radius: width / 2
        visible: avatar.loading
        color: Qt.rgba(0, 0, 0, 0.4)

        OrvexSpinner {
            anchors.centerIn: parent
            size: 0.32 * avatar.size
            strokeWidth: 2
            color: "white"
        }
    }

    Rectangle {
        objectName: "avatarRing"
        anchors.fill: parent
        radius: width / 2
        visible: avatar.borderColor !== null && avatar.borderColor !== undefined
        color: "transparent"
        border.width: avatar.borderWidth
        border.color: visible ? avatar.borderColor : "transparent"
    }
}
