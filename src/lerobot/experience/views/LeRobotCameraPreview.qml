import QtQuick
import OrvexDeck

// One camera live: the preview process (C++) runs while this view exists. A spinner
// until the first frame, then each frame filling the box; an error over the last frame
// faded, with "重试".
Rectangle {
    id: preview

    property string interpreter
    property string source
    // What the preview stands on; its corners are drawn over the frame in this colour.
    property color backdrop: OrvexTheme.palette.surface
    readonly property alias process: feed

    radius: 12
    color: OrvexTheme.palette.fill
    clip: true

    LeRobotCameraPreviewProcess {
        id: feed
        interpreter: preview.interpreter
        source: preview.source
    }

    LeRobotCameraFrame {
        objectName: "lerobot-camera-frame"
        anchors.fill: parent
        preview: feed
        visible: feed.hasFrame
        opacity: feed.errorMessage.length > 0 ? 0.25 : 1
    }
    // Rounded corners without an offscreen layer per frame.
    Rectangle {
        visible: feed.hasFrame
        anchors.fill: parent
        anchors.margins: -12
        radius: preview.radius + 12
        color: "transparent"
        border.width: 12
        border.color: preview.backdrop
    }
    Column {
        anchors.centerIn: parent
        spacing: 10
        visible: feed.errorMessage.length === 0 && !feed.hasFrame
        OrvexSpinner {
            objectName: "lerobot-camera-preview-spinner"
            anchors.horizontalCenter: parent.horizontalCenter
            size: 20
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "正在打开摄像头…"
            font.pixelSize: 13
            color: OrvexTheme.palette.textSecondary
        }
    }
    Column {
        anchors.centerIn: parent
        width: parent.width - 32
        spacing: 12
        visible: feed.errorMessage.length > 0
        Text {
            objectName: "lerobot-camera-preview-error"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: feed.errorMessage
            font.pixelSize: 13
            color: OrvexTheme.palette.textPrimary
        }
        OrvexActionButton {
            objectName: "camera-preview-retry-" + preview.source
            anchors.horizontalCenter: parent.horizontalCenter
            label: "重试"
            role: OrvexActionRole.Primary
            appearance: OrvexActionAppearance.Outlined
            onPressed: () => feed.retry()
        }
    }
}
