import QtQuick
import OrvexDeck

// The code agent's session picker: "新建会话" and the package's earlier sessions, each
// opened by a tap (or Enter on the selected row), exported or deleted from its buttons.
// It holds no state: the section hands it the rows and does the work.
Item {
    id: picker

    // [{id, title, ago}], newest first.
    property var sessions: []
    property string exportingSessionId: ""
    property var onOpen: null
    property var onNew: null
    property var onDelete: null
    property var onExport: null

    objectName: "embedded-agent-session-picker"
    focus: true
    Keys.onPressed: event => { event.accepted = sessionList.handleKey(event) }

    Column {
        anchors.centerIn: parent
        width: Math.min(picker.width - 64, 520)
        spacing: 18

        OrvexTapTarget {
            objectName: "embedded-agent-new-session"
            anchors.horizontalCenter: parent.horizontalCenter
            width: newRow.implicitWidth + 36
            height: 44
            borderRadius: 22
            semanticLabel: "新建会话"
            onTap: () => {
                if (typeof picker.onNew === "function")
                    picker.onNew()
            }
            Rectangle {
                anchors.fill: parent
                radius: 22
                color: OrvexTheme.palette.accent
            }
            Row {
                id: newRow
                anchors.centerIn: parent
                spacing: 8
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    font.family: OrvexIcons.family
                    font.pixelSize: 16
                    text: OrvexIcons.glyph(0xE13D) // plus
                    color: OrvexTheme.palette.onAccent
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                    text: "新建会话"
                    color: OrvexTheme.palette.onAccent
                }
            }
        }

        Text {
            objectName: "embedded-agent-history-heading"
            visible: picker.sessions.length > 0
            font.pixelSize: 13
            font.weight: Font.DemiBold
            text: "历史会话"
            color: OrvexTheme.palette.textSecondary
        }

        OrvexAnimatedList {
            id: sessionList
            objectName: "embedded-agent-session-list"
            visible: picker.sessions.length > 0
            width: parent.width
            itemCount: picker.sessions.length
            itemExtent: 60
            maxVisibleItems: 6
            onActivate: index => {
                if (typeof picker.onOpen === "function")
                    picker.onOpen(picker.sessions[index].id)
            }
            itemBuilder: Component {
                // The row's tap opens the session; its buttons lie above that tap target,
                // so they take their own clicks.
                Item {
                    id: row
                    property int index: -1
                    property bool selected: false
                    readonly property var session: index >= 0 && index < picker.sessions.length ? picker.sessions[index] : null
                    readonly property bool exporting: session !== null && session.id === picker.exportingSessionId

                    width: sessionList.width
                    implicitHeight: 60
                    height: 60

                    OrvexTapTarget {
                        objectName: row.session ? "embedded-agent-session-" + row.session.id : ""
                        anchors.fill: parent
                        borderRadius: 12
                        drawsFocusRing: false
                        selected: row.selected
                        semanticLabel: row.session ? row.session.title : ""
                        onTap: () => {
                            if (row.session && typeof picker.onOpen === "function")
                                picker.onOpen(row.session.id)
                        }

                        Rectangle {
                            anchors.fill: parent
                            radius: 12
                            color: row.selected ? OrvexTheme.palette.accentSoft : OrvexTheme.palette.surface
                            border.width: 1
                            border.color: row.selected ? OrvexTheme.palette.accent : OrvexTheme.palette.border
                        }
                        Column {
                            anchors.left: parent.left
                            anchors.leftMargin: 16
                            anchors.right: parent.right
                            anchors.rightMargin: 96
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 3
                            Text {
                                width: parent.width
                                elide: Text.ElideRight
                                maximumLineCount: 1
                                font.pixelSize: 14
                                font.weight: Font.Medium
                                text: row.session ? row.session.title : ""
                                color: OrvexTheme.palette.textPrimary
                            }
                            Text {
                                font.pixelSize: 12
                                text: row.session ? row.session.ago : ""
                                color: OrvexTheme.palette.textTertiary
                            }
                        }
                    }
                    Row {
                        anchors.right: parent.right
                        anchors.rightMargin: 10
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 4
                        Item {
                            width: 32
                            height: 32
                            OrvexIconButton {
                                objectName: row.session ? "embedded-agent-session-export-" + row.session.id : ""
                                anchors.fill: parent
                                icon: 0xE0B2 // download
                                iconSize: 16
                                // Busy: the spinner stands in for the icon and a tap does nothing.
                                tooltip: row.exporting ? "正在导出工程" : "导出工程"
                                color: row.exporting ? "transparent" : null
                                onPressed: row.exporting ? null : () => picker.onExport(row.session.id)
                            }
                            OrvexSpinner {
                                anchors.centerIn: parent
                                visible: row.exporting
                                size: 16
                            }
                        }
                        OrvexIconButton {
                            objectName: row.session ? "embedded-agent-session-delete-" + row.session.id : ""
                            icon: 0xE18D // trash
                            iconSize: 16
                            tooltip: "删除会话"
                            destructive: true
                            onPressed: () => picker.onDelete(row.session.id)
                        }
                    }
                }
            }
        }
    }
}
