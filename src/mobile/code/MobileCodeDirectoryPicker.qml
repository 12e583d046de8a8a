import QtQuick
import OrvexDeck

// The folder picker's sheet content: header (up, title, refresh, close), the path, the
// folders of the shown path, the description (or the refusal in red) and confirm. It
// closes its route with the chosen path, or with nothing.
Item {
    id: picker

    property bool isIOS: false
    property MobileCodeDirectoryPickerSetup setup: null

    readonly property MobileCodeColors colors: MobileCodeColors { isIOS: picker.isIOS }
    readonly property string path: listing.shownPath
    readonly property bool allowed: setup ? setup.allows(path) : true
    readonly property var window: picker.Window.window

    objectName: "mobile-code-directory-picker"
    implicitHeight: setup ? setup.sheetHeight(window ? window.height : 844, 0, isIOS) : 320

    CodeDirectoryPickerModel {
        id: listing
    }
    // The sheet hands the setup over after the content is made: the first listing starts then.
    onSetupChanged: {
        if (!setup)
            return
        listing.session = setup.session
        listing.open(setup.startPath)
    }

    Column {
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        spacing: 10

        Item {
            width: parent.width
            height: 40
            MobileCodeIconButton {
                id: up
                objectName: "mobile-code-picker-up"
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                isIOS: picker.isIOS
                glyph: 0xE04A // arrow-up
                glyphSize: 19
                tooltip: "上一级"
                onPressed: listing.shownCanGoUp ? () => listing.goUpFromShown() : null
            }
            Text {
                anchors.left: up.right
                anchors.right: tools.left
                anchors.margins: 6
                anchors.verticalCenter: parent.verticalCenter
                horizontalAlignment: Text.AlignHCenter
                text: picker.setup ? picker.setup.title : ""
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: picker.isIOS ? 17 : 20
                font.bold: true
                color: picker.colors.label
            }
            Row {
                id: tools
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                MobileCodeIconButton {
                    objectName: "mobile-code-picker-refresh"
                    isIOS: picker.isIOS
                    glyph: 0xE145 // refresh-cw
                    glyphSize: 19
                    tooltip: "刷新"
                    onPressed: listing.loading ? null : () => listing.reopenShown()
                }
                MobileCodeIconButton {
                    objectName: "mobile-code-picker-close"
                    isIOS: picker.isIOS
                    glyph: 0xE1B2 // x
                    glyphSize: 19
                    tooltip: "关闭"
                    onPressed: () => OrvexModalRoute.close(undefined)
                }
            }
        }

        Rectangle {
            width: parent.width
            height: 40
            radius: 10
            color: picker.colors.fill
            Text {
                objectName: "mobile-code-picker-path"
                anchors.fill: parent
                anchors.leftMargin: 12
                anchors.rightMargin: 12
                verticalAlignment: Text.AlignVCenter
                text: picker.path
                elide: Text.ElideRight
                maximumLineCount: 1
                font: OrvexTextStyles.monospace(12.5, 1.2).font
                color: picker.colors.secondary
            }
        }

        Item {
            id: body
            width: parent.width
            height: picker.height - 40 - 40 - description.height - 46 - 4 * 10 - 8

            MobileActivityIndicator {
                anchors.centerIn: parent
                visible: listing.loading
                width: 26
                height: 26
                isIOS: picker.isIOS
            }
            Column {
                anchors.centerIn: parent
                width: parent.width - 24
                visible: !listing.loading && listing.error.length > 0
                spacing: 10
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    font.family: OrvexIcons.family
                    font.pixelSize: 30
                    text: OrvexIcons.glyph(0xE0D8) // folder-minus
                    color: picker.colors.secondary
                }
                Text {
                    objectName: "mobile-code-picker-error"
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: listing.error
                    font.pixelSize: 14
                    color: picker.colors.label
                }
                MobileTextButton {
                    objectName: "mobile-code-picker-retry"
                    anchors.horizontalCenter: parent.horizontalCenter
                    isIOS: picker.isIOS
                    label: "重试"
                    onPressed: () => listing.reopenShown()
                }
            }
            Rectangle {
                anchors.fill: parent
                visible: !listing.loading && listing.error.length === 0 && listing.directories.length > 0
                radius: 12
                color: picker.colors.fill
                clip: true
                ListView {
                    objectName: "mobile-code-picker-list"
                    anchors.fill: parent
                    model: listing.directories
                    boundsBehavior: Flickable.StopAtBounds
                    delegate: OrvexTapTarget {
                        required property var modelData
                        required property int index
                        objectName: "mobile-code-picker-folder-" + modelData.name
                        width: ListView.view.width
                        height: 46
                        borderRadius: 0
                        semanticLabel: modelData.name
                        onTap: () => listing.open(modelData.path)
                        Rectangle {
                            visible: index > 0
                            x: 44
                            width: parent.width - 44
                            height: 1
                            color: picker.colors.separator
                        }
                        Text {
                            x: 14
                            anchors.verticalCenter: parent.verticalCenter
                            font.family: OrvexIcons.family
                            font.pixelSize: 19
                            text: OrvexIcons.glyph(0xE0D7) // folder
                            color: "#F89232"
                        }
                        Text {
                            x: 44
                            width: parent.width - 44 - 36
                            anchors.verticalCenter: parent.verticalCenter
                            text: modelData.name
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            font.pixelSize: 15
                            color: picker.colors.label
                        }
                        Text {
                            anchors.right: parent.right
                            anchors.rightMargin: 12
                            anchors.verticalCenter: parent.verticalCenter
                            font.family: OrvexIcons.family
                            font.pixelSize: 16
                            text: OrvexIcons.glyph(0xE06F) // chevron-right
                            color: picker.colors.secondary
                        }
                    }
                }
            }
            Text {
                anchors.centerIn: parent
                visible: !listing.loading && listing.error.length === 0 && listing.hasListing
                         && listing.directories.length === 0
                text: "当前目录下没有子文件夹"
                font.pixelSize: 14
                color: picker.colors.secondary
            }
        }

        Text {
            id: description
            objectName: "mobile-code-picker-description"
            width: parent.width
            wrapMode: Text.Wrap
            text: picker.allowed ? (picker.setup ? picker.setup.description : "")
                                 : (picker.setup ? picker.setup.invalidSelectionMessage : "")
            font.pixelSize: 13
            color: picker.allowed ? picker.colors.secondary : picker.colors.red
        }

        MobileFilledButton {
            objectName: "mobile-code-picker-confirm"
            width: parent.width
            height: picker.isIOS ? 46 : 48
            isIOS: picker.isIOS
            label: picker.setup ? picker.setup.confirmLabel : ""
            onPressed: listing.hasListing && !listing.loading && picker.allowed
                       ? () => OrvexModalRoute.close(picker.path) : null
        }
    }
}
