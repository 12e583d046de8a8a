import QtQuick
import OrvexDeck

// The search panel: the search field (every change queues a search, submitting runs it
// at once, its clear control empties both fields) and, while there is something to
// search for, the replace field and "全部替换". Off while a search or an operation runs.
MobileGlassSurface {
    id: search

    property bool isIOS: false
    property MobileCodePanelController controller: null

    readonly property MobileCodeColors colors: MobileCodeColors { isIOS: search.isIOS }
    readonly property bool busy: controller ? controller.searchBusy : true
    readonly property bool hasQuery: controller ? controller.searchText.trim().length > 0 : false

    objectName: "mobile-code-search-panel"
    radius: 13
    implicitHeight: 8 + 40 + (hasQuery ? 7 + 40 : 0) + 8

    component Field: Rectangle {
        id: box
        property string key
        property string value
        property bool inputEnabled: true
        property string hint
        property int glyph: 0
        property bool clearable: false
        property var onCleared: null
        signal edited(string text)
        signal submitted()
        height: 40
        radius: 10
        color: search.colors.fill
        opacity: box.inputEnabled ? 1 : 0.6
        Text {
            id: icon
            x: 10
            anchors.verticalCenter: parent.verticalCenter
            visible: box.glyph > 0
            font.family: OrvexIcons.family
            font.pixelSize: 16
            text: box.glyph > 0 ? OrvexIcons.glyph(box.glyph) : ""
            color: search.colors.secondary
        }
        TextInput {
            id: input
            objectName: box.key
            enabled: box.inputEnabled
            text: box.value
            onTextEdited: box.edited(text)
            onAccepted: box.submitted()
            anchors.left: icon.visible ? icon.right : parent.left
            anchors.leftMargin: 10
            anchors.right: clear.visible ? clear.left : parent.right
            anchors.rightMargin: 6
            anchors.verticalCenter: parent.verticalCenter
            clip: true
            font.pixelSize: 15
            color: search.colors.label
            selectByMouse: true
            Text {
                anchors.fill: parent
                visible: input.text.length === 0
                text: box.hint
                font.pixelSize: 15
                color: search.colors.secondary
            }
        }
        MobileCodeIconButton {
            id: clear
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            visible: box.clearable
            width: 32
            height: 32
            isIOS: search.isIOS
            glyph: 0xE1B2 // x
            glyphSize: 14
            tint: search.colors.secondary
            tooltip: "清空搜索"
            onPressed: box.onCleared
        }
    }

    Field {
        id: query
        x: 8
        y: 8
        width: parent.width - 16
        hint: "搜索文件和内容"
        glyph: 0xE151 // search
        clearable: search.isIOS ? value.length > 0 : value.trim().length > 0
        onCleared: () => search.controller.clearSearch()
        key: "mobile-code-search-field"
        inputEnabled: !search.busy
        value: search.controller ? search.controller.searchText : ""
        onEdited: text => search.controller.queueSearch(text)
        onSubmitted: search.controller.runSearch()
    }
    Field {
        id: replacement
        visible: search.hasQuery
        x: 8
        y: 8 + 40 + 7
        width: parent.width - 16 - replaceAll.width - 7
        hint: "替换为"
        key: "mobile-code-replace-field"
        inputEnabled: !search.busy
        value: search.controller ? search.controller.replaceText : ""
        onEdited: text => search.controller.replaceText = text
    }
    MobileTonalButton {
        id: replaceAll
        objectName: "mobile-code-replace-all"
        visible: search.hasQuery
        anchors.right: parent.right
        anchors.rightMargin: 8
        y: 8 + 40 + 7
        height: 40
        width: 104
        isIOS: search.isIOS
        label: "全部替换"
        onPressed: search.busy ? null : () => search.controller.replaceAll()
    }
}
