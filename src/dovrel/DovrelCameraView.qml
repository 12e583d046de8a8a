import QtQuick
import OrvexDeck

// The humanoid's live camera: the newest picture of the robot's MJPEG stream fitted
// inside a dark box, aspect kept. Before the first picture a spinner; after 8 s without
// one, or when the stream is gone, a line and "重试" (over the last picture when there
// was one). It reads only while shown; the stream is opened again for a new `url` only.
// The parent fixes its aspect and clipping.
Rectangle {
    id: view

    property string url: ""
    readonly property int cameraState: status.state
    readonly property alias stream: stream
    readonly property alias cameraStatus: status

    function retry() { status.retry() }

    objectName: "dovrel-camera-view"
    color: OrvexTheme.palette.mediaBackground

    MjpegStreamView {
        id: stream
        objectName: "dovrel-camera-stream"
        anchors.fill: parent
        source: view.url
    }

    DovrelCameraStatus {
        id: status
        stream: stream
    }

    // A picture that is no longer live is dimmed under its line.
    Rectangle {
        anchors.fill: parent
        visible: status.hasPicture && status.state === DovrelCameraStatus.Disconnected
        color: OrvexTheme.palette.mediaScrimStrong
    }

    Column {
        id: placeholder
        objectName: "dovrel-camera-placeholder"
        readonly property color tint: OrvexTheme.palette.onMediaSecondary
        readonly property bool busy: status.state === DovrelCameraStatus.Connecting
        readonly property bool offersRetry: status.state === DovrelCameraStatus.NoPicture
                                            || status.state === DovrelCameraStatus.Disconnected

        anchors.centerIn: parent
        width: Math.max(0, view.width - 32)
        spacing: 12
        visible: status.state !== DovrelCameraStatus.Live

        Item {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 28
            height: 28
            OrvexSpinner {
                objectName: "dovrel-camera-spinner"
                anchors.centerIn: parent
                visible: placeholder.busy && placeholder.visible
                size: 24
                color: placeholder.tint
            }
            Text {
                anchors.centerIn: parent
                visible: !placeholder.busy
                font.family: OrvexIcons.family
                font.pixelSize: 28
                text: OrvexIcons.glyph(0xE064) // camera
                color: placeholder.tint
            }
        }
        Text {
            objectName: "dovrel-camera-label"
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(implicitWidth, parent.width)
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: status.state === DovrelCameraStatus.Disconnected ? "画面未连接"
                : status.state === DovrelCameraStatus.NoPicture ? "暂无摄像头画面"
                : "正在连接画面…"
            font.pixelSize: 14
            color: placeholder.tint
        }
        OrvexRetryButton {
            objectName: "dovrel-camera-retry"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: placeholder.offersRetry
            color: placeholder.tint
            onPressed: () => status.retry()
        }
    }
}
