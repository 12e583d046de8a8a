import QtQuick
import OrvexDeck

// The import of local files into a folder of the device, as the Code panel runs it:
// importFiles for files picked in the open dialog, importDropped for files and folders
// dropped on the tree. It asks about clashing names itself and reports the outcome as
// a toast; `importing` and `importStatus` are what the panel shows meanwhile.
Item {
    id: flow

    property QtObject session: null
    readonly property bool importing: model.importing
    readonly property string importStatus: model.importStatus

    visible: false

    function importFiles(urls, targetFolder) {
        model.importFiles(Array.from(urls, url => url.toString()), targetFolder)
    }

    function importDropped(urls, targetFolder) {
        model.importDropped(Array.from(urls, url => url.toString()), targetFolder)
    }

    CodeImportFlowModel {
        id: model
        session: flow.session
        onConflictAsked: message => {
            const route = OrvexModalHost.showOrvexDialog(conflictDialog, { properties: { message: message } })
            route.whenFinished(policy => model.answerConflict(typeof policy === "string" ? policy : ""))
        }
    }

    Component {
        id: conflictDialog
        CodeImportConflictDialog {}
    }
}
