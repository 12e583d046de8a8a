import QtQuick
import OrvexDeck

// How to wire the two arms: four guide cards (one column below 760 of width, two from
// there) and two notes. Opened from the pairing and ports steps.
OrvexDialog {
    id: guide

    objectName: "lerobot-connection-guide"
    titleText: "如何连接 SO-ARM101"
    maxWidth: 980
    body: Component {
        LeRobotConnectionGuideBody {}
    }
    actions: [
        OrvexDialogAction {
            objectName: "lerobot-connection-guide-ok"
            label: "确定"
            role: OrvexActionRole.Primary
            onPressed: () => OrvexModalRoute.close()
        }
    ]
}
