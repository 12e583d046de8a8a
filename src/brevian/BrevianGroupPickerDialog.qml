import QtQuick
import OrvexDeck

// Chooses one of the action groups kept on the arm. Lists them through `loader`
// (called with onListed(names) and onFailed(text)) when it opens and on refresh or
// retry, hands every list it gets to `onLoaded`, and closes its route with the chosen
// name, or with none on "取消" or a tap outside. A failed listing stays open with its
// text and "重试".
OrvexDialog {
    id: picker

    property var loader: null
    property var onLoaded: null

    property bool loading: true
    property string error: ""
    property var names: []
    // Each listing is numbered: only the latest one's answer counts, and none after closing.
    property int listing: 0
    property bool closed: false

    objectName: "brevian-group-picker"
    maxWidth: 420
    showTitle: true

    function reload() {
        loading = true
        error = ""
        const number = ++listing
        const current = () => !picker.closed && number === picker.listing
        if (typeof loader !== "function")
            return
        loader(list => {
            if (!current())
                return
            if (typeof picker.onLoaded === "function")
                picker.onLoaded(list)
            picker.names = list
            picker.loading = false
        }, text => {
            if (!current())
                return
            picker.error = text
            picker.loading = false
        })
    }
    function choose(name) {
        closed = true
        OrvexModalRoute.close(name)
    }
    function cancel() {
        closed = true
        OrvexModalRoute.close()
    }

    // The route the picker is shown in: a tap outside or Escape closes it from outside.
    property OrvexModalRoute route: null

    Component.onCompleted: {
        route = OrvexModalRoute.route
        reload()
    }
    Component.onDestruction: closed = true
    Connections {
        target: picker.route
        function onStatusChanged() {
            if (picker.route.closing)
                picker.closed = true
        }
    }

    title: Component {
        Item {
            implicitHeight: 32
            Text {
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                text: "打开动作文件"
                font.pixelSize: 18
                font.weight: Font.DemiBold
                color: OrvexTheme.palette.textPrimary
            }
            OrvexIconButton {
                objectName: "brevian-group-picker-refresh"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                icon: 0xE145 // refresh-cw
                tooltip: "刷新"
                onPressed: picker.loading ? null : () => picker.reload()
            }
        }
    }

    body: Component {
        Item {
            implicitHeight: picker.loading ? 80
                          : picker.error.length > 0 ? failure.implicitHeight + 24
                          : picker.names.length === 0 ? 110
                          : Math.min(360, list.contentHeight)

            OrvexSpinner {
                objectName: "brevian-group-picker-spinner"
                anchors.centerIn: parent
                visible: picker.loading
                size: 20
            }

            Column {
                id: failure
                objectName: "brevian-group-picker-error"
                visible: !picker.loading && picker.error.length > 0
                width: parent.width
                anchors.verticalCenter: parent.verticalCenter
                spacing: 10
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    font.family: OrvexIcons.family
                    font.pixelSize: 26
                    text: OrvexIcons.glyph(0xE077) // circle-alert
                    color: OrvexTheme.palette.danger
                }
                Text {
                    objectName: "brevian-group-picker-error-text"
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: picker.error
                    font.pixelSize: 13
                    color: OrvexTheme.palette.textSecondary
                }
                WorkbenchPillButton {
                    objectName: "brevian-group-picker-retry"
                    anchors.horizontalCenter: parent.horizontalCenter
                    label: "重试"
                    variant: WorkbenchPillVariant.Primary
                    onPressed: () => picker.reload()
                }
            }

            Column {
                objectName: "brevian-group-picker-empty"
                visible: !picker.loading && picker.error.length === 0 && picker.names.length === 0
                anchors.centerIn: parent
                spacing: 10
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    font.family: OrvexIcons.family
                    font.pixelSize: 26
                    text: OrvexIcons.glyph(0xE0F7) // inbox
                    color: OrvexTheme.palette.textTertiary
                }
                Text {
                    text: "设备上暂无动作组"
                    font.pixelSize: 13
                    color: OrvexTheme.palette.textSecondary
                }
            }

            ListView {
                id: list
                objectName: "brevian-group-picker-list"
                visible: !picker.loading && picker.error.length === 0 && picker.names.length > 0
                anchors.fill: parent
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                model: picker.names
                delegate: Column {
                    required property int index
                    required property string modelData
                    width: list.width
                    Rectangle {
                        visible: index > 0
                        width: parent.width
                        height: 1
                        color: OrvexTheme.palette.separator
                    }
                    WorkbenchListRow {
                        objectName: "brevian-group-picker-row-" + modelData
                        width: parent.width
                        icon: 0xE0C0 // file
                        title: modelData
                        trailing: Component {
                            Text {
                                font.family: OrvexIcons.family
                                font.pixelSize: 16
                                text: OrvexIcons.glyph(0xE06F) // chevron-right
                                color: OrvexTheme.palette.textTertiary
                            }
                        }
                        onTap: () => picker.choose(modelData)
                    }
                }
            }
        }
    }

    actions: [
        OrvexDialogAction {
            objectName: "brevian-group-picker-cancel"
            label: "取消"
            role: OrvexActionRole.Secondary
            onPressed: () => picker.cancel()
        }
    ]
}
