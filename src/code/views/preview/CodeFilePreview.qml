import QtQuick
import OrvexDeck

// What the editor area shows in place of the text editor for a document that is not
// text: an image or drawing, a PDF, an Office document's text, or a notice. A fresh
// preview is built whenever another document or another size of it is shown.
Item {
    id: preview

    property QtObject session: null
    property string path
    // The document's kind as the editor knows it; the workspace's own record decides.
    property var fileKind
    // Called with the remote path and a suggested file name.
    property var downloadHandler: null

    readonly property string view: chooser.view
    readonly property var download: downloadHandler ? () => downloadHandler(preview.path, chooser.fileName) : null

    objectName: "code-file-preview"

    CodeFilePreviewModel {
        id: chooser
        session: preview.session
        path: preview.path
    }

    Repeater {
        model: [chooser.viewKey]
        delegate: Loader {
            width: preview.width
            height: preview.height
            sourceComponent: {
                switch (chooser.view) {
                case "image":
                case "svg": return imageView
                case "pdf": return pdfView
                case "office": return officeView
                default: return unsupportedView
                }
            }
        }
    }

    Component {
        id: imageView
        CodeImagePreview { session: preview.session; path: preview.path; downloadHandler: preview.download }
    }
    Component {
        id: pdfView
        CodePdfPreview { session: preview.session; path: preview.path; downloadHandler: preview.download }
    }
    Component {
        id: officeView
        CodeOfficePreview { session: preview.session; path: preview.path; downloadHandler: preview.download }
    }
    Component {
        id: unsupportedView
        CodeUnsupportedPreview {
            fileName: chooser.fileName
            iconName: chooser.unsupportedIcon
            message: chooser.unsupportedText
            downloadHandler: preview.download
        }
    }
}
