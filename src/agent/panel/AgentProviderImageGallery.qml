import QtQuick
import OrvexDeck

// The pictures an image-generation call made: tiles (two columns on a wide card) that
// open a zoomable preview and copy or save their picture.
Flow {
    id: gallery

    property var message: ({})
    readonly property var images: AgentTimelineTexts.images(message)
    readonly property real tileWidth: AgentTimelineTexts.galleryTileWidth(width, images.length)

    objectName: "agent-provider-image-gallery"
    spacing: 8

    Repeater {
        model: gallery.images.length
        delegate: Column {
            id: tileColumn
            required property int index
            readonly property var image: gallery.images[index]
            objectName: "agent-provider-image-tile-" + index
            width: gallery.tileWidth
            spacing: 4

            OrvexTapTarget {
                id: area
                width: parent.width
                height: width / 1.6
                borderRadius: 7
                pressedScale: 0.98
                semanticLabel: tileColumn.image.label !== "" ? "打开 " + tileColumn.image.label + " 图片预览" : "打开图片预览"
                onTap: () => OrvexModalHost.showOrvexDialog(previewComponent, { barrierColor: Qt.rgba(0, 0, 0, 0.72) })

                Rectangle {
                    anchors.fill: parent
                    radius: 7
                    color: "#111214"
                    clip: true
                    AgentProviderImageTile {
                        id: picture
                        objectName: "agent-provider-image-picture"
                        anchors.fill: parent
                        message: gallery.message
                        index: tileColumn.index
                        cover: true
                    }
                    OrvexSpinner {
                        anchors.centerIn: parent
                        visible: picture.loading
                        size: 18
                        strokeWidth: 1.6
                        color: OrvexTheme.palette.textSecondary
                    }
                    Text {
                        anchors.centerIn: parent
                        visible: !picture.loading && !picture.hasImage
                        font.family: OrvexIcons.family
                        font.pixelSize: 22
                        text: OrvexIcons.glyph(0xE0F6)
                        color: OrvexTheme.palette.textSecondary
                    }
                }

                Rectangle {
                    anchors.top: parent.top
                    anchors.right: parent.right
                    anchors.margins: 6
                    width: actions.implicitWidth
                    height: actions.implicitHeight
                    radius: 6
                    color: Qt.rgba(0, 0, 0, 0.58)
                    Row {
                        id: actions
                        OrvexIconButton {
                            objectName: "agent-provider-image-copy"
                            size: 30
                            iconSize: 15
                            color: "white"
                            icon: picture.copying ? 0xE108 : picture.copied ? 0xE06C : 0xE09E
                            tooltip: picture.copied ? "已复制" : "复制图片"
                            onPressed: picture.copying || picture.saving ? null : () => picture.copy()
                        }
                        OrvexIconButton {
                            objectName: "agent-provider-image-save"
                            size: 30
                            iconSize: 15
                            color: "white"
                            icon: picture.saving ? 0xE108 : 0xE0B2
                            tooltip: "保存图片"
                            onPressed: picture.copying || picture.saving ? null : () => picture.save()
                        }
                    }
                }
            }

            Text {
                visible: tileColumn.image.label !== "" && tileColumn.image.label !== "image"
                width: parent.width
                text: tileColumn.image.label
                elide: Text.ElideRight
                font.pixelSize: 11
                color: OrvexTheme.palette.textSecondary
            }

            Component {
                id: previewComponent
                OrvexDialog {
                    objectName: "agent-provider-image-preview"
                    maxWidth: 960
                    showTitle: false
                    bodyInset: ({ left: 0, top: 0, right: 0, bottom: 0 })
                    body: Component { Item {
                        implicitWidth: 960
                        implicitHeight: 720
                        PinchArea {
                            anchors.fill: parent
                            pinch.target: zoomed
                            pinch.minimumScale: 0.5
                            pinch.maximumScale: 5
                            Flickable {
                                anchors.fill: parent
                                anchors.margins: 16
                                contentWidth: width
                                contentHeight: height
                                clip: true
                                AgentProviderImageTile {
                                    id: zoomed
                                    width: parent.width
                                    height: parent.height
                                    cover: false
                                    mirror: picture
                                    WheelHandler {
                                        onWheel: event => zoomed.scale = Math.max(0.5, Math.min(5, zoomed.scale * (event.angleDelta.y > 0 ? 1.1 : 1 / 1.1)))
                                    }
                                }
                            }
                        }
                        OrvexIconButton {
                            objectName: "agent-provider-image-preview-close"
                            anchors.top: parent.top
                            anchors.right: parent.right
                            anchors.margins: 8
                            size: 32
                            iconSize: 18
                            color: "white"
                            highlightColor: Qt.rgba(0, 0, 0, 0.58)
                            icon: 0xE1B2
                            tooltip: "关闭预览"
                            onPressed: () => OrvexModalRoute.close(null)
                        }
                    } }
                }
            }
        }
    }
}
