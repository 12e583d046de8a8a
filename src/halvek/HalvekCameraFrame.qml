import QtQuick
import OrvexDeck

// A camera stream in a dark rounded frame: the newest picture fitted inside, the last
// one kept while the next loads; a text stands in while there is none.
Rectangle {
    id: frame

    property string source: ""
    property bool active: true
    property string streamKey: ""
    // Shown before the first picture, and when the stream fails without one.
    property string waitingText: ""
    property string failureText: ""

    readonly property alias view: stream

    radius: 12
    color: Qt.rgba(0, 0, 0, 0.32)
    clip: true

    MjpegStreamView {
        id: stream
        objectName: frame.streamKey
        anchors.fill: parent
        source: frame.source
        active: frame.active
    }

    Text {
        objectName: frame.streamKey + "-text"
        anchors.centerIn: parent
        width: parent.width - 48
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        visible: text.length > 0
        text: stream.status === MjpegStreamView.Error ? frame.failureText
              : stream.status === MjpegStreamView.Ready ? "" : frame.waitingText
        font.pixelSize: 13
        color: Qt.rgba(1, 1, 1, 0.78)
    }
}
