import QtQuick
import OrvexDeck

// Close, minimise and zoom, drawn by the application because the title bar is hidden.
Row {
    objectName: "orvex-mac-window-controls"
    width: 69
    height: 24

    Repeater {
        model: [
            { key: "orvex-mac-close", color: "#FF5F57", label: "关闭窗口" },
            { key: "orvex-mac-minimize", color: "#FFBD2E", label: "最小化窗口" },
            { key: "orvex-mac-zoom", color: "#28C840", label: "缩放窗口" }
        ]
        delegate: Item {
            required property var modelData
            objectName: modelData.key
            width: 23
            height: 24
            Accessible.role: Accessible.Button
            Accessible.name: modelData.label

            Rectangle {
                anchors.centerIn: parent
                width: 14
                height: 14
                radius: 7
                color: modelData.color
            }
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: {
                    if (modelData.key === "orvex-mac-close")
                        orvexWindowManager.close();
                    else if (modelData.key === "orvex-mac-minimize")
                        orvexWindowManager.minimize();
                    else if (orvexWindowManager.isMaximized())
                        orvexWindowManager.unmaximize();
                    else
                        orvexWindowManager.maximize();
                }
            }
        }
    }
}
