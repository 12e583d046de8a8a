import QtQuick
import QtQuick.Layouts
import OrvexDeck

// A PDF a page at a time: the page bar (previous, "n / total", next) over the page area,
// which asks for a render at its own pixel width once it is laid out.
Item {
    id: preview

    property QtObject session: null
    property string path
    property var downloadHandler: null
    readonly property CodePdfPreviewModel model: pdf

    objectName: "code-pdf-preview"

    CodePdfPreviewModel {
        id: pdf
        session: preview.session
        path: preview.path
        onStateChanged: pageArea.requestRender()
    }

    CodePreviewError {
        anchors.fill: parent
        visible: pdf.errorText.length > 0
        message: pdf.errorText
        downloadHandler: preview.downloadHandler
    }
    OrvexSpinner {
        anchors.centerIn: parent
        visible: pdf.errorText.length === 0 && pdf.opening
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        visible: pdf.errorText.length === 0 && !pdf.opening

        Item {
            Layout.fillWidth: true
            Layout.preferredHeight: 40
            Row {
                anchors.centerIn: parent
                spacing: 4
                OrvexIconButton {
                    objectName: "code-pdf-previous"
                    icon: 0xE06E // chevron-left
                    tooltip: "上一页"
                    onPressed: pdf.pageIndex >= 1 ? () => { zoomFrame.reset(); pdf.selectPage(pdf.pageIndex - 1) } : null
                }
                Text {
                    objectName: "code-pdf-page-label"
                    width: 92
                    height: 32
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    text: (pdf.pageIndex + 1) + " / " + pdf.pageCount
                    font: OrvexTextStyles.style(13, Font.Medium, 0, 1.2).font
                    color: OrvexTheme.palette.textPrimary
                }
                OrvexIconButton {
                    objectName: "code-pdf-next"
                    icon: 0xE06F // chevron-right
                    tooltip: "下一页"
                    onPressed: pdf.pageIndex + 1 < pdf.pageCount ? () => { zoomFrame.reset(); pdf.selectPage(pdf.pageIndex + 1) } : null
                }
            }
        }
        Rectangle { Layout.fillWidth: true; Layout.preferredHeight: 1; color: OrvexTheme.palette.separator }

        Item {
            id: pageArea
            objectName: "code-pdf-page-area"
            Layout.fillWidth: true
            Layout.fillHeight: true

            function requestRender() {
                if (width > 0 && Window.window)
                    pdf.scheduleRender(pdf.targetWidth(width, Screen.devicePixelRatio))
            }
            onWidthChanged: requestRender()
            Component.onCompleted: requestRender()

            CodePanZoomFrame {
                id: zoomFrame
                anchors.fill: parent
                minScale: 0.35
                maxScale: 6
                overscroll: 100
                visible: !pdf.rendering && pdf.renderedWidth > 0
                CodePreviewImage {
                    objectName: "code-pdf-page-image"
                    image: pdf.pageImage
                    readonly property real fit: sourceWidth > 0 && sourceHeight > 0
                        ? Math.min(parent.width / sourceWidth, parent.height / sourceHeight) : 0
                    width: sourceWidth * fit
                    height: sourceHeight * fit
                    anchors.centerIn: parent
                }
            }
            OrvexSpinner {
                anchors.centerIn: parent
                visible: pdf.rendering || pdf.renderedWidth === 0
            }
        }
    }
}
