import QtQuick
import OrvexDeck

// Opens the Hugging Face login dialog and hands its token straight on; nothing here
// keeps it.
QtObject {
    property Component dialog: Component {
        LeRobotHubLoginDialog {}
    }

    function open(onToken) {
        OrvexModalHost.showOrvexDialog(dialog, { barrierDismissible: false }).whenFinished(token => {
            if (typeof token === "string" && token.length > 0)
                onToken(token)
        })
    }
}
