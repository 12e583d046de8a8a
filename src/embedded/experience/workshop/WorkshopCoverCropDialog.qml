import QtQuick
import OrvexDeck

// Frames the list cover on one picture: drag to move the 4:3 frame, "缩放" from 1 to 3;
// closes with {focusX, focusY, zoom} on "使用此封面", with nothing otherwise.
OrvexDialog {
    id: dialog

    // The upload form's controller, for the drag rule.
    property var form: null
    property string imagePath
    property real focusX: 0.5
    property real focusY: 0.5
    property real zoom: 1

    titleText: "调整列表封面"
    maxWidth: 432

    body: Component {
        Column {
            spacing: 14
            Rectangle {
                id: preview
                objectName: "workshop-cover-crop-preview"
                width: 384
                height: 288
                radius: 12
                clip: true
                color: OrvexTheme.palette.fill
                Image {
                    id: picture
                    source: "file://" + dialog.imagePath
                    asynchronous: true
                    // Covers the area, placed by the focus, then magnified about the centre.
                    readonly property real coverScale: sourceSize.width > 0
                        ? Math.max(preview.width / sourceSize.width, preview.height / sourceSize.height) : 1
                    width: sourceSize.width * coverScale
                    height: sourceSize.height * coverScale
                    x: (preview.width - width) * dialog.focusX
                    y: (preview.height - height) * dialog.focusY
                    transformOrigin: Item.TopLeft
                    transform: Scale {
                        origin.x: preview.width / 2 - picture.x
                        origin.y: preview.height / 2 - picture.y
                        xScale: Math.max(1, dialog.zoom)
                        yScale: Math.max(1, dialog.zoom)
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: pressed ? Qt.ClosedHandCursor : Qt.OpenHandCursor
                    property point last
                    onPressed: mouse => last = Qt.point(mouse.x, mouse.y)
                    onPositionChanged: mouse => {
                        dialog.focusX = dialog.form.draggedFocus(dialog.focusX, mouse.x - last.x, dialog.zoom, preview.width)
                        dialog.focusY = dialog.form.draggedFocus(dialog.focusY, mouse.y - last.y, dialog.zoom, preview.height)
                        last = Qt.point(mouse.x, mouse.y)
                    }
                }
            }
            Row {
                spacing: 12
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    font.pixelSize: 13
                    text: "缩放"
                    color: OrvexTheme.palette.textSecondary
                }
                OrvexSlider {
                    objectName: "workshop-cover-crop-zoom"
                    width: 320
                    min: 1
                    max: 3
                    value: Math.min(3, Math.max(1, dialog.zoom))
                    semanticLabel: "缩放"
                    onChanged: value => dialog.zoom = value
                }
            }
        }
    }
    actions: [
        OrvexDialogAction {
            label: "取消"
            role: OrvexActionRole.Secondary
            onPressed: () => OrvexModalRoute.close()
        },
        OrvexDialogAction {
            objectName: "workshop-cover-crop-apply"
            label: "使用此封面"
            role: OrvexActionRole.Primary
            onPressed: () => OrvexModalRoute.close({ focusX: dialog.focusX, focusY: dialog.focusY, zoom: dialog.zoom })
        }
    ]
}
