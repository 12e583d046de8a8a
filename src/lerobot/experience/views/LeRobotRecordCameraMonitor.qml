import QtQuick
import OrvexDeck

// The record page's live camera view: the selected camera's preview beside the list of
// configured cameras and the project card. The preview goes (and its process with it)
// while recording is prepared or runs, since the recorder needs the cameras to itself.
LeRobotResponsiveWorkbenchSplit {
    id: monitor

    property var record: null
    property var view: ({})

    readonly property var camera: view.camera ?? ({})
    readonly property var cameras: view.cameras ?? []
    readonly property var project: view.project ?? ({})

    objectName: "lerobot-record-camera-monitor"
    sideWidth: 230
    breakpoint: 560
    gap: 14

    main: Rectangle {
        objectName: "lerobot-record-camera-surface"
        height: 500
        radius: 12
        clip: true
        color: "#111418"

        Loader {
            anchors.fill: parent
            active: (monitor.camera.status ?? "").length === 0
            sourceComponent: LeRobotCameraPreview {
                objectName: "record-preview-" + monitor.camera.id
                interpreter: monitor.view.previewInterpreter ?? ""
                source: monitor.camera.id ?? ""
                backdrop: "#111418"
            }
        }
        Rectangle {
            visible: (monitor.camera.status ?? "").length === 0
            x: 12
            y: parent.height - height - 12
            width: cameraName.implicitWidth + 16
            height: cameraName.implicitHeight + 8
            radius: 6
            color: Qt.rgba(0, 0, 0, 0.58)
            Text {
                id: cameraName
                anchors.centerIn: parent
                text: monitor.camera.label ?? ""
                font.pixelSize: 12
                font.weight: Font.DemiBold
                color: "white"
            }
        }
        Column {
            objectName: "lerobot-record-camera-status"
            visible: (monitor.camera.status ?? "").length > 0
            anchors.centerIn: parent
            width: parent.width - 48
            spacing: 10
            LeRobotGlyph {
                anchors.horizontalCenter: parent.horizontalCenter
                glyph: 0xE356
                size: 30
                color: monitor.camera.accent ? OrvexTheme.palette.accent : OrvexTheme.palette.textTertiary
            }
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: monitor.camera.status ?? ""
                font.pixelSize: 13
                color: "#d8dde3"
            }
        }
    }

    side: Column {
        spacing: 14
        LeRobotWorkbenchCard {
            width: parent.width
            height: 194
            spacing: 12
            Column {
                width: parent.width
                spacing: 8
                Text {
                    text: "预览画面"
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                    color: OrvexTheme.palette.textPrimary
                }
                Text {
                    visible: monitor.cameras.length === 0
                    text: "尚未绑定摄像机"
                    font.pixelSize: 13
                    color: OrvexTheme.palette.textSecondary
                }
                Repeater {
                    model: monitor.cameras
                    delegate: Rectangle {
                        required property var modelData
                        objectName: "lerobot-record-camera-" + modelData.id
                        width: parent ? parent.width : 0
                        height: 48
                        radius: 8
                        border.width: modelData.selected ? 1 : 0
                        border.color: OrvexTheme.palette.accent
                        color: modelData.selected ? OrvexTheme.palette.accentSoft
                                                  : rowArea.containsMouse ? OrvexTheme.palette.hover : "transparent"
                        Row {
                            anchors.verticalCenter: parent.verticalCenter
                            x: 10
                            spacing: 8
                            LeRobotGlyph {
                                anchors.verticalCenter: parent.verticalCenter
                                glyph: 0xE356
                                size: 16
                                color: OrvexTheme.palette.textSecondary
                            }
                            Column {
                                Text {
                                    text: modelData.label
                                    font.pixelSize: 13
                                    font.weight: Font.DemiBold
                                    color: OrvexTheme.palette.textPrimary
                                }
                                Text {
                                    text: modelData.detail
                                    font.pixelSize: 11
                                    color: OrvexTheme.palette.textSecondary
                                }
                            }
                        }
                        MouseArea {
                            id: rowArea
                            anchors.fill: parent
                            hoverEnabled: true
                            enabled: monitor.view.busy !== true
                            onClicked: monitor.record.selectCamera(modelData.id)
                        }
                    }
                }
            }
        }
        LeRobotWorkbenchCard {
            objectName: "lerobot-record-project-card"
            width: parent.width
            height: 156
            spacing: 12
            Column {
                width: parent.width
                spacing: 6
                Text {
                    text: "当前体验项目"
                    font.pixelSize: 12
                    color: OrvexTheme.palette.textSecondary
                }
                Text {
                    width: parent.width
                    text: "● " + (monitor.project.name ?? "")
                    elide: Text.ElideRight
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                    color: OrvexTheme.palette.textPrimary
                }
                Text {
                    width: parent.width
                    wrapMode: Text.Wrap
                    text: monitor.project.line ?? ""
                    font.pixelSize: 12
                    color: OrvexTheme.palette.textSecondary
                }
                Row {
                    spacing: 6
                    Repeater {
                        model: [monitor.project.upload ?? "", monitor.project.fps ?? ""]
                        delegate: Rectangle {
                            required property string modelData
                            width: chip.implicitWidth + 14
                            height: chip.implicitHeight + 6
                            radius: height / 2
                            color: OrvexTheme.palette.accentSoft
                            Text {
                                id: chip
                                anchors.centerIn: parent
                                text: modelData
                                font.pixelSize: 12
                                font.weight: Font.DemiBold
                                color: OrvexTheme.palette.accent
                            }
                        }
                    }
                }
            }
        }
    }
}
