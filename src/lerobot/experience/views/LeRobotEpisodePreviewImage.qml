import QtQuick
import OrvexDeck

// The episode's picture on a bordered card: the newest frame whole inside it, a spinner
// until the first one, and with an error and no frame the message with "重试". A later
// error leaves the frame on screen.
Rectangle {
    id: area

    property var preview: null // LeRobotEpisodePreviewProcess
    readonly property bool _hasFrame: preview !== null && preview.hasFrame
    readonly property string _error: preview ? preview.errorMessage : ""

    radius: 10
    color: OrvexTheme.palette.fill
    border.width: 1
    border.color: OrvexTheme.palette.border
    clip: true

    LeRobotEpisodeFrame {
        objectName: "lerobot-episode-frame"
        anchors.fill: parent
        anchors.margins: 1
        preview: area.preview
        visible: area._hasFrame
    }
    Column {
        anchors.centerIn: parent
        spacing: 10
        visible: area.preview !== null && !area._hasFrame && area._error.length === 0
        OrvexSpinner {
            objectName: "lerobot-episode-preview-spinner"
            anchors.horizontalCenter: parent.horizontalCenter
            size: 22
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "正在读取示范…"
            font.pixelSize: 13
            color: OrvexTheme.palette.textSecondary
        }
    }
    Column {
        anchors.centerIn: parent
        width: parent.width - 40
        spacing: 12
        visible: !area._hasFrame && area._error.length > 0
        LeRobotGlyph {
            anchors.horizontalCenter: parent.horizontalCenter
            glyph: 0xE193 // alert-triangle
            size: 22
            color: OrvexTheme.palette.warning
        }
        Text {
            objectName: "lerobot-episode-preview-error"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: area._error
            font.pixelSize: 13
            color: OrvexTheme.palette.textPrimary
        }
        LeRobotSecondaryActionButton {
            objectName: "lerobot-episode-preview-retry"
            anchors.horizontalCenter: parent.horizontalCenter
            label: "重试"
            onPressed: () => area.preview.retry()
        }
    }
}
