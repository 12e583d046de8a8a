import QtQuick
import OrvexDeck

// The five movement checks of a teleoperation run, tickable only while it runs and not
// yet confirmed. `guide`: the teleoperation step's guide map.
Column {
    id: panel

    property var guide: ({})
    property var onCheck: null

    readonly property bool _enabled: guide.checksEnabled === true
    readonly property bool _complete: guide.complete === true

    objectName: "lerobot-teleoperation-guide"
    spacing: 8

    Item {
        width: parent.width
        height: 24
        LeRobotGlyph {
            id: headerGlyph
            anchors.verticalCenter: parent.verticalCenter
            glyph: panel._complete ? 0xE226 : 0xE106
            size: 18
            color: panel._complete ? OrvexTheme.palette.success : OrvexTheme.palette.accent
        }
        Text {
            objectName: "lerobot-teleoperation-guide-title"
            anchors.left: headerGlyph.right
            anchors.leftMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            text: panel._complete ? "遥操作检查已完成" : "按顺序检查主从臂联动"
            font.pixelSize: 14
            font.weight: Font.DemiBold
            color: OrvexTheme.palette.textPrimary
        }
        Text {
            objectName: "lerobot-teleoperation-guide-count"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: (panel.guide.count ?? 0) + "/" + (panel.guide.total ?? 5)
            font: OrvexTextStyles.monospace(13).font
            color: panel._complete ? OrvexTheme.palette.success : OrvexTheme.palette.textSecondary
        }
    }
    Text {
        width: parent.width
        text: panel._enabled ? "每次只缓慢移动一个部位，确认从臂方向一致后再勾选。发现反向、抖动或碰撞风险时立即停止。"
                             : "开始遥操作后，这些检查项才可勾选。完成全部检查才能进入数据采集。"
        font.pixelSize: 12
        color: OrvexTheme.palette.textSecondary
        wrapMode: Text.Wrap
    }
    Repeater {
        // By count: the guide is rebuilt with every line the running task prints, and rows
        // made anew each time would drop a click that lands between press and release.
        model: (panel.guide.checks || []).length
        delegate: ProductCheckboxRow {
            required property int index
            readonly property var check: (panel.guide.checks || [])[index] || ({})
            objectName: "lerobot-teleoperation-check-" + index
            width: panel.width
            title: check.title || ""
            subtitle: check.detail || ""
            value: check.ticked === true
            onChanged: panel._enabled && panel.onCheck ? ticked => panel.onCheck(index, ticked) : null
        }
    }
}
