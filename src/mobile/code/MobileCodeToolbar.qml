import QtQuick
import OrvexDeck

// The Code section's toolbar: back while editing, the title, then search, completion,
// Agent, refresh and save or create. Everything but back is off while the toolbar is busy.
MobileGlassSurface {
    id: toolbar

    property bool isIOS: false
    property MobileCodePanelController controller: null
    property var onOpenAgent: null

    readonly property MobileCodeColors colors: MobileCodeColors { isIOS: toolbar.isIOS }
    readonly property bool editing: controller ? controller.editing : false
    readonly property bool toolbarBusy: controller ? controller.toolbarBusy : true
    readonly property bool textDocument: controller ? controller.activeKind === "text" : false

    radius: 16
    implicitHeight: 52

    Row {
        anchors.left: parent.left
        anchors.leftMargin: 8
        anchors.right: actions.left
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4
        MobileCodeIconButton {
            objectName: "mobile-code-back"
            visible: toolbar.editing
            isIOS: toolbar.isIOS
            glyph: 0xE06E // chevron-left
            tooltip: "文件列表"
            onPressed: () => toolbar.controller.leaveDocument()
        }
        Text {
            objectName: "mobile-code-title"
            width: parent.width - (toolbar.editing ? 40 : 0) - 6
            anchors.verticalCenter: parent.verticalCenter
            leftPadding: toolbar.editing ? 0 : 6
            text: toolbar.controller ? toolbar.controller.toolbarTitle : ""
            elide: Text.ElideRight
            maximumLineCount: 1
            font.pixelSize: 16
            font.bold: true
            color: toolbar.colors.label
        }
    }

    Row {
        id: actions
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        MobileCodeIconButton {
            objectName: "mobile-code-toggle-search"
            visible: !toolbar.editing
            isIOS: toolbar.isIOS
            glyph: 0xE151 // search
            tint: toolbar.controller && toolbar.controller.searchVisible ? toolbar.colors.accent : toolbar.colors.label
            tooltip: toolbar.controller && toolbar.controller.searchVisible ? "关闭搜索" : "搜索项目"
            onPressed: toolbar.toolbarBusy ? null : () => toolbar.controller.toggleSearch()
        }
        MobileCodeIconButton {
            objectName: "mobile-code-request-completion"
            visible: toolbar.editing && toolbar.textDocument
            isIOS: toolbar.isIOS
            glyph: 0xE357 // wand
            tooltip: "生成代码补全"
            spinning: toolbar.controller ? toolbar.controller.completionLoading : false
            onPressed: toolbar.toolbarBusy || spinning ? null : () => toolbar.controller.requestCompletion()
        }
        MobileCodeIconButton {
            objectName: "mobile-code-open-agent"
            isIOS: toolbar.isIOS
            glyph: 0xE412 // sparkles
            tooltip: "在 Agent 中继续"
            onPressed: toolbar.toolbarBusy || typeof toolbar.onOpenAgent !== "function" ? null
                                                                                       : toolbar.onOpenAgent
        }
        MobileCodeIconButton {
            objectName: "mobile-code-refresh"
            isIOS: toolbar.isIOS
            glyph: 0xE145 // refresh-cw
            tooltip: "刷新"
            onPressed: toolbar.toolbarBusy ? null : () => toolbar.controller.refresh()
        }
        MobileCodeIconButton {
            objectName: "mobile-code-save"
            visible: toolbar.editing && toolbar.textDocument
            isIOS: toolbar.isIOS
            glyph: 0xE06C // check
            tooltip: "保存"
            onPressed: toolbar.toolbarBusy || !toolbar.controller.dirty ? null : () => toolbar.controller.save()
        }
        MobileCodeIconButton {
            objectName: "mobile-code-create"
            visible: !toolbar.editing
            isIOS: toolbar.isIOS
            glyph: 0xE13D // plus
            tooltip: "新建"
            onPressed: toolbar.toolbarBusy ? null : () => toolbar.controller.showCreateMenu()
        }
    }
}
