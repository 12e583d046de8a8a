import QtQuick
import OrvexDeck

// The project bar: the root's name and path, and "切换" to choose another root.
MobileGlassSurface {
    id: bar

    property bool isIOS: false
    property string rootPath
    property string rootTitle
    property bool busy: false
    property var onChoose: null

    readonly property MobileCodeColors colors: MobileCodeColors { isIOS: bar.isIOS }

    radius: 13
    implicitHeight: 58

    OrvexTapTarget {
        objectName: "mobile-code-open-root"
        anchors.fill: parent
        borderRadius: 13
        semanticLabel: "切换项目目录"
        onTap: bar.busy ? null : bar.onChoose

        Text {
            id: icon
            anchors.left: parent.left
            anchors.leftMargin: 14
            anchors.verticalCenter: parent.verticalCenter
            font.family: OrvexIcons.family
            font.pixelSize: 19
            text: OrvexIcons.glyph(0xE247) // folder-open
            color: bar.colors.folder
        }
        Column {
            anchors.left: icon.right
            anchors.leftMargin: 11
            anchors.right: trailing.left
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            Text {
                objectName: "mobile-code-root-title"
                width: parent.width
                text: bar.rootTitle
                elide: Text.ElideRight
                maximumLineCount: 1
                font: OrvexTextStyles.style(13.5, Font.DemiBold, 0, 1.2).font
                color: bar.colors.label
            }
            Text {
                objectName: "mobile-code-root-path"
                width: parent.width
                text: bar.rootPath
                elide: Text.ElideRight
                maximumLineCount: 1
                font: OrvexTextStyles.monospace(11, 1.2).font
                color: bar.colors.secondary
            }
        }
        Row {
            id: trailing
            anchors.right: parent.right
            anchors.rightMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "切换"
                font: OrvexTextStyles.style(12.5, Font.DemiBold, 0, 1.2).font
                color: bar.busy ? Qt.rgba(bar.colors.secondary.r, bar.colors.secondary.g, bar.colors.secondary.b, 0.45)
                                : bar.colors.accent
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                font.family: OrvexIcons.family
                font.pixelSize: 17
                text: OrvexIcons.glyph(0xE06F) // chevron-right
                color: bar.colors.secondary
            }
        }
    }
}
