import QtQuick
import OrvexDeck

// A raster image or an SVG drawing fitted whole into the area (scaled up or down,
// proportions kept) inside the pan-and-zoom frame; a spinner while it is prepared.
Item {
    id: preview

    property QtObject session: null
    property string path
    property var downloadHandler: null

    objectName: "code-image-preview"

    CodeImagePreviewModel {
        id: model
        session: preview.session
        path: preview.path
    }

    OrvexSpinner {
        anchors.centerIn: parent
        visible: model.loading
    }
    CodePreviewError {
        anchors.fill: parent
        visible: !model.loading && model.errorText.length > 0
        message: model.errorText
        downloadHandler: preview.downloadHandler
    }
    CodePanZoomFrame {
        anchors.fill: parent
        visible: !model.loading && model.errorText.length === 0
        CodePreviewImage {
            id: picture
            objectName: "code-preview-image"
            image: model.image
            readonly property real fit: sourceWidth > 0 && sourceHeight > 0
                ? Math.min(parent.width / sourceWidth, parent.height / sourceHeight) : 0
            width: sourceWidth * fit
            height: sourceHeight * fit
            anchors.centerIn: parent
        }
    }
}
