import QtQuick
import OrvexDeck

// The overview of a product no plug-in serves: what the product is, that it has no
// dedicated functions, and which panels still reach the device. It has no controls.
Item {
    id: panel

    property string displayName: ""
    property string host: ""

    objectName: "unadapted-overview-panel"

    Column {
        id: column
        anchors.centerIn: parent
        width: Math.min(460, panel.width - 48)
        spacing: 0

        Rectangle {
            objectName: "unadapted-overview-tile"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 60
            height: 60
            radius: 16
            color: OrvexTheme.palette.fill
            border.width: 1
            border.color: OrvexTheme.palette.border
            Text {
                anchors.centerIn: parent
                font.family: OrvexIcons.family
                font.pixelSize: 28
                text: OrvexIcons.glyph(0xE3B4)
                color: OrvexTheme.palette.textSecondary
            }
        }
        Item { width: 1; height: 18 }
        Text {
            objectName: "unadapted-overview-name"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: panel.displayName
            font.pixelSize: 22
            font.weight: Font.DemiBold
            color: OrvexTheme.palette.textPrimary
        }
        Item { width: 1; height: 8 }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: "暂未适配此产品"
            font.pixelSize: 15
            font.weight: Font.DemiBold
            color: OrvexTheme.palette.textSecondary
        }
        Item { width: 1; height: 10 }
        Text {
            objectName: "unadapted-overview-explanation"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            lineHeightMode: Text.ProportionalHeight
            lineHeight: 1.6
            text: "OrvexDeck 暂未为该产品提供专属功能。你仍可使用“概览”与“远程连接”（SSH 终端 / 远程桌面）来访问设备。"
            font: OrvexTextStyles.style(13.5, Font.Normal).font
            color: OrvexTheme.palette.textTertiary
        }
        Item { width: 1; height: 18 }
        Rectangle {
            objectName: "unadapted-overview-host"
            anchors.horizontalCenter: parent.horizontalCenter
            width: hostRow.implicitWidth + 24
            height: 30
            radius: 15
            color: OrvexTheme.palette.fill
            border.width: 1
            border.color: OrvexTheme.palette.border
            Row {
                id: hostRow
                anchors.centerIn: parent
                spacing: 6
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    font.family: OrvexIcons.family
                    font.pixelSize: 13
                    text: OrvexIcons.glyph(0xE125)
                    color: OrvexTheme.palette.textSecondary
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: panel.host
                    font.family: Qt.fontFamilies().indexOf("Menlo") >= 0 ? "Menlo" : "monospace"
                    font.pointSize: OrvexTextStyles.style(12.5, Font.Normal).font.pointSize
                    color: OrvexTheme.palette.textSecondary
                }
            }
        }
    }
}
