import QtQuick

// A camera view beside its controls when there is room (at least `breakpoint` wide: the
// media takes what the side, `sideWidth` wide, leaves after 18 px), else the media
// `stackedMediaHeight` high above the controls (16 px between).
Item {
    id: split

    property Item media: null
    property Item side: null
    property real sideWidth: 332
    property real stackedMediaHeight: 240
    property real breakpoint: 660

    readonly property bool sideBySide: width >= breakpoint

    function place() {
        if (media) {
            media.parent = split
            media.x = 0
            media.y = 0
            media.width = sideBySide ? Math.max(0, width - 18 - sideWidth) : width
            media.height = sideBySide ? height : stackedMediaHeight
        }
        if (side) {
            side.parent = split
            side.x = sideBySide ? width - sideWidth : 0
            side.y = sideBySide ? 0 : stackedMediaHeight + 16
            side.width = sideBySide ? sideWidth : width
            side.height = sideBySide ? height : Math.max(0, height - stackedMediaHeight - 16)
        }
    }

    onWidthChanged: place()
    onHeightChanged: place()
    onMediaChanged: place()
    onSideChanged: place()
    onSideWidthChanged: place()
    Component.onCompleted: place()
}
