import QtQuick
import OrvexDeck

// One recorded demonstration played back: the camera picture frame by frame beside the
// recorded joint positions and commands, with play/pause, play from the start, a seek
// slider that sends its frame when the drag ends, and a camera choice when the episode
// has more than one camera. The process owner (C++) runs the preview program from the
// dialog's opening to its close.
OrvexDialog {
    id: dialog

    property string interpreter
    property string repoId
    property string datasetFolder
    property int episode: 0
    property string taskName

    readonly property alias process: playback
    readonly property bool _controlsEnabled: playback.hasMetadata && playback.errorMessage.length === 0
    readonly property real _sliderMax: playback.hasMetadata && playback.totalFrames >= 2 ? playback.totalFrames - 1 : 1

    objectName: "lerobot-episode-preview"
    maxWidth: 920
    title: Component {
        Item {
            implicitHeight: Math.max(heading.implicitHeight, 32)
            Column {
                id: heading
                anchors.left: parent.left
                anchors.right: closeButton.left
                anchors.rightMargin: 12
                spacing: 2
                Text {
                    objectName: "lerobot-episode-preview-title"
                    text: "示范 " + (dialog.episode + 1) + " 预览"
                    font: OrvexTextStyles.style(18, Font.DemiBold, 0).font
                    color: OrvexTheme.palette.textPrimary
                }
                Text {
                    objectName: "lerobot-episode-preview-task"
                    width: parent.width
                    text: dialog.taskName
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.pixelSize: 12
                    color: OrvexTheme.palette.textSecondary
                }
            }
            OrvexIconButton {
                id: closeButton
                objectName: "lerobot-episode-preview-close"
                anchors.right: parent.right
                icon: 0xE1B2 // x
                tooltip: "关闭"
                onPressed: () => OrvexModalRoute.close()
            }
        }
    }
    body: Component {
        Item {
            id: content
            readonly property bool wide: width >= 720
            implicitHeight: column.height

            Column {
                id: column
                width: parent.width
                spacing: 12

                Flickable {
                    id: cameraChoice
                    visible: playback.cameraKeys.length >= 2
                    width: parent.width
                    height: visible ? segments.implicitHeight : 0
                    contentWidth: segments.implicitWidth
                    flickableDirection: Flickable.HorizontalFlick
                    boundsBehavior: Flickable.StopAtBounds
                    clip: true
                    OrvexSegmentedControl {
                        id: segments
                        objectName: "lerobot-episode-preview-cameras"
                        segments: playback.cameraKeys.map(key => ({ value: key, label: playback.cameraLabel(key), icon: 0xE064 })) // camera
                        value: playback.selectedCamera
                        onChanged: key => playback.selectCamera(key)
                    }
                }
                Item {
                    id: area
                    width: parent.width
                    height: content.wide ? 380 : Math.min(620, width * 3 / 4 + 12 + 280)

                    Flickable {
                        anchors.fill: parent
                        visible: !content.wide
                        contentHeight: narrowColumn.height
                        boundsBehavior: Flickable.StopAtBounds
                        clip: true
                        Column {
                            id: narrowColumn
                            width: parent.width
                            spacing: 12
                            LeRobotEpisodePreviewImage {
                                width: parent.width
                                height: width * 3 / 4
                                preview: content.wide ? null : playback
                            }
                            LeRobotEpisodeJointValues {
                                width: parent.width
                                height: 280
                                rows: playback.jointRows
                            }
                        }
                    }
                    Row {
                        anchors.fill: parent
                        visible: content.wide
                        spacing: 12
                        LeRobotEpisodePreviewImage {
                            width: parent.width - 250 - parent.spacing
                            height: parent.height
                            preview: content.wide ? playback : null
                        }
                        LeRobotEpisodeJointValues {
                            width: 250
                            height: parent.height
                            rows: playback.jointRows
                        }
                    }
                }
                Row {
                    id: controls
                    width: parent.width
                    height: 36
                    spacing: 10
                    OrvexIconButton {
                        objectName: "lerobot-episode-preview-toggle"
                        anchors.verticalCenter: parent.verticalCenter
                        icon: playback.paused ? 0xE13C : 0xE12E // play / pause
                        tooltip: playback.paused ? "继续播放" : "暂停"
                        onPressed: dialog._controlsEnabled ? () => playback.togglePlayback() : null
                    }
                    OrvexIconButton {
                        objectName: "lerobot-episode-preview-restart"
                        anchors.verticalCenter: parent.verticalCenter
                        icon: 0xE148 // rotate-ccw
                        tooltip: "从头播放"
                        onPressed: dialog._controlsEnabled ? () => playback.playFromStart() : null
                    }
                    Text {
                        id: time
                        objectName: "lerobot-episode-preview-time"
                        anchors.verticalCenter: parent.verticalCenter
                        text: playback.timeText
                        font.family: "monospace"
                        font.pixelSize: 12
                        color: OrvexTheme.palette.textSecondary
                    }
                    OrvexSlider {
                        objectName: "lerobot-episode-preview-slider"
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - x - counter.width - parent.spacing
                        min: 0
                        max: dialog._sliderMax
                        value: playback.frameIndex
                        semanticLabel: "滑块"
                        // Dragging only moves the thumb; the frame is asked for when the drag ends.
                        onChanged: dialog._controlsEnabled && playback.totalFrames >= 2 ? value => {} : null
                        onChangeEnd: value => playback.seek(value)
                    }
                    Text {
                        id: counter
                        objectName: "lerobot-episode-preview-counter"
                        anchors.verticalCenter: parent.verticalCenter
                        text: playback.counterText
                        font.family: "monospace"
                        font.pixelSize: 12
                        color: OrvexTheme.palette.textSecondary
                    }
                }
            }
        }
    }

    LeRobotEpisodePreviewProcess {
        id: playback
        interpreter: dialog.interpreter
        repoId: dialog.repoId
        datasetFolder: dialog.datasetFolder
        episode: dialog.episode
    }
}
