import QtQuick
import OrvexDeck

// The picture behind the loading view: the login background scaled to cover, held a
// little left of centre, under the theme's shadow colour as a scrim.
Item {
    id: background

    clip: true

    Image {
        id: picture
        readonly property real coverScale: implicitWidth > 0 && implicitHeight > 0
            ? Math.max(background.width / implicitWidth, background.height / implicitHeight) : 1
        // Alignment -0.12 across, 0 down: the overflow is shared 44 : 56 left to right.
        x: (background.width - width) * (1 - 0.12) / 2
        y: (background.height - height) / 2
        width: implicitWidth * coverScale
        height: implicitHeight * coverScale
        source: "qrc:/OrvexDeck/assets/images/login_background.webp"
        asynchronous: true
        cache: true
        smooth: true
    }

    Rectangle {
        anchors.fill: parent
        color: OrvexTheme.colors.shadow
    }
}
